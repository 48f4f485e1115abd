/*
 * Carries out the program's requests to the user and the desktop with Qt's dialogs, message boxes,
 * clipboard and URL opening. The dialogs block until they are answered, and the file and folder
 * questions turn a cancelled dialog into an empty optional. The one state kept between calls is
 * the splash: showSplash may create it early, and runSplash creates it if need be, waits for it to
 * close and frees it.
 */
#include "ui/qt_window_services.h"

#include <algorithm>
#include <utility>

#include <QClipboard>
#include <QDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include "ui/splash_screen.h"

namespace {

// The users read Russian: the boxes' captions are Russian words, not the
// program's file name.
const QString kErrorCaption = QStringLiteral("Ошибка");
const QString kInformationCaption = QStringLiteral("Информация");
const QString kQuestionCaption = QStringLiteral("Вопрос");

// The suffix a file type stands for: "csv" of "CSV, UTF-8 (*.csv)".
QString SuffixOf(const QString& filter) {
    // Only the first pattern counts: "Images (*.png *.jpg)" gives "png". "*.*" gives an empty
    // string, since the second asterisk is not a word character.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

// Constructor and destructor are defined here because the header only declares SplashScreen, and
// the unique_ptr needs the complete type to delete it.
QtWindowServices::QtWindowServices() = default;
QtWindowServices::~QtWindowServices() = default;

void QtWindowServices::showSplash(QImage picture) {
    // A splash that already exists stays, and the new picture is dropped.
    if (!splash_) {
        splash_ = std::make_unique<SplashScreen>(std::move(picture));
        splash_->showNow();
    }
}

void QtWindowServices::runSplash(QWidget* /*parent*/) {
    // The main window is not shown yet, so the splash stands on its own, the
    // program's only window. Its result is not looked at, and it is freed
    // as soon as it has closed.
    if (!splash_) {
        splash_ = std::make_unique<SplashScreen>();
    }
    // Returns at once if the splash's timer has already closed it, so time spent since showSplash
    // counts towards the showing.
    splash_->waitUntilClosed();
    splash_.reset();
}

QDateTime QtWindowServices::now() { return QDateTime::currentDateTime(); }

std::optional<QString> QtWindowServices::askSaveFileName(QWidget* parent, const QString& title,
                                                         const QString& filter,
                                                         const QString& defaultSuffix,
                                                         const QString& initialName) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // The dialog accepts the name of an existing file without asking, so a returned path may name
    // a file that is already there.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The platform's own dialog may not honour the options above everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<WindowServices::SaveChoice> QtWindowServices::askSaveFileNameAndType(
    QWidget* parent, const QString& title, const QStringList& filters, int initialFilter,
    const QString& initialName) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters(filters);
    // An index outside the list gives an empty string here, and so no default suffix.
    const QString initial = filters.value(initialFilter);
    dialog.selectNameFilter(initial);
    dialog.setDefaultSuffix(SuffixOf(initial));
    // Keeps the suffix in step with the chosen type: after a switch from "*.csv" to "*.txt", a
    // name typed as "report" comes back as "report.txt". The dialog is also the connection's
    // context, so the lambda cannot outlive the reference it holds.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The type is returned as an index into `filters`. indexOf gives -1 for a filter that is not
    // in the list, which max turns into 0, the first type.
    return SaveChoice{dialog.selectedFiles().constFirst(),
                      std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())))};
}

std::optional<QString> QtWindowServices::askOpenFileName(QWidget* parent, const QString& title,
                                                         const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    // An empty path is how Qt reports a cancelled dialog.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> QtWindowServices::askFolder(QWidget* parent, const QString& title) {
    const QString path = QFileDialog::getExistingDirectory(parent, title);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

WindowServices::UnsavedChoice QtWindowServices::askUnsavedChanges(QWidget* parent,
                                                                  const QString& message) {
    QMessageBox box(QMessageBox::Question, kQuestionCaption, message, QMessageBox::NoButton,
                    parent);
    // Named here, so that the words are Russian with or without Qt's translation.
    QPushButton* save = box.addButton(QStringLiteral("Сохранить…"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Esc and the window's close button count as a click on this button.
    box.setEscapeButton(cancel);
    box.exec();
    // The box owns the buttons, so the pointers are compared while it still exists. Whatever is
    // neither save nor discard counts as Cancel, so changes are given up only on an explicit
    // click.
    if (box.clickedButton() == save) return UnsavedChoice::Save;
    if (box.clickedButton() == discard) return UnsavedChoice::Discard;
    return UnsavedChoice::Cancel;
}

bool QtWindowServices::openFile(const QString& path) {
    // fromLocalFile takes the text as a path, so a "#" or "%" in a file name is not read as URL
    // syntax. True means that the desktop was asked successfully, not that the file was displayed.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::optional<QString> QtWindowServices::clipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    // Content without text, such as a picture alone, gives no value, which callers can tell from a
    // text that is empty.
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    return data->text();
}

void QtWindowServices::setClipboardText(const QString& text) {
    // Without a clipboard the text is dropped, and the caller is not told.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

// Blocks until the dialog closes; the dialog stays the caller's, who can read its result
// afterwards.
void QtWindowServices::runDialog(QDialog& dialog) { dialog.exec(); }

void QtWindowServices::showError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, kErrorCaption, message);
}

void QtWindowServices::showInformation(QWidget* parent, const QString& message) {
    QMessageBox::information(parent, kInformationCaption, message, QMessageBox::Ok);
}
