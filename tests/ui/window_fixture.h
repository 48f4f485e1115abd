#pragma once

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include "tests/ui/fake_window_services.h"
#include "ui/main_window.h"

// The six result labels, in the order "Расчет" fills them.
inline const char* const kValueLabels[] = {"Label10", "Label11", "Label14",
                                           "Label15", "Label17", "Label19"};

// A label text that no calculation writes: shows whether a label changed.
inline const QString kUntouched = QStringLiteral("#");

// What the window suites share: a main window over fake services, opened
// afresh for each test function, and its controls looked up by their design
// names. A suite derives from QObject first and from this second.
class WindowFixture {
protected:
    std::unique_ptr<FakeWindowServices> services_;
    std::unique_ptr<MainWindow> window_;

    // What every window suite sets once: the Russian locale (a comma for the
    // decimal separator), and a program that outlives its closed windows.
    static void setUpSuite() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // A new window over new services, shown. The window reads the decimal
    // separator from the default locale as it is created.
    void openWindow() {
        services_ = std::make_unique<FakeWindowServices>();
        window_ = std::make_unique<MainWindow>(*services_);
        window_->show();
    }

    void closeWindow() {
        window_.reset();
        services_.reset();
    }

    template <typename T>
    T* child(const char* name) const {
        T* found = window_->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qFatal("no control named %s", name);
        }
        return found;
    }
    QLabel* label(const char* name) const { return child<QLabel>(name); }

    void markValueLabels() {
        for (const char* name : kValueLabels) {
            label(name)->setText(kUntouched);
        }
    }
    QStringList valueTexts() const {
        QStringList texts;
        for (const char* name : kValueLabels) {
            texts << label(name)->text();
        }
        return texts;
    }
};

// The table suites: a window as above, and a scratch folder of each test's own
// for the files it writes, removed with it.
class ScratchWindowFixture : protected WindowFixture {
protected:
    std::unique_ptr<QTemporaryDir> dir_;

    QString scratch(const QString& name) const { return dir_->filePath(name); }

    // False when the folder cannot be made.
    bool openWindowAndScratch() {
        openWindow();
        dir_ = std::make_unique<QTemporaryDir>();
        return dir_->isValid();
    }

    // Table windows are deleted later: they go before their folder.
    void closeWindowAndScratch() {
        closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dir_.reset();
    }
};
