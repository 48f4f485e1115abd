#include "ui/qt_window_services.h"

#include <utility>

#include <QClipboard>
#include <QDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include "ui/splash_screen.h"

namespace {

// The users read Russian: the boxes' captions are Russian words, not the
// program's file name.
const QString kErrorCaption = QStringLiteral("Ошибка");
const QString kInformationCaption = QStringLiteral("Информация");

}  // namespace

QtWindowServices::QtWindowServices() = default;
QtWindowServices::~QtWindowServices() = default;

void QtWindowServices::showSplash(QImage picture) {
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
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The platform's own dialog may not honour the options above everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

bool QtWindowServices::openFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::optional<QString> QtWindowServices::clipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    return data->text();
}

void QtWindowServices::setClipboardText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

void QtWindowServices::runDialog(QDialog& dialog) { dialog.exec(); }

void QtWindowServices::showError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, kErrorCaption, message);
}

void QtWindowServices::showInformation(QWidget* parent, const QString& message) {
    QMessageBox::information(parent, kInformationCaption, message, QMessageBox::Ok);
}
