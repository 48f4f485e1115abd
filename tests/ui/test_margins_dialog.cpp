// "Запас прочности по маркам…": the context menu's second item calculates as
// "Расчет" does, then shows the seven grades; "Копировать" hands the table to
// the clipboard seam. The dialog never opens: the fake services look at it.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "ui/board_type_group.h"
#include "ui/main_window.h"
#include "ui/margins_dialog.h"
#include "tests/ui/window_fixture.h"

namespace {

// Triggers the margins action of a main window and compares the dialog's table, labels, clipboard
// text and refusals with values worked out by hand. A test calls chooseMargins, which leaves a
// handler with the fake services and triggers the action; the handler reads the dialog and copies
// out what the test then compares. The expected texts are in Russian number format, so the locale
// is set before the first window opens. Each test and each data row starts with a fresh window,
// because a typed thickness outlives the dialog.
const QString kTitles = QStringLiteral(
    "Марка\tПродавливание, МПа\tЗапас\tРазрыв, кН/м\tЗапас\tТорцевое сжатие, кН/м\tЗапас\t"
    "Оценка\tНаибольший штабель, шт\tНаибольшая масса брутто, кг\tBCT по Мак-Ки, Н\tBCT / P");

// The window's start values, checked by hand against the tables. The estimate
// at the default 4 mm: Z = 2 · (300 + 200) = 1000 mm, BCT = 5,87 · E · √4000,
// P = 617,4 Н.
const QStringList kStartRows = {
    QStringLiteral("Т-21\t0,7\t-36,4 %\t4\t-50 %\t2,2\t0 %\tне подходит\tнет\tнет\t817\t1,32"),
    QStringLiteral("Т-22\t0,9\t-18,2 %\t6\t-25 %\t3\t+36,4 %\tне подходит\tнет\tнет\t1114\t1,80"),
    QStringLiteral("Т-23\t1,1\t0 %\t7\t-12,5 %\t3,8\t+72,7 %\tне подходит\tнет\tнет\t1411\t2,28"),
    QStringLiteral("► Т-24\t1,2\t+9,1 %\t8\t0 %\t4,6\t+109,1 %\tподходит\t25\t10\t1708\t2,76"),
    QStringLiteral("Т-25\t1,3\t+18,2 %\t9\t+12,5 %\t5,4\t+145,5 %\tподходит\t30\t10\t2005\t3,24"),
    QStringLiteral("Т-26\t1,5\t+36,4 %\t10\t+25 %\t6,2\t+181,8 %\tподходит\t33\t13,5\t2302\t3,72"),
    QStringLiteral("Т-27\t1,7\t+54,5 %\t11\t+37,5 %\t7\t+218,2 %\tподходит\t39\t13,5\t2599\t4,20"),
};

// Joins the cells with tabs, the same form as kStartRows and the clipboard text, so one expected
// string serves both checks. Every cell of the row must hold an item, as each one is dereferenced.
QString RowText(const QTableWidget& table, int row) {
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) cells << table.item(row, c)->text();
    return cells.join(u'\t');
}

}  // namespace

