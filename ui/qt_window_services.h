#pragma once

#include <memory>

#include <QImage>

#include "ui/window_services.h"

class SplashScreen;

// The services as the real program uses them: Qt's dialogs, message boxes,
// clipboard, clock and desktop.
class QtWindowServices final : public WindowServices {
public:
    QtWindowServices();
    ~QtWindowServices() override;

    // Puts the splash, with its decoded `picture`, on screen at once, before
    // the rest of the program is built; runSplash then only waits for it to
    // close.
    void showSplash(QImage picture);
    void runSplash(QWidget* parent) override;
    QDateTime now() override;
    std::optional<QString> askSaveFileName(QWidget* parent, const QString& title,
                                           const QString& filter, const QString& defaultSuffix,
                                           const QString& initialName) override;
    std::optional<SaveChoice> askSaveFileNameAndType(QWidget* parent, const QString& title,
                                                     const QStringList& filters, int initialFilter,
                                                     const QString& initialName) override;
    std::optional<QString> askOpenFileName(QWidget* parent, const QString& title,
                                           const QString& filter) override;
    std::optional<QString> askFolder(QWidget* parent, const QString& title) override;
    UnsavedChoice askUnsavedChanges(QWidget* parent, const QString& message) override;
    bool openFile(const QString& path) override;
    std::optional<QString> clipboardText() override;
    void setClipboardText(const QString& text) override;
    void runDialog(QDialog& dialog) override;
    void showError(QWidget* parent, const QString& message) override;
    void showInformation(QWidget* parent, const QString& message) override;

private:
    std::unique_ptr<SplashScreen> splash_;
};
