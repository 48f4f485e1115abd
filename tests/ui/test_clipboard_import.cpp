// The clipboard import behind "Вставить ящик из буфера" and the context menu
// that offers it.
#include <memory>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"

namespace {

// Texts no import writes: show whether an edit changed.
const QString kOldLength = QStringLiteral("old length");
const QString kOldWidth = QStringLiteral("old width");
const QString kOldHeight = QStringLiteral("old height");

// The two escapes are the Cyrillic letter that looks like a Latin x. The test compares the message
// exactly, so a Latin x here would fail.
const QString kNoTextMessage = QStringLiteral(
    "Для вставки размеров ящика в буфере должен быть текст формата: длина \u0445 ширина "
    "\u0445 высота");

// The two locales differ in what the edits show: a decimal comma for Russian, a decimal point for
// English.
QLocale Russian() { return QLocale(QLocale::Russian, QLocale::Russia); }
QLocale English() { return QLocale(QLocale::English, QLocale::UnitedStates); }

}  // namespace

// Each test opens a window under a chosen locale, scripts the clipboard in services_, triggers the
// import or a right click, and then compares the three edits, the recorded messages and the value
// labels. The edits start with texts no import produces, so a field that was skipped can be told
// from one that was written.
class ClipboardImportTest : public QObject, private WindowFixture {
    Q_OBJECT

private:
    void openWindow(const QLocale& locale) {
        // Set before the window is created, so that the window is built and used under the locale
        // being tested.
        QLocale::setDefault(locale);
        WindowFixture::openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->lengthEdit()->setText(kOldLength);
        window_->widthEdit()->setText(kOldWidth);
        window_->heightEdit()->setText(kOldHeight);
        // Done after the edits are filled, so a label change caused by the filling is not blamed
        // on the import.
        markValueLabels();
    }

    // The order is length, width, height; the expected lists in the data rows rely on it.
    QStringList edits() const {
        return {window_->lengthEdit()->text(), window_->widthEdit()->text(),
                window_->heightEdit()->text()};
    }

    void verifyValueLabelsUntouched() const {
        for (const char* name : kValueLabels) QCOMPARE(label(name)->text(), kUntouched);
    }

    // Sends a right-click context menu event to `widget` and sets `popup_` to
    // what it opened: "PopupMenu1", "other" (closed again here) or "".
    void rightClick(QWidget* widget) {
        // Cleared first, so an empty popup_ afterwards means that this click opened nothing.
        popup_.clear();
        bool looked = false;
        // A control that shows its own menu with exec() would block the
        // event; the timer fires inside that loop as well and closes it.
        QTimer::singleShot(0, this, [&] {
            QWidget* opened = QApplication::activePopupWidget();
            // Set even when no popup is found, so that the wait below ends in that case too.
            looked = true;
            // The window's own menu stays open for the caller to inspect, and the caller has to
            // hide it.
            if (opened == window_->contextMenu()) {
                popup_ = QStringLiteral("PopupMenu1");
            } else if (opened != nullptr) {
                popup_ = QStringLiteral("other");
                opened->close();
            }
        });
        const QPoint local(3, 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, widget->mapToGlobal(local));
        QApplication::sendEvent(widget, &event);
        // If the menu opened without blocking, sendEvent() returns before the timer has fired, and
        // this wait runs the event loop until it has. After a blocking menu the flag is already
        // set.
        QTRY_VERIFY(looked);
    }
    QString popup_;

private slots:
    // Every test closes its window, and without this closing the last one would ask the
    // application to quit between tests.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Runs after each test function and each data row, also after a failed one, so neither a
    // window nor a changed default locale reaches the next.
    void cleanup() {
        closeWindow();
        QLocale::setDefault(Russian());
    }

    void importsThreeNumbers_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("expected");

        auto ru = [](const char* name, const QString& text, const QStringList& edits) {
            QTest::newRow(name) << Russian() << text << edits;
        };
        ru("plain", "300x200x100", {"300", "200", "100"});
        ru("spaces around x", "300 x 200 x 100", {"300", "200", "100"});
        ru("Cyrillic x", "300\u0445200\u0445100", {"300", "200", "100"});
        // The input's decimal sign is a point even under the Russian locale; only the output takes
        // the comma.
        ru("point and stars", "300.5*200*100", {"300,5", "200", "100"});
        ru("fractions", "12.75 x 8.5 x 4", {"12,75", "8,5", "4"});
        // When the text ends right after a number, the remaining edits repeat that number.
        ru("two numbers repeat the last", "300x200", {"300", "200", "200"});
        ru("one number repeats", "300", {"300", "300", "300"});
        // Here a character follows the number, so nothing is repeated and the missing numbers
        // become 0.
        ru("trailing x gives zeros", "300x", {"300", "0", "0"});
        ru("line break gives zeros", "300\r\n", {"300", "0", "0"});
        ru("fourth number ignored", "300x200x100x50", {"300", "200", "100"});
        ru("lone negative repeats unsigned", "-300", {"-300", "300", "300"});
        ru("no digits", "abc", {"0", "0", "0"});
        ru("empty text", "", {"0", "0", "0"});
        // A comma separates numbers: the text reads as 300, 5, 200 and 100, and the fourth is
        // dropped.
        ru("comma splits a number", "300,5x200x100", {"300", "5", "200"});
        // The first number counts only at the very start of the text. "L=" gives 0 there, which
        // moves 300 and 200 one edit along and drops 100.
        ru("labelled dimensions", "L=300, W=200, H=100", {"0", "300", "200"});
        ru("leading tab", "\t300x200x100", {"0", "300", "200"});
        ru("negative first", "-300x200x100", {"-300", "200", "100"});
        ru("negative second loses its sign", "300x-200x100", {"300", "200", "100"});
        ru("tab separated line", "300\t200\t100\r\n", {"300", "200", "100"});
        ru("exponent", "3e2x200x100", {"300", "200", "100"});
        ru("exponent without digits", "300e", {"300", "0", "0"});
        // The first edit reads .5 as 0.5, while the repeats take the digit alone and give 5.
        ru("fraction only repeats its digits", ".5", {"0,5", "5", "5"});
        ru("no rounding to a tenth", "12.25 x 0.04 x 7", {"12,25", "0,04", "7"});
        // Values are shown with at most 15 significant digits, so 16 digits switch to the exponent
        // form with a rounded end. Of the small values, 0.00001 becomes 1E-5 but 0.0001 stays
        // plain.
        ru("number text forms", "1234567890123456x1e-5x0.0001",
           {"1,23456789012346E15", "1E-5", "0,0001"});
        // Underflow gives 0 without an error, unlike 1e400 in the overflow rows.
        ru("too small for a double", "1e-400x2x3", {"0", "2", "3"});
        // This character takes two UTF-16 units in a QString, yet it must cost only one zero, like
        // any other leading text.
        ru("character outside the basic plane", "\U0001F4E6300x200x100", {"0", "300", "200"});