// QtTest runs the private slots: initTestCase once, then init and cleanup around each test and
// each of its data rows. The helper above them stays outside the slots so that it isn't run as a
// test.
class MarginsDialogTest : public QObject, private WindowFixture {
    Q_OBJECT

private:
    // Chooses the menu item; returns the rows the dialog showed, each as its
    // tab-joined cells, and whatever `look` wants to see of it while it is up.
    QStringList chooseMargins(const std::function<void(MarginsDialog&)>& look = {}) {
        // The handler below refers to this local and to `look`, so it is meant to run within this
        // call; the next call puts its own handler in place.
        QStringList rows;
        services_->onDialog = [&](QDialog& dialog) {
            auto* margins = qobject_cast<MarginsDialog*>(&dialog);
            // QVERIFY and QCOMPARE return from the enclosing function, here the lambda. A failure
            // marks the test as failed, but chooseMargins still goes on and returns whatever rows
            // it has.
            QVERIFY(margins != nullptr);
            QCOMPARE(margins->parentWidget(), static_cast<QWidget*>(window_.get()));
            for (int r = 0; r < margins->table()->rowCount(); ++r) {
                // The rows are read before `look` runs, so they show the dialog as it opened. A
                // test that changes something in `look` has to read the table again itself.
                rows << RowText(*margins->table(), r);
            }
            if (look) look(*margins);
        };
        // The rows are returned right after this, so the whole path from action to handler has to
        // run inside trigger().
        window_->marginsAction()->trigger();
        return rows;
    }

private slots:
    void initTestCase() {
        // Gives the decimal comma that every expected number has, as in "0,7".
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Some tests show the dialog and close it; closing the last visible window would otherwise
        // ask the application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void startValuesShowSevenGrades() {
        QString requirements;
        QString note;
        QString title;
        bool reportedBold = false;
        bool othersRegular = true;
        // The lambda just copies values out. The comparisons follow in the test itself, where a
        // failed one ends the test and not merely the lambda.
        const QStringList rows = chooseMargins([&](MarginsDialog& dialog) {
            title = dialog.windowTitle();
            requirements = dialog.requirementsText()->text();
            note = dialog.noteText()->text();
            QTableWidget* table = dialog.table();
            for (int r = 0; r < table->rowCount(); ++r) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    const bool bold = table->item(r, c)->font().bold();
                    // Row 3 is Т-24, the grade the calculation names: the rows start at Т-21, and
                    // 24 − 21 = 3. Every other row must have no bold cell at all.
                    if (r == 3) reportedBold = bold;
                    if (r != 3 && bold) othersRegular = false;
                }
            }
        });
        QCOMPARE(services_->dialogRuns, 1);
        QCOMPARE(rows, kStartRows);
        QCOMPARE(title, QStringLiteral("Запас прочности по маркам"));
        QCOMPARE(requirements,
                 QStringLiteral("Требования расчета: продавливание 1,1 МПа, разрыв 8 кН/м, "
                                "торцевое сжатие 2,2 кН/м.\nНаибольший штабель — при массе "
                                "брутто 3 кг; наибольшая масса брутто — при 8 шт. в штабеле."));
        // Just the start of the note is pinned, so the explanation after it can be reworded
        // without touching this test.
        QVERIFY(note.startsWith(QStringLiteral("► марка, выбранная расчетом.")));
        QVERIFY(reportedBold);
        QVERIFY(othersRegular);
        // The same calculation as "Расчет", shown in the same labels.
        QCOMPARE(valueTexts(), (QStringList{"617,4", "50,6", "2,2", "1,1", "8", "Т-24"}));
        QVERIFY(services_->errors.isEmpty());
        // Opening the dialog must leave the clipboard alone; writing to it belongs to the copy
        // button.
        QVERIFY(services_->clipboardWrites.isEmpty());
    }

    void copyPutsTabSeparatedTable() {
        chooseMargins(
            [](MarginsDialog& dialog) { QTest::mouseClick(dialog.copyButton(), Qt::LeftButton); });
        QCOMPARE(services_->clipboardWrites.size(), 1);
        // Every line ends in CR LF, the last one too: one line of titles and seven of grades make
        // eight line ends. The "► " mark is copied along with the grade.
        QCOMPARE(services_->clipboardWrites.constFirst(),
                 kTitles + "\r\n" + kStartRows.join(QStringLiteral("\r\n")) + "\r\n");
    }

    void everyRowIsInSight() {
        chooseMargins([](MarginsDialog& dialog) {
            // The item rectangles and the viewport size mean something once the window has been
            // laid out, hence the show and the wait for exposure.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTableWidget* table = dialog.table();
            const QRect last = table->visualItemRect(table->item(table->rowCount() - 1, 0));
            // bottom() is the last pixel row inside the rectangle, so the strict comparison
            // demands full visibility: in a viewport 200 high the rows are 0 to 199, and 199 still
            // passes. The same goes for right() below.
            QVERIFY(last.bottom() < table->viewport()->height());
            const int lastColumn = table->columnCount() - 1;
            QVERIFY(table->visualItemRect(table->item(0, lastColumn)).right() <
                    table->viewport()->width());
            dialog.close();
        });
    }

    void closeButtonClosesTheDialog() {
        // Neither Accepted (1) nor Rejected (0), so a lambda that never reached its last line
        // can't pass the check.
        int result = -1;
        chooseMargins([&](MarginsDialog& dialog) {
            QCOMPARE(dialog.closeButton()->text(), QStringLiteral("Закрыть"));
            QCOMPARE(dialog.copyButton()->text(), QStringLiteral("Копировать"));
            QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
            result = dialog.result();
        });
        QCOMPARE(result, int(QDialog::Accepted));
    }

    // With the product bearing the load, the end compression column reads "не требуется" and
    // judges no grade. П-31 still fails, on tearing: 7 / 8 − 1 = −12,5 %.
    void productBearingLoadLeavesMassUnbounded() {
        QTest::mouseClick(window_->productLoadBox(), Qt::LeftButton);
        // Five-layer board: from "П-35" on the grades reach the heaviest mass row.
        window_->boardTypeGroup()->setItemIndex(1);
        QString requirements;
        const QStringList rows = chooseMargins(
            [&](MarginsDialog& dialog) { requirements = dialog.requirementsText()->text(); });
        QVERIFY(requirements.startsWith(QStringLiteral(
            "Требования расчета: продавливание 1,1 МПа, разрыв 8 кН/м, торцевое сжатие не "
            "требуется.\n")));
        // Checked before the rows are indexed below, where the highest index used is 4.
        QCOMPARE(rows.size(), 7);
        // The estimate at the five-layer default 7 mm: √7000 = 83,666; P = 0,
        // so no ratio.
        QCOMPARE(rows[0], QStringLiteral("П-31\t1,1\t0 %\t7\t-12,5 %\t5\tне требуется\t"
                                         "не подходит\tнет\tнет\t2456\t—"));
        QCOMPARE(rows[1], QStringLiteral("► П-32\t1,4\t+27,3 %\t10\t+25 %\t6\tне требуется\t"
                                         "подходит\t100\t13,5\t2947\t—"));
        QCOMPARE(rows[4], QStringLiteral("П-35\t2,3\t+109,1 %\t17\t+112,5 %\t12\tне требуется\t"
                                         "подходит\t100\tне ограничена\t5893\t—"));
    }

    // The thickness moves only the two estimate columns; a bad one leaves
    // them as they were and says why beside the field.
    void thicknessMovesOnlyTheEstimate_data() {
        // Strength is rounded to whole newtons, but the ratio is cut to two decimals. Т-24 at 3
        // mm: 5,87 · 4,6 · √3000 = 1478,96, shown as 1479, and 1478,96 / 617,4 = 2,395, shown as
        // 2,39. Cutting also explains 1,14 for 1,146 in the first row.
        QTest::addColumn<QString>("typed");    // empty: a profile is chosen instead
        QTest::addColumn<int>("profile");      // its index in the profile list
        QTest::addColumn<QString>("weakest");  // Т-21's two cells
        QTest::addColumn<QString>("chosen");   // Т-24's two cells
        QTest::addColumn<bool>("error");
        // 5,87 · 2,2 · √3000 = 707,3 Н; / 617,4 = 1,146.
        QTest::newRow("typed measured value") << "3" << -1 << "707\t1,14"
                                              << "1479\t2,39" << false;
        // Profile E, 1,5 mm: 5,87 · 2,2 · √1500 = 500,2 Н < P.
        QTest::newRow("profile E falls short") << "" << 3 << "500\t0,81 — не подходит"
                                               << "1046\t1,69" << false;
        // A refused thickness leaves the estimate at the default 4 mm, so the expected cells are
        // those of kStartRows.
        QTest::newRow("zero is refused") << "0" << -1 << "817\t1,32"
                                         << "1708\t2,76" << true;
        QTest::newRow("text is refused") << "abc" << -1 << "817\t1,32"
                                         << "1708\t2,76" << true;
    }

    void thicknessMovesOnlyTheEstimate() {
        QFETCH(QString, typed);
        QFETCH(int, profile);
        QFETCH(QString, weakest);
        QFETCH(QString, chosen);
        QFETCH(bool, error);
        // Negative section indexes count from the end: lastTwo takes the two estimate cells, such
        // as "817\t1,32", and restOf takes the other ten, from the first to the third from last.
        const auto lastTwo = [](const QString& row) { return row.section(u'\t', -2); };
        const auto restOf = [](const QString& row) { return row.section(u'\t', 0, -3); };
        QStringList after;
        QString thicknessField;
        bool errorShown = false;
        QString errorText;
        chooseMargins([&](MarginsDialog& dialog) {
            dialog.show();  // for the error label's visibility
            QCOMPARE(dialog.thicknessEdit()->text(), QStringLiteral("4,0"));
            if (profile >= 0) {
                // Ties the index in the data row to the profile's name, so a reordered list fails
                // here and not as a puzzling wrong strength.
                QCOMPARE(dialog.profileBox()->itemText(profile), QStringLiteral("E — 1,5 мм"));
                dialog.profileBox()->setCurrentIndex(profile);
                // setCurrentIndex doesn't emit activated, which Qt keeps for a choice made by the
                // user, so the test sends it itself.
                emit dialog.profileBox()->activated(profile);
            } else {
                // The field opens with "4,0"; selecting it all makes the first key replace that
                // text instead of adding to it.
                dialog.thicknessEdit()->selectAll();
                QTest::keyClicks(dialog.thicknessEdit(), typed);
            }
            for (int r = 0; r < dialog.table()->rowCount(); ++r) {
                after << RowText(*dialog.table(), r);
            }
            thicknessField = dialog.thicknessEdit()->text();
            // isVisible() is true just when the parents are shown as well, which is why the dialog
            // was shown at the start.
            errorShown = dialog.thicknessError()->isVisible();
            errorText = dialog.thicknessError()->text();
            QCOMPARE(dialog.thickness().given, !error);
            dialog.close();
        });
        QCOMPARE(after.size(), kStartRows.size());
        QCOMPARE(lastTwo(after[0]), weakest);
        QCOMPARE(lastTwo(after[3]), chosen);
        // The first ten cells of all seven rows must match the start values, whether the thickness
        // was accepted or refused.
        for (int r = 0; r < after.size(); ++r) QCOMPARE(restOf(after[r]), restOf(kStartRows[r]));
        QCOMPARE(errorShown, error);
        if (error) {
            QCOMPARE(errorText,
                     QStringLiteral("Толщина гофрокартона должна быть положительным числом, мм."));
            // The refused text stays in the field for the user to correct.
            QCOMPARE(thicknessField, typed);
        }
        // A good thickness stays for the next time; a bad one is forgotten.
        QString reopened;
        // The second dialog comes from the same window, so this reads what the window remembered.
        // It returns with one decimal: "3" comes back as "3,0", and profile E as "1,5".
        chooseMargins([&](MarginsDialog& dialog) { reopened = dialog.thicknessEdit()->text(); });
        QCOMPARE(reopened,
                 error ? QStringLiteral("4,0") : (typed.isEmpty() ? "1,5" : typed + ",0"));
    }

    // "#" stands in a label the calculation never reached. With a width that isn't a number none
    // is reached; with zero the first two are filled before the division fails.
    void errors_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("not a number") << "abc"
                                      << "'abc' is not a valid floating point value."
                                      << QStringList{"#", "#", "#", "#", "#", "#"};
        // As "Расчет": the texts reached before the error are shown.
        QTest::newRow("zero width") << "0"
                                    << "Floating point division by zero."
                                    << QStringList{"617,4", "50,6", "#", "#", "#", "#"};
    }

    void errors() {
        QFETCH(QString, width);
        QFETCH(QString, message);
        QFETCH(QStringList, values);
        // Has to come before the calculation, so that a label left untouched can be told from one
        // written again with the same text.
        markValueLabels();
        window_->findChild<QLineEdit*>("Edit2")->setText(width);
        chooseMargins();
        QCOMPARE(services_->errors, QStringList{message});
        // An error ends the action before the dialog is made, so the handler never runs.
        QCOMPARE(services_->dialogRuns, 0);
        QCOMPARE(valueTexts(), values);
    }
};

// Supplies main() with a QApplication and runs the test object. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MarginsDialogTest)
#include "test_margins_dialog.moc"
