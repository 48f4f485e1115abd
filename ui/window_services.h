#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// Everything the main window needs from the outside world: dialogs, the
// clipboard, the clock, the desktop and the splash. The program passes the
// Qt implementation; tests pass a fake that records calls and never opens a
// real dialog or viewer.
class WindowServices {
public:
    virtual ~WindowServices() = default;

    // Shows the splash modally until it closes itself.
    virtual void runSplash(QWidget* parent) = 0;

    // The current local date and time.
    virtual QDateTime now() = 0;

    // Modal save dialog; returns the chosen path, or nullopt when cancelled.
    virtual std::optional<QString> askSaveFileName(QWidget* parent, const QString& title,
                                                   const QString& filter,
                                                   const QString& defaultSuffix,
                                                   const QString& initialName) = 0;

    // A save dialog that offers several file types (`filters`, such as
    // "CSV (*.csv)"): the chosen path and the index of the chosen type, or
    // nullopt when cancelled. A name typed without a suffix gets the chosen
    // type's; replacing an existing file is confirmed in the dialog.
    struct SaveChoice {
        QString path;
        int filterIndex = 0;
    };
    virtual std::optional<SaveChoice> askSaveFileNameAndType(QWidget* parent, const QString& title,
                                                             const QStringList& filters,
                                                             int initialFilter,
                                                             const QString& initialName) = 0;

    // Modal dialog for one existing file to open; nullopt when cancelled.
    virtual std::optional<QString> askOpenFileName(QWidget* parent, const QString& title,
                                                   const QString& filter) = 0;

    // Modal dialog for a folder (which may be made in it); nullopt when cancelled.
    virtual std::optional<QString> askFolder(QWidget* parent, const QString& title) = 0;

    // Asks what to do with unsaved changes before a window closes.
    enum class UnsavedChoice { Save, Discard, Cancel };
    virtual UnsavedChoice askUnsavedChanges(QWidget* parent, const QString& message) = 0;

    // Hands a file to the desktop to open with its default application.
    // False when no application could be started for it (no desktop
    // launcher at all); what the application then does is not seen here.
    virtual bool openFile(const QString& path) = 0;

    // The clipboard's text, or nullopt when it holds no text.
    virtual std::optional<QString> clipboardText() = 0;

    // Puts plain text on the clipboard.
    virtual void setClipboardText(const QString& text) = 0;

    // Shows one of the program's own dialogs modally until it is closed.
    virtual void runDialog(QDialog& dialog) = 0;

    // The toolkit's standard error box (critical) with the message as given.
    virtual void showError(QWidget* parent, const QString& message) = 0;

    // An information box with one OK button.
    virtual void showInformation(QWidget* parent, const QString& message) = 0;
};