        auto en = [](const char* name, const QString& text, const QStringList& edits) {
            QTest::newRow(name) << English() << text << edits;
        };
        en("point locale fraction", "300.5*200*100", {"300.5", "200", "100"});
        en("point locale fractions", "12.75 x 8.5 x 4", {"12.75", "8.5", "4"});
        en("point locale exponent form", "1234567890123456x0.00005x-2.5",
           {"1.23456789012346E15", "5E-5", "2.5"});
    }

    void importsThreeNumbers() {
        QFETCH(QLocale, locale);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, expected);
        openWindow(locale);
        services_->clipboard = clipboard;

        window_->pasteBoxSize();

        QCOMPARE(edits(), expected);
        // One read for all three edits means they come from the same clipboard content.
        QCOMPARE(services_->clipboardReads, 1);
        QVERIFY(services_->errors.isEmpty());
        QVERIFY(services_->infos.isEmpty());
        verifyValueLabelsUntouched();
    }

    void noTextShowsInformationAndKeepsEdits() {
        openWindow(Russian());
        services_->clipboard = std::nullopt;

        window_->pasteBoxSizeAction()->trigger();

        QCOMPARE(services_->infos, QStringList{kNoTextMessage});
        QVERIFY(services_->errors.isEmpty());
        QCOMPARE(edits(), (QStringList{kOldLength, kOldWidth, kOldHeight}));
        verifyValueLabelsUntouched();
    }

    // The edits are filled from left to right, so numbers before the overflowing one stay written,
    // while its own edit and those after it keep their old text.
    void overflowStopsTheImport_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first") << "1e400x200x100" << QStringList{kOldLength, kOldWidth, kOldHeight};
        QTest::newRow("second") << "300x1e400x5" << QStringList{"300", kOldWidth, kOldHeight};
        // The largest double is about 1.8e308, so -2e308 overflows on the negative side. The sign
        // does not matter for the error.
        QTest::newRow("third negative")
            << "300x200x-2e308" << QStringList{"300", "200", kOldHeight};
        QTest::newRow("beyond any exponent")
            << "300x200x1e99999999999999999999" << QStringList{"300", "200", kOldHeight};
    }

    void overflowStopsTheImport() {
        QFETCH(QString, clipboard);
        QFETCH(QStringList, expected);
        openWindow(Russian());
        services_->clipboard = clipboard;

        // Through the menu item, as the user chooses it.
        window_->pasteBoxSizeAction()->trigger();

        QCOMPARE(services_->errors, QStringList{QStringLiteral("Floating point overflow.")});
        QCOMPARE(edits(), expected);
        verifyValueLabelsUntouched();
    }

    void menuOpensOnSurfaceAndLabels_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("window surface") << QString();
        QTest::newRow("caption label") << "Label1";
        QTest::newRow("result label") << "Label10";
    }

    void menuOpensOnSurfaceAndLabels() {
        QFETCH(QString, target);
        openWindow(Russian());
        // An empty target stands for the window itself; other targets are looked up by object
        // name.
        QWidget* widget = target.isEmpty() ? window_.get() : window_->findChild<QWidget*>(target);
        QVERIFY(widget != nullptr);

        rightClick(widget);
        QCOMPARE(popup_, QStringLiteral("PopupMenu1"));
        QVERIFY(window_->contextMenu()->isVisible());
        // Compares the whole list, so adding, removing or reordering a menu item has to be matched
        // here.
        QCOMPARE(window_->contextMenu()->actions(),
                 (QList<QAction*>{window_->pasteBoxSizeAction(), window_->marginsAction(),
                                  window_->openTableAction(), window_->addToTableAction(),
                                  window_->noteAction()}));
        window_->contextMenu()->hide();
    }

    // The window's menu must not replace the one a line edit offers for its own text.
    void editKeepsItsOwnMenu() {
        openWindow(Russian());
        rightClick(window_->lengthEdit());
        QCOMPARE(popup_, QStringLiteral("other"));  // the edit's own menu
        QVERIFY(!window_->contextMenu()->isVisible());
    }
};

// Widgets and popups need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(ClipboardImportTest)
#include "test_clipboard_import.moc"
