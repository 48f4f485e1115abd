#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "ui/window_services.h"

// A WindowServices for tests: records every call and returns scripted
// answers. It never opens a window; runSplash only counts.
class FakeWindowServices final : public WindowServices {
public:
    struct SaveRequest {
        QWidget* parent = nullptr;
        QString title;
        QString filter;
        QString defaultSuffix;
        QString initialName;
    };

    struct SaveTypeRequest {
        QWidget* parent = nullptr;
        QString title;
        QStringList filters;
        int initialFilter = 0;
        QString initialName;
    };

    // Scripted answers.
    std::optional<QString> saveFileName;   // nullopt: the user cancels
    std::optional<SaveChoice> saveChoice;  // nullopt: the user cancels
    std::optional<QString> openFileName;   // nullopt: the user cancels
    std::optional<QString> folder;         // nullopt: the user cancels
    UnsavedChoice unsavedChoice = UnsavedChoice::Cancel;
    // When set, answers each question in place of unsavedChoice.
    std::function<UnsavedChoice(const QString& question)> unsavedChoiceFor;
    std::optional<QString> clipboard;  // nullopt: no text on the clipboard
    bool openFileSucceeds = true;      // false: the desktop starts no viewer
    QDateTime fixedNow{QDate(2024, 1, 31), QTime(14, 23, 5)};

    // Called inside runDialog instead of showing the dialog: lets a test look
    // at it and press its buttons.
    std::function<void(QDialog&)> onDialog;

    // Called inside showError, while the error box would be up: lets a test
    // look at the window as the user sees it then.
    std::function<void(const QString&)> onError;

    // Recorded calls.
    int splashRuns = 0;
    // The caption the window had while the splash was up.
    QString titleDuringSplash;
    int nowCalls = 0;
    int clipboardReads = 0;
    QStringList errors;
    QStringList infos;
    QStringList openedFiles;
    QStringList clipboardWrites;
    int dialogRuns = 0;
    QVector<SaveRequest> saveRequests;
    QVector<SaveTypeRequest> saveTypeRequests;
    QStringList openRequests;    // the filters asked with
    QStringList folderRequests;  // the titles asked with
    QStringList unsavedQuestions;

    void runSplash(QWidget* parent) override {
        ++splashRuns;
        titleDuringSplash = parent != nullptr ? parent->windowTitle() : QString();
    }

    QDateTime now() override {
        ++nowCalls;
        return fixedNow;
    }

    std::optional<QString> askSaveFileName(QWidget* parent, const QString& title,
                                           const QString& filter, const QString& defaultSuffix,
                                           const QString& initialName) override {
        saveRequests.append({parent, title, filter, defaultSuffix, initialName});
        return saveFileName;
    }

    std::optional<SaveChoice> askSaveFileNameAndType(QWidget* parent, const QString& title,
                                                     const QStringList& filters, int initialFilter,
                                                     const QString& initialName) override {
        saveTypeRequests.append({parent, title, filters, initialFilter, initialName});
        return saveChoice;
    }

    std::optional<QString> askOpenFileName(QWidget*, const QString&,
                                           const QString& filter) override {
        openRequests.append(filter);
        return openFileName;
    }

    std::optional<QString> askFolder(QWidget*, const QString& title) override {
        folderRequests.append(title);
        return folder;
    }

    UnsavedChoice askUnsavedChanges(QWidget*, const QString& message) override {
        unsavedQuestions.append(message);
        if (unsavedChoiceFor) return unsavedChoiceFor(message);
        return unsavedChoice;
    }

    bool openFile(const QString& path) override {
        openedFiles.append(path);
        return openFileSucceeds;
    }

    std::optional<QString> clipboardText() override {
        ++clipboardReads;
        return clipboard;
    }

    void setClipboardText(const QString& text) override { clipboardWrites.append(text); }

    void runDialog(QDialog& dialog) override {
        ++dialogRuns;
        if (onDialog) onDialog(dialog);
    }

    void showError(QWidget*, const QString& message) override {
        errors.append(message);
        if (onError) onError(message);
    }

    void showInformation(QWidget*, const QString& message) override { infos.append(message); }

    // Forgets what was recorded; the scripted answers stay.
    void clearRecords() {
        splashRuns = nowCalls = clipboardReads = dialogRuns = 0;
        clipboardWrites.clear();
        errors.clear();
        infos.clear();
        openedFiles.clear();
        saveRequests.clear();
        saveTypeRequests.clear();
        openRequests.clear();
        folderRequests.clear();
        unsavedQuestions.clear();
    }
};
