// One box, four places: the margins dialog, the calculation note, tarvex-calc
// --mckee and the table window give the same McKee figures for the grade the
// calculation names, and those are the figures worked out by hand.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/window_fixture.h"
#include "ui/board_type_group.h"
#include "ui/main_window.h"
#include "ui/margins_dialog.h"
#include "ui/table_model.h"
#include "ui/table_window.h"

namespace {

// The estimate's two texts; a ratio under 1 keeps only its number.
struct Figures {
    // Whole newtons as displayed, such as "1597". Both fields stay texts, since the test compares
    // what the user reads.
    QString strength;
    QString ratio;
};

// Takes its argument by value because remove() edits in place. "0,55 — не подходит" becomes
// "0,55"; a text without the ending comes back unchanged.
QString NumberOf(QString ratio) { return ratio.remove(QStringLiteral(" — не подходит")); }

}  // namespace

// Each data row types one box into a fresh window, then collects a Figures from each of the four
// places. The dialog and the note share the window's state, while the tool and the table window
// read the same box from a CSV file. A reader that finds nothing returns empty Figures, which then
// fail the comparison under the name of their place.
class McKeeAgreementTest : public QObject, private ScratchWindowFixture {
    Q_OBJECT

private:
    // The five texts come in the order length, width, height, mass, stack, which is also the
    // column order of the CSV file, so one list feeds both.
    void typeBox(const QStringList& box, int board) {
        window_->lengthEdit()->setText(box[0]);
        window_->widthEdit()->setText(box[1]);
        window_->heightEdit()->setText(box[2]);
        window_->grossMassEdit()->setText(box[3]);
        window_->stackEdit()->setText(box[4]);
        window_->boardTypeGroup()->setItemIndex(board);
    }

    // The dialog's row of the grade named, after the thickness is typed.
    Figures fromDialog(const QString& thickness) {
        // Filled by the handler while the action is being triggered; it stays empty if no row
        // carries the mark.
        Figures figures;
        services_->onDialog = [&](QDialog& dialog) {
            auto* margins = qobject_cast<MarginsDialog*>(&dialog);
            QVERIFY(margins != nullptr);
            // With no thickness given the field is left alone, which tests the default of the
            // board type.
            if (!thickness.isEmpty()) {
                // Selecting the text first makes the typed keys replace the default.
                margins->thicknessEdit()->selectAll();
                QTest::keyClicks(margins->thicknessEdit(), thickness);
            }
            QTableWidget* table = margins->table();
            for (int r = 0; r < table->rowCount(); ++r) {
                // The row is found by its mark and not by number, because the grade differs
                // between boxes: Т-24 for the first, П-34 for the other two.
                if (!table->item(r, 0)->text().startsWith(QStringLiteral("► "))) continue;
                const int last = table->columnCount() - 1;
                figures = {table->item(r, last - 1)->text(),
                           NumberOf(table->item(r, last)->text())};
            }
        };
        window_->marginsAction()->trigger();
        return figures;
    }

