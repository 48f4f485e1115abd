#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QSysInfo>
#include <QTranslator>

#include "app_info.h"

#include "assets/asset_resources.h"
#include "ui/application_arguments.h"
#include "ui/command_line.h"
#include "ui/display_failure_guard.h"
#include "ui/main_window.h"
#include "ui/qt_window_services.h"
#include "ui/splash_screen.h"
#include "platform/extended_precision.h"
#include "platform/process.h"

int main(int argc, char* argv[]) {
    tarvex::platform::EnsureExtendedPrecision();
    if (const auto status = tarvex::ui::AnswerCommandLine(argc, argv)) {
        return *status;
    }
    // Read before Qt starts: on Windows from the wide command line, so that
    // any file name arrives whole.
    const std::optional<std::string> tableFile =
        tarvex::ui::TableFileArgument(tarvex::platform::Utf8Arguments(argc, argv));
    tarvex::ui::ApplicationArguments appArguments(argc > 0 ? argv[0] : nullptr,
                                                  QSysInfo::kernelType() == QLatin1String("winnt"),
                                                  !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
    // Without a display, one line and exit status 1 rather than Qt's abort.
    tarvex::ui::DisplayFailureGuard displayFailure;
    QApplication app(appArguments.argc(), appArguments.argv());
    displayFailure.release();
    // The application id is the window's class (WM_CLASS) and names its
    // desktop entry, which is how desktops find the window's menu entry and icon.
    // Set before the first window, the splash, exists.
    QApplication::setApplicationName(QString::fromLatin1(tarvex::kAppId));
    QApplication::setDesktopFileName(QString::fromLatin1(tarvex::kAppId));

    // The splash first, before anything that can wait: the user sees the
    // program start while the rest is built behind it.
    QtWindowServices services;
    services.showSplash(tarvex::ui::LoadSplashPicture());

    QApplication::setWindowIcon(tarvex::LoadProgramIcon());

    // Windows has no Liberation fonts: the installer puts them in a folder
    // beside the program (elsewhere there is none, and the system's are used).
    const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    }

    // The toolkit's own texts (the file dialog, the edits' menu, the buttons
    // of message boxes) in Russian, like the rest of the program, whatever
    // the system's language. Without the translation files they stay English.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }

    // Builds the window, then waits for the splash to close before it sets
    // the window up.
    MainWindow window(services);
    window.show();
    if (tableFile) window.openTableFile(QString::fromStdString(*tableFile));
    app.exec();
    return 0;
}