    // The note's table row of the grade named: "► Т-24 4,6 1708 2,76".
    Figures fromNote() {
        // The calculation runs again for the note, with the box and the thickness the window holds
        // by now.
        const QString pdf = scratch(QStringLiteral("записка.pdf"));
        services_->saveFileName = pdf;
        window_->noteAction()->trigger();
        QProcess tool;
        // -raw keeps the text in the order it was written to the page, so a table row can be read
        // as one line; the final "-" sends it to standard output.
        tool.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                    QStringLiteral("-")});
        if (!tool.waitForFinished(60000)) return {};
        const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n');
        // indexOf matches the whole line and gives −1 if there is none, in which case the loop
        // doesn't run. Starting from the heading keeps a marked row of an earlier section from
        // being taken.
        const qsizetype section =
            lines.indexOf(QStringLiteral("8. Оценка по формуле Мак-Ки (справочно)"));
        for (qsizetype i = section; section >= 0 && i < lines.size(); ++i) {
            // The ending has to go before the split: "► П-34 10 2690 0,55 — не подходит" would
            // give eight words and miss the test for five.
            const QStringList words = NumberOf(lines[i].trimmed()).split(u' ', Qt::SkipEmptyParts);
            if (words.size() == 5 && words[0] == QStringLiteral("►")) return {words[3], words[4]};
        }
        return {};
    }

    // The last two fields of tarvex-calc's only row.
    static Figures fromCalc(const QString& csv) {
        // TARVEX_CALC is a string literal that the build has to define, naming the program to
        // start.
        QProcess calc;
        calc.start(QStringLiteral(TARVEX_CALC),
                   {QStringLiteral("--decimal-separator=,"), QStringLiteral("--mckee"), csv});
        if (!calc.waitForFinished(60000)) return {};
        const QStringList lines = QString::fromUtf8(calc.readAllStandardOutput()).split(u'\n');
        // The first line holds the titles and the second the single row. Fields are split at
        // semicolons, so the decimal commas inside them do no harm.
        if (lines.size() < 2) return {};
        const QStringList fields = lines[1].split(u';');
        return {fields[fields.size() - 2], fields.last()};
    }

    Figures fromTableWindow(const QString& csv) {
        services_->openFileName = csv;
        window_->openTableAction()->trigger();
        // A QPointer turns null if the window is deleted, for example while the wait below runs
        // the event loop.
        QPointer<TableWindow> table = window_->findChild<TableWindow*>();
        if (table == nullptr) return {};
        // The spy has to be connected before the event loop runs again, or the signal could pass
        // unseen; wait() then runs the loop until the table is loaded or 20 seconds are up.
        QSignalSpy finished(table.data(), &TableWindow::loadFinished);
        if (!finished.wait(20000)) return {};
        // Comes before the column count is read, because the estimate is taken from the last two
        // columns.
        table->setMarginsShown(true);
        const QAbstractItemModel* shown = table->filterModel();
        const int last = shown->columnCount() - 1;
        return {shown->index(0, last - 1).data().toString(),
                shown->index(0, last).data().toString()};
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QApplication::setQuitOnLastWindowClosed(false);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            // A skip in initTestCase skips every test of the class.
            QSKIP("pdftotext is not installed");
        }
    }

    // A failed QVERIFY here keeps the test itself from running without a window or a folder.
    void init() { QVERIFY(openWindowAndScratch()); }
    void cleanup() { closeWindowAndScratch(); }

    void everyPlaceGivesTheSameFigures_data() {
        // P of the second box is 9,8 · 3 · 15 · (12 − 1) = 4851 Н. Ratios are cut, not rounded:
        // 2,587 gives "2,58" and 1,198 gives "1,19", while strengths are rounded to whole newtons.
        QTest::addColumn<QStringList>("box");  // length, width, height, mass, stack
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("thickness");  // empty: the board type's default
        QTest::addColumn<QString>("strength");
        QTest::addColumn<QString>("ratio");
        // Т-24, P = 617,4 Н: 5,87 · 4,6 · √(3,5 · 1000) = 1597,46 Н; / P = 2,587.
        QTest::newRow("typed thickness") << QStringList{"300", "200", "100", "3", "8"} << 0 << "3,5"
                                         << "1597"
                                         << "2,58";
        // П-34, P = 4851 Н, 7 mm: 5,87 · 10 · √(7 · 1400) = 5811,0 Н; / P = 1,198.
        QTest::newRow("five-layer default")
            << QStringList{"400", "300", "250", "15", "12"} << 1 << ""
            << "5811"
            << "1,19";
        // The same box on thin board: 5,87 · 10 · √(1,5 · 1400) = 2690,0 Н < P.
        QTest::newRow("falls short") << QStringList{"400", "300", "250", "15", "12"} << 1 << "1,5"
                                     << "2690"
                                     << "0,55";
    }

    void everyPlaceGivesTheSameFigures() {
        QFETCH(QStringList, box);
        QFETCH(int, board);
        QFETCH(QString, thickness);
        QFETCH(QString, strength);
        QFETCH(QString, ratio);

        typeBox(box, board);
        // Must come before the note: the thickness is typed here, and the note takes it from the
        // window.
        const Figures dialog = fromDialog(thickness);
        const Figures note = fromNote();  // the thickness typed in the dialog stays

        const QString csv = scratch(QStringLiteral("box.csv"));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first box gives "300;200;100;3;8;0;3,5". An empty thickness leaves the last field
        // empty, which stands for the default, as in the dialog.
        file.write(("length;width;height;mass;stack;board;Толщина, мм\n" + box.join(u';') + ";" +
                    QString::number(board) + ";" + thickness + "\n")
                       .toUtf8());
        // Closing writes out the buffered text, which the other process and the table window are
        // about to read.
        file.close();
        const Figures calc = fromCalc(csv);
        const Figures table = fromTableWindow(csv);

        QVERIFY2(services_->errors.isEmpty(), qPrintable(services_->errors.join('\n')));
        for (const auto& [place, figures] :
             {std::pair{"dialog", dialog}, std::pair{"note", note}, std::pair{"tarvex-calc", calc},
              std::pair{"table window", table}}) {
            // The message names the place and the figures it gave, since the condition alone would
            // not tell which of the four differs.
            QVERIFY2(figures.strength == strength && figures.ratio == ratio,
                     qPrintable(
                         QStringLiteral("%1: %2, %3").arg(place, figures.strength, figures.ratio)));
        }
    }
};

QTEST_MAIN(McKeeAgreementTest)
#include "test_mckee_agreement.moc"
