// "Таблица ящиков": opening (the context menu, a drop), what the table shows,
// editing, rows added and deleted, "В окно расчета", "Сохранить как…" against
// tarvex-calc's own output, "Отчеты PDF…" against its --report-dir, "Записки
// PDF…" against its --note-dir, and the question on closing with unsaved edits. Dialogs and boxes
// are the fakes'.
#include <algorithm>
#include <cstdint>
#include <latch>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include "platform/extended_precision.h"
#include "table/text_encoding.h"
#include "tests/ui/window_fixture.h"
#include "ui/board_type_group.h"
#include "ui/stack_spinner.h"
#include "ui/table_model.h"
#include "ui/table_window.h"

namespace {

// The path is fixed when the test is built and points into the source tree, so the file is shared
// by the tests that open it. Tests that make the window write back to the file it came from, with
// save() or by answering "Сохранить" on closing, must work on a copy in the scratch folder.
// Otherwise they would change the input that the row numbers, counts and texts expected below rely
// on.
const QString kExample = QStringLiteral(TARVEX_SOURCE_DIR "/examples/boxes.csv");

// Column numbers of the example: ten input columns, then the results.
constexpr int kName = 0, kLength = 1, kWidth = 2, kMass = 4, kForce = 10, kGrade = 15, kError = 16;

// A file that cannot be opened gives empty bytes, the same as an empty file. A caller for whom the
// difference matters needs a check of its own, such as the size check on the expected output in
// saveCsvIsWhatTarvexCalcWrites.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes go out as given, with no text mode, so BOMs, Windows-1251 bytes and "\n" reach the
// disk unchanged. A QVERIFY or QCOMPARE that fails here marks the test as failed but leaves only
// this helper; the calling test runs on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// tarvex-calc itself on `input`, comma separator: its standard output.
QByteArray RunCalc(const QStringList& arguments) {
    // The decimal separator comes first and the caller's arguments follow, so options and the
    // input path can be passed together. A program that fails to start also makes waitForFinished
    // return false. The text returned then matches no table, so a comparison fails with a readable
    // reason. The exit code is not looked at: callers judge by the output or by the files written.
    QProcess calc;
    calc.start(QStringLiteral(TARVEX_CALC),
               QStringList{QStringLiteral("--decimal-separator=,")} + arguments);
    if (!calc.waitForFinished(60000)) return QByteArray("tarvex-calc did not finish");
    return calc.readAllStandardOutput();
}

// pdftotext's text of a PDF, its date line left out: the window's clock is
// the fake's, tarvex-calc's the real one.
QString UndatedText(const QString& pdf) {
    // The last argument, "-", sends the text to standard output instead of a file. The pattern
    // removes the date up to the end of its line and keeps the line break, so both texts lose the
    // same part. A failed run gives an empty string; two failed runs would compare equal, which is
    // why the caller first checks that its own text contains known formulas.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return QString();
    return QString::fromUtf8(tool.readAllStandardOutput())
        .remove(QRegularExpression(QStringLiteral("Дата формирования:[^\n]*")));
}

// Sets the x87 precision control (bits 8 and 9 of its control word) of every
// thread of the global pool: each thread takes one task, as every task waits
// until all have begun. (QThreadPool::waitForDone would end the threads.)
void SetPoolPrecision(std::uint16_t precision) {
    // With a pool of 8 threads this starts 8 tasks, and none gets past `begun` until all 8 have
    // arrived, so no thread can take two. It therefore needs the whole pool: a task that never
    // ends would leave it waiting for ever, and it must not be called from a pool thread itself.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    std::latch begun(threads);
    std::latch done(threads);
    for (int i = 0; i < threads; ++i) {
        pool->start([&begun, &done, precision] {
            // `precision` is already in place at bits 8 and 9. For example, a word of 0x037F
            // masked with ~0x0300 is 0x007F, and with 0x0200 put in it becomes 0x027F. The other
            // bits, the exception masks and rounding among them, stay as the thread had them. The
            // cast is needed because the arithmetic is done in int.
            const std::uint16_t word = tarvex::platform::X87ControlWord();
            tarvex::platform::SetX87ControlWord(
                static_cast<std::uint16_t>((word & ~0x0300) | precision));
            begun.arrive_and_wait();
            done.count_down();
        });
    }
    // The tasks hold references to both latches and these live on this stack frame, so the
    // function must not return before the last task has counted down.
    done.wait();
}

}  // namespace

// Each test runs against a fresh main window and scratch folder from the fixture, which also
// supplies the fake services that answer dialogs and record what was asked. A typical test sets
// the fake's answer, opens a table, acts through the window's actions or through real key and
// mouse events, then compares the shown cells and the fake's records. The helpers reach the window
// through `table_` without checking it, so a test must open a table, and verify that it opened,
// before using them.
class TableWindowTest : public QObject, private ScratchWindowFixture {
    Q_OBJECT

private:
    // The pointer turns null by itself when the window is destroyed, and tests use that to tell
    // that a table really closed. Closing only posts the deletion, so a test has to deliver the
    // DeferredDelete events before it asks isNull().
    QPointer<TableWindow> table_;

    // "Открыть таблицу…" with `path` chosen; waits until the file is read.
    // Null when the window closed itself.
    TableWindow* openTable(const QString& path) {
        // The fake dialog returns this path when the action asks for a file. Several tables can be
        // open at once, so the new window is recognised as the one that was not among the children
        // before the action ran.
        services_->openFileName = path;
        const QList<TableWindow*> before = window_->findChildren<TableWindow*>();
        window_->openTableAction()->trigger();
        // Cleared so that a table opened earlier in the same test cannot be taken for the new one
        // when no window appears.
        table_ = nullptr;
        for (TableWindow* table : window_->findChildren<TableWindow*>()) {
            if (!before.contains(table)) table_ = table;
        }
        if (table_ == nullptr) return nullptr;
        // The spy is attached after the action has returned, and wait() counts only signals that
        // arrive while it waits. The helper thus relies on loadFinished being sent later, from the
        // event loop; a load that finished inside trigger() would end in the 20-second timeout and
        // a null result.
        QSignalSpy finished(table_.data(), &TableWindow::loadFinished);
        if (!finished.wait(20000)) return nullptr;
        // A window that closed itself over a load error is still waiting to be deleted at this
        // point. Delivering the posted deletion makes `table_` null, so the check below can tell a
        // failed opening from a good one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (table_ == nullptr) return nullptr;
        // Laid out and taking keys, as the user finds it.
        QApplication::setActiveWindow(table_);
        // Key events and QApplication::focusWidget() depend on the window being active, so a table
        // that never becomes active counts as not opened.
        if (!QTest::qWaitForWindowActive(table_)) return nullptr;
        return table_;
    }

    // Rows are counted in the filter model, as they stand on screen. After sorting, or with only
    // the error rows shown, row 0 here need not be the first row of the file; the vertical header
    // carries the place in the file.
    QAbstractItemModel* shown() const { return table_->filterModel(); }
    QString cell(int row, int column) const {
        return shown()->index(row, column).data().toString();
    }
    // The edit goes through the model as an editor's would, and the model has to accept it.
    // Setting a cell to the text it already shows is refused, as boardAndFlagsShowInWords checks,
    // so tests must pass a text that differs. The QVERIFY leaves only this helper.
    void setCell(int row, int column, const QString& text) {
        QVERIFY(shown()->setData(shown()->index(row, column), text));
    }
    void selectRow(int row) { table_->view()->setCurrentIndex(shown()->index(row, kName)); }
    // Every cell of every row as shown, the results and errors included.
    QStringList allCells() const {
        // The cells are laid out row after row, hidden columns included, so cell (row, c) is at
        // row * columnCount + c. typingIntoASelectedCellEditsThatCell cuts single rows out of the
        // list by that rule, and undoAndRedoEachEdit compares whole lists to see that an undo
        // restored everything.
        QStringList cells;
        for (int row = 0; row < shown()->rowCount(); ++row) {
            for (int c = 0; c < shown()->columnCount(); ++c) cells << cell(row, c);
        }
        return cells;
    }
    // Separators have no text of their own to compare, so they become "-". That lets one list
    // check the order of the actions and their grouping together.
    QStringList titlesOf(const QList<QAction*>& actions) const {
        QStringList titles;
        for (const QAction* action : actions) {
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return titles;
    }

private slots:
    void initTestCase() { setUpSuite(); }

    // Runs before each test and before each row of a data-driven one, so no edit, recorded request
    // or prepared answer carries over from one to the next.
    void init() { QVERIFY(openWindowAndScratch()); }
    void cleanup() { closeWindowAndScratch(); }

    void opensEveryRowCalculated() {
        QVERIFY(openTable(kExample));
        QCOMPARE(services_->openRequests,
                 QStringList{QStringLiteral(
                     "Таблицы (*.csv *.xlsx);;CSV (*.csv);;Книги Excel (*.xlsx);;Все файлы (*)")});
        QVERIFY(table_->isVisible());
        // windowTitle() returns the raw text with Qt's "[*]" placeholder still in it. Qt draws a
        // star there only while the window is marked modified, so the expected title is the same
        // before and after an edit.
        QCOMPARE(table_->windowTitle(), QStringLiteral("Таблица ящиков — boxes.csv[*]"));
        QCOMPARE(shown()->rowCount(), 15);
        QCOMPARE(table_->countsText()->text(), QStringLiteral("Строк: 15, с ошибками: 7"));

        QStringList titles;
        for (int c = 0; c < shown()->columnCount(); ++c) {
            titles << shown()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, QStringList({"name",
                                      "length",
                                      "width",
                                      "height",
                                      "mass",
                                      "stack",
                                      "board",
                                      "cutouts",
                                      "product_load",
                                      "humid",
                                      "Усилие,\nН",
                                      "Масса груза,\nкг",
                                      "Торцевое\nсжатие, кН/м",
                                      "Продавливание,\nМПа",
                                      "Разрыв,\nкН/м",
                                      "Марка",
                                      "Ошибка",
                                      "Наибольший\nштабель, шт",
                                      "Наибольшая масса\nбрутто, кг",
                                      "Запас по\nпродавливанию",
                                      "Запас по\nразрыву",
                                      "Запас по торцевому\nсжатию",
                                      "BCT по\nМак-Ки, Н",
                                      "BCT / P"}));
        // The margins wait until they are switched on.
        QVERIFY(table_->view()->isColumnHidden(kError + 1));
        // The columns run from 0 to 23: ten inputs, the results from kForce to kError (10 to 16),
        // then the margins and the McKee estimate from kError + 1. The first of the margin columns
        // stands for the group here, next to the last column that must stay visible.
        QVERIFY(!table_->view()->isColumnHidden(kError));

        QStringList first;
        for (int c = kForce; c <= kError; ++c) first << cell(0, c);
        QCOMPARE(first, QStringList({"617,4", "50,6", "2,2", "1,1", "8", "Т-24", ""}));
        // The width of this row is zero, and that fails only at a later step, a division. The
        // force was already worked out by then and stays shown beside the error, unlike in rows
        // whose input cannot be read at all.
        QCOMPARE(cell(10, kForce), QStringLiteral("617,4"));  // "Без ширины": texts reached
        // The file's header is English, and the window speaks Russian all the same.
        QStringList errors;
        // Rows 8 to 14 are the seven bad rows that the counter above reports, each failing for a
        // different reason. The point in '312.5' is an error because the file is read with the
        // comma as decimal separator.
        for (int row = 8; row < 15; ++row) errors << cell(row, kError);
        QCOMPARE(errors, QStringList({
                             "'312.5' — не число: десятичный разделитель — запятая",
                             "'1E400' — слишком большое число",
                             "ширина равна нулю: деление на ноль",
                             "длина и ширина равны нулю: неопределенность 0/0",
                             "число ящиков в штабеле — целое от 0 до 100, а не '150'",
                             "тип гофрокартона — 0, 1, Трехслойный или Пятислойный, а не "
                             "'Двухслойный'",
                             "влажность 75-80% — 0 или 1, да или нет, а не 'ага'",
                         }));
        QCOMPARE(shown()->index(10, kError).data(Qt::ToolTipRole).toString(), errors[2]);
        // Rows count from 0 in the model and from 1 for the user, so row 10 is announced as
        // "Строка 11".
        selectRow(10);
        QCOMPARE(table_->findChild<QLabel*>(QStringLiteral("CurrentErrorText"))->text(),
                 QStringLiteral("Строка 11: ширина равна нулю: деление на ноль"));

        // A row with an error stands out; a good one does not.
        QVERIFY(shown()->index(8, kLength).data(Qt::BackgroundRole).isValid());
        QVERIFY(!shown()->index(0, kLength).data(Qt::BackgroundRole).isValid());
        QVERIFY(shown()->index(8, kError).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!shown()->headerData(8, Qt::Vertical, Qt::DecorationRole).isNull());
        QVERIFY(shown()->headerData(0, Qt::Vertical, Qt::DecorationRole).isNull());

        // Switching the margins on must both unhide the columns and fill them. A row with an
        // error, such as row 8, keeps its margin cells empty.
        table_->setMarginsShown(true);
        QVERIFY(!table_->view()->isColumnHidden(kError + 1));
        QStringList margins;
        for (int c = kError + 1; c < shown()->columnCount(); ++c) margins << cell(0, c);
        // As "Запас прочности по маркам…" shows the start values' grade Т-24,
        // with its McKee estimate at the three-layer default of 4 mm.
        QCOMPARE(margins, QStringList({"25", "10", "+9,1 %", "0 %", "+109,1 %", "1708", "2,76"}));
        QCOMPARE(cell(8, kError + 1), QString());
    }

    void openErrorsAreShownAndCloseTheWindow_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<QString>("message");     // %1: the path
        QTest::newRow("missing file")
            << QByteArray() << QStringLiteral("cannot open '%1': No such file or directory.");
        // The header's faults in Russian, whatever the header's language.
        QTest::newRow("no mass column")
            << QByteArray("length;width;height\n1;2;3\n")
            << QStringLiteral("'%1': в заголовке нет обязательного столбца: Масса брутто.");
        QTest::newRow("only blank lines")
            << QByteArray("\n\n")
            << QStringLiteral("'%1': таблица пуста: первой строкой ожидаются названия столбцов.");
    }

    void openErrorsAreShownAndCloseTheWindow() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = scratch(QStringLiteral("таблица.csv"));
        // A data row with no content leaves the file uncreated, which is how the missing-file case
        // is made. The table of blank lines does have content and so takes the other path.
        if (!content.isEmpty()) WriteAll(path, content);
        // The result is ignored because null is what a failed opening gives. The comparison below
        // also demands exactly one error box, so a fault told twice would fail the test.
        openTable(path);
        QCOMPARE(services_->errors, QStringList{message.arg(path)});
        QVERIFY(table_.isNull());
    }

    void cancelledDialogOpensNothing() {
        // An empty optional is the fake's way of saying that the user cancelled. The dialog must
        // have been asked once, and no table window may exist afterwards, not even one about to
        // close.
        services_->openFileName = std::nullopt;
        window_->openTableAction()->trigger();
        QCOMPARE(services_->openRequests.size(), 1);
        QVERIFY(window_->findChild<TableWindow*>() == nullptr);
    }

    void editRecalculatesTheRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("force");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("counts");
        // The force grows in step with the gross mass. With the formula printed in the calculation
        // note, 9,8 · 3 · 3 · 7 = 617,4 at 3 kg becomes 9,8 · 4 · 3 · 7 = 823,2 at 4 kg. The row
        // was good and stays good, so the count of errors stays at 7.
        QTest::newRow("a heavier box") << 0 << kMass << "4"
                                       << "823,2"
                                       << ""
                                       << "Строк: 15, с ошибками: 7";
        // A good row that breaks loses its force and raises the count from 7 to 8. The case below
        // goes the other way: mending row 8 brings the count down to 6, so the counter has to
        // follow edits in both directions.
        QTest::newRow("a good row broken") << 0 << kWidth << "abc"
                                           << ""
                                           << "'abc' — не число"
                                           << "Строк: 15, с ошибками: 8";
        QTest::newRow("the point made a comma") << 8 << kLength << "312,5"
                                                << "617,4"
                                                << ""
                                                << "Строк: 15, с ошибками: 6";
    }

    void editRecalculatesTheRow() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, force);
        QFETCH(QString, error);
        QFETCH(QString, counts);
        QVERIFY(openTable(kExample));
        setCell(row, column, text);
        QCOMPARE(cell(row, column), text);
        QCOMPARE(cell(row, kForce), force);
        QCOMPARE(cell(row, kError), error);
        QCOMPARE(table_->countsText()->text(), counts);
        QVERIFY(table_->isWindowModified());
        // The status bar tells the current row's error.
        selectRow(row);
        // The text is compared after the row has been made current, since the status bar speaks of
        // the current row only. A row without an error must leave it empty and not show the error
        // of a row selected before.
        QCOMPARE(
            table_->currentErrorText()->text(),
            error.isEmpty() ? QString() : QStringLiteral("Строка %1: %2").arg(row + 1).arg(error));
    }

    void typingIntoACellEditsIt() {
        QVERIFY(openTable(kExample));
        table_->view()->setCurrentIndex(shown()->index(8, kLength));
        // The first key opens the editor, which takes the rest.
        QTest::keyClick(table_->view(), Qt::Key_3);
        // The focus has moved from the table to the line edit that the first key opened. That key,
        // "3", must already be in it: the remaining "12,5" then completes "312,5", and a lost
        // first key would leave 12,5 in the cell.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, QStringLiteral("12,5"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return closes the editor through a queued step of Qt's delegate, so the cell is polled
        // until the value arrives and not read at once.
        QTRY_COMPARE(cell(8, kLength), QStringLiteral("312,5"));
        QCOMPARE(cell(8, kError), QString());
    }

    // A click on the cell already selected, then "15" typed at 50 ms a key:
    // the cell becomes 15, and no other row's cell changes (the view's
    // search by the first letters would jump to the row of "12").
    void typingIntoASelectedCellEditsThatCell_data() {
        QTest::addColumn<int>("column");
        QTest::newRow("mass") << kMass;
        QTest::newRow("name, in the frozen column") << kName;
    }

    void typingIntoASelectedCellEditsThatCell() {
        QFETCH(int, column);
        QVERIFY(openTable(kExample));
        const QStringList before = allCells();
        // The name column is drawn by a separate frozen view on top of the table, so a click on a
        // name has to go to that view's viewport. The main view's own name column lies underneath
        // it.
        QTableView* view = column == kName ? table_->view()->frozenView() : table_->view();
        const QPoint centre = view->visualRect(shown()->index(0, column)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        // Without a pause longer than the double-click interval, the two clicks could be taken as
        // one double-click, which sends the row to the main window and so is not the case under
        // test.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        // Each key to whatever has the focus then, as a keyboard sends it.
        for (const char key : {'1', '5'}) QTest::keyClick(QApplication::focusWidget(), key, {}, 50);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(cell(0, column), QStringLiteral("15"));
        QStringList after = allCells();
        QStringList expected = before;
        // Only row 0 changed: its cell, and its results with it.
        const int perRow = shown()->columnCount();
        // With 24 columns, row 1 is items 24 to 47 of the list, row 2 items 48 to 71, and so on.
        // Row 0 is left out because a new mass changes its results as well as the edited cell.
        for (int row = 1; row < shown()->rowCount(); ++row) {
            QCOMPARE(after.mid(row * perRow, perRow), expected.mid(row * perRow, perRow));
        }
    }

    void undoAndRedoEachEdit_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("a cell") << "cell";
        QTest::newRow("an error row mended") << "mend";
        QTest::newRow("a row added") << "add";
        QTest::newRow("rows deleted") << "delete";
    }

    void undoAndRedoEachEdit() {
        QFETCH(QString, edit);
        QVERIFY(openTable(kExample));
        const QStringList original = allCells();
        const QString counts = table_->countsText()->text();
        // The starting state is pinned down first: nothing to undo. The same check after the undo
        // then shows that one edit is one step, even when it removed several rows.
        QVERIFY(!table_->undoAction()->isEnabled());
        if (edit == "cell") {
            setCell(0, kMass, QStringLiteral("4"));
        } else if (edit == "mend") {
            setCell(8, kLength, QStringLiteral("312,5"));
        } else if (edit == "add") {
            selectRow(1);
            table_->addRowAction()->trigger();
        } else {
            // One cell of row 0 and a block of cells in rows 8 and 9 are selected: full rows are
            // not needed for deleting, and rows apart from each other go in a single step. Rows 8
            // and 9 are bad ones, so the counter has to return along with the rows on undo.
            QItemSelectionModel* selection = table_->view()->selectionModel();
            selection->select(shown()->index(0, kLength), QItemSelectionModel::Select);
            selection->select(QItemSelection(shown()->index(8, kName), shown()->index(9, kWidth)),
                              QItemSelectionModel::Select);
            table_->deleteRowsAction()->trigger();
            // Deleting asks nothing: it can be undone.
            QVERIFY(services_->unsavedQuestions.isEmpty() && services_->infos.isEmpty());
        }
        const QStringList changed = allCells();
        const QString changedCounts = table_->countsText()->text();
        QVERIFY(changed != original);
        QVERIFY(table_->isWindowModified());

        // Ctrl+Z takes it back whole, and the table is as it was read.
        table_->view()->setFocus();
        // The keys go to the view, so this also checks that the shortcuts work while the table has
        // the focus. The comparison covers every cell, results included, so restoring only the
        // inputs would not pass.
        QTest::keyClick(table_->view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(allCells(), original);
        QCOMPARE(table_->countsText()->text(), counts);
        QVERIFY(!table_->isWindowModified());
        QVERIFY(!table_->undoAction()->isEnabled());

        // Ctrl+Y and Ctrl+Shift+Z do it again.
        QTest::keyClick(table_->view(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(allCells(), changed);
        QCOMPARE(table_->countsText()->text(), changedCounts);
        QVERIFY(table_->isWindowModified());
        // A second undo brings back the state in which Ctrl+Shift+Z has something to redo; the two
        // redo shortcuts are thus tried from the same starting point.
        table_->undoAction()->trigger();
        QTest::keyClick(table_->view(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(allCells(), changed);
    }

    // Saved, then undone: the table differs from the file again.
    void unsavedMarkFollowsTheSavedState() {
        QVERIFY(openTable(kExample));
        setCell(0, kMass, QStringLiteral("4"));
        // The second value is the index of the chosen file type; 0 is the first, CSV in UTF-8.
        // After the save the clean state is the one with the mass of 4, so undoing to the mass
        // first read sets the mark and redoing clears it. A mark tied to an empty undo history
        // would get both wrong.
        services_->saveChoice = WindowServices::SaveChoice{scratch(QStringLiteral("saved.csv")), 0};
        QVERIFY(table_->saveAs());
        QVERIFY(!table_->isWindowModified());
        table_->undoAction()->trigger();
        QVERIFY(table_->isWindowModified());
        table_->redoAction()->trigger();
        QVERIFY(!table_->isWindowModified());
    }

    void menuBarHoldsEveryAction() {
        QVERIFY(openTable(kExample));
        QStringList menus;
        for (const QAction* menu : table_->menuBar()->actions()) menus << menu->text();
        QCOMPARE(menus, QStringList({"&Файл", "&Правка", "&Вид"}));
        const QList<QAction*> top = table_->menuBar()->actions();
        QCOMPARE(titlesOf(top[0]->menu()->actions()),
                 QStringList({"Новая таблица", "Открыть…", "Сохранить", "Сохранить как…", "-",
                              "Отчеты PDF…", "Записки PDF…", "-", "Закрыть"}));
        QCOMPARE(titlesOf(top[1]->menu()->actions()),
                 QStringList({"Отменить", "Повторить", "-", "Добавить строку", "Удалить строки"}));
        QCOMPARE(titlesOf(top[2]->menu()->actions()),
                 QStringList({"Только строки с ошибками", "Запас прочности"}));
        QCOMPARE(table_->newTableAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(table_->openAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(table_->saveAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(table_->saveAsAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(table_->closeAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        QCOMPARE(table_->redoAction()->shortcuts(),
                 QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Y")),
                                      QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));

        // A right click in the table, on the scrolling part or the name column,
        // opens the row's actions; every menu takes the window's face, which
        // Windows would otherwise replace with its own.
        for (QTableView* view :
             {static_cast<QTableView*>(table_->view()), table_->view()->frozenView()}) {
            // The position is in viewport coordinates of the view in question, and the event needs
            // the global one too. It is sent straight to the viewport, as the window system would
            // do after a right click. The menu is hidden after each round so that the second view
            // has to open it anew.
            const QPoint local = view->visualRect(shown()->index(2, 0)).center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, local,
                                    view->viewport()->mapToGlobal(local));
            QApplication::sendEvent(view->viewport(), &click);
            QTRY_VERIFY(table_->rowMenu()->isVisible());
            table_->rowMenu()->hide();
        }
        QCOMPARE(titlesOf(table_->rowMenu()->actions()),
                 QStringList({"В окно расчета", "Добавить строку", "Удалить строки"}));
        for (const QMenu* menu :
             {top[0]->menu(), top[1]->menu(), top[2]->menu(), table_->rowMenu()}) {
            QCOMPARE(menu->font().family(), table_->font().family());
            QCOMPARE(menu->font().pixelSize(), table_->font().pixelSize());
        }

        // Ctrl+W closes the table from the keyboard.
        QTest::keyClick(table_->view(), Qt::Key_W, Qt::ControlModifier);
        // The table has no edits, so Ctrl+W closes it without a question. It is destroyed only
        // when the posted deletion is delivered, hence this step before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(table_.isNull());
    }

    // "Новая таблица": a table headed as the column rules accept, its first
    // row the main window's inputs, the defaults shown in a new row; then
    // "Добавить в таблицу" appends the box on screen to it.
    void newTableStartsFromTheMainWindow() {
        // These inputs differ from the values the window starts with, so the first row of the new
        // table can only match if it was taken from the window as it stands now.
        window_->lengthEdit()->setText(QStringLiteral("410"));
        window_->widthEdit()->setText(QStringLiteral("310"));
        window_->heightEdit()->setText(QStringLiteral("250"));
        window_->grossMassEdit()->setText(QStringLiteral("12,5"));
        window_->boardTypeGroup()->setItemIndex(1);
        window_->cutoutsBox()->setChecked(true);
        table_ = window_->newTable();
        QVERIFY(table_->isVisible());
        QCOMPARE(table_->windowTitle(), QStringLiteral("Таблица ящиков — новая таблица[*]"));
        // A new table exists nowhere on disk, so it counts as unsaved from the start, before any
        // edit. closingWithUnsavedEditsAsks relies on this too.
        QVERIFY(table_->isWindowModified());
        QCOMPARE(shown()->rowCount(), 1);
        QStringList first;
        for (int c = 0; c <= kError; ++c) first << cell(0, c);
        QCOMPARE(first,
                 QStringList({"", "410", "310", "250", "12,5", "8", "Пятислойный", "да", "нет",
                              "нет", "514,5", "42,2", "2,2", "0,7", "4", "П-31", ""}));

        table_->addRowAction()->trigger();
        QStringList added;
        for (int c = kName; c < kForce; ++c) added << cell(1, c);
        QCOMPARE(added, QStringList({"", "", "", "", "", "8", "Трехслойный", "нет", "нет", "нет"}));

        window_->grossMassEdit()->setText(QStringLiteral("7"));
        // The box joins the table already open: the rows go from 2 to 3 and the count of table
        // windows stays at 1. Adding is one undo step of that table, so the undo below takes away
        // only this box and leaves two rows for the file.
        window_->addToTableAction()->trigger();
        QCOMPARE(shown()->rowCount(), 3);
        QCOMPARE(cell(2, kMass), QStringLiteral("7"));
        QCOMPARE(window_->findChildren<TableWindow*>().size(), 1);
        table_->undoAction()->trigger();
        QCOMPARE(shown()->rowCount(), 2);

        // Saved, it is what tarvex-calc writes for the same table.
        const QString saved = scratch(QStringLiteral("новая.csv"));
        // A table that came from no file has nowhere to write back to, so save() has to ask for a
        // name, just as "Сохранить как…" does. The proposed name is a bare file name because there
        // is no source folder to put in front.
        services_->saveChoice = WindowServices::SaveChoice{saved, 0};
        QVERIFY(table_->save());
        QCOMPARE(services_->saveTypeRequests.first().initialName,
                 QStringLiteral("Таблица ящиков.csv"));
        QCOMPARE(table_->windowTitle(), QStringLiteral("Таблица ящиков — новая.csv[*]"));
        const QString input = scratch(QStringLiteral("input.csv"));
        // The hand-written equivalent of the table: the box from the main window, then the added
        // row with only its defaults. The added row has no dimensions and cannot be calculated,
        // yet both programs must write it out, so the comparison covers an error row as well. The
        // flags stand here as 1 and 0, though the window shows them as да and нет.
        WriteAll(input,
                 "\xEF\xBB\xBFНаименование;Длина, мм;Ширина, мм;Высота, мм;Масса брутто, кг;"
                 "Число ящиков в штабеле;Тип гофрокартона;Высеченные элементы;"
                 "Продукция воспринимает нагрузку;Влажность 75-80%\n"
                 ";410;310;250;12,5;8;Пятислойный;1;0;0\n"
                 ";;;;;8;Трехслойный;0;0;0\n");
        QCOMPARE(ReadAll(saved), RunCalc({input}));
    }

    void addToTableWithoutATableOpensOne() {
        // With no table open the action has to create one holding just the box on screen. The
        // start values, 3 kg stacked 8 high, give the force of 617,4.
        window_->addToTableAction()->trigger();
        table_ = window_->findChild<TableWindow*>();
        QVERIFY(table_);
        QCOMPARE(shown()->rowCount(), 1);
        QCOMPARE(cell(0, kForce), QStringLiteral("617,4"));
    }

    // The board's 0/1 shows by its name and a flag's as да/нет; the file
    // keeps what it held, and what the user types is stored as the rules read it.
    void boardAndFlagsShowInWords() {
        const QString source = scratch(QStringLiteral("boxes.csv"));
        QVERIFY(QFile::copy(kExample, source));
        QVERIFY(openTable(source));
        const int kBoard = 6, kCutouts = 7, kHumid = 9;
        QCOMPARE(cell(0, kBoard), QStringLiteral("Трехслойный"));
        QCOMPARE(cell(5, kBoard), QStringLiteral("Пятислойный"));
        QCOMPARE(cell(4, kCutouts), QStringLiteral("да"));
        QCOMPARE(cell(0, kCutouts), QStringLiteral("нет"));
        // Typing what is shown changes nothing.
        QVERIFY(!shown()->setData(shown()->index(0, kBoard), QStringLiteral("Трехслойный")));
        setCell(0, kHumid, QStringLiteral("Да"));
        QCOMPARE(cell(0, kHumid), QStringLiteral("да"));
        QCOMPARE(cell(0, kError), QString());
        QVERIFY(table_->save());
        // In the first pattern only the humidity changed: the typed "Да" is stored as 1, while the
        // board and the other flags keep their 0. The second is a row nobody touched, whose
        // 1;0;1;0 must not turn into words. Each pattern ends with a semicolon because the results
        // follow the inputs in the saved file.
        const QByteArray saved = ReadAll(source);
        QVERIFY(saved.contains(";300;200;100;3;8;0;0;0;1;"));
        QVERIFY(saved.contains("Консервы в банках;380;250;180;18,5;8;1;0;1;0;"));
    }

    void nameColumnStaysWhenScrolledRight() {
        QVERIFY(openTable(kExample));
        // A narrow window with all the columns on is sure to need scrolling. The check that the
        // scroll bar moved above zero keeps the test from passing on a table that never scrolled.
        table_->resize(500, 400);
        table_->setMarginsShown(true);
        QTableView* frozen = table_->view()->frozenView();
        table_->view()->horizontalScrollBar()->setValue(
            table_->view()->horizontalScrollBar()->maximum());
        QVERIFY(table_->view()->horizontalScrollBar()->value() > 0);
        QVERIFY(frozen->isVisible());
        QCOMPARE(frozen->columnWidth(kName), table_->view()->columnWidth(kName));
        // The frozen view must start right after the row header and the frame. A shift of even a
        // few pixels would show a strip of the scrolled columns beside the names.
        QCOMPARE(frozen->geometry().left(),
                 table_->view()->verticalHeader()->width() + table_->view()->frameWidth());
        for (int c = kName + 1; c < shown()->columnCount(); ++c) QVERIFY(frozen->isColumnHidden(c));
        // The error column fits its text, with the whole text as a tip.
        QVERIFY(table_->view()->columnWidth(kError) >=
                table_->view()->fontMetrics().horizontalAdvance(cell(10, kError)));
        QCOMPARE(shown()->index(10, kError).data(Qt::ToolTipRole).toString(), cell(10, kError));
    }

    void rowsAreAddedAndDeleted() {
        QVERIFY(openTable(kExample));
        // The margins, worked out before the rows move, must move with them.
        table_->setMarginsShown(true);
        // The margins of each row are collected under the box's name, so they can be compared
        // after rows have changed places. This needs names that differ within the table, since a
        // second row of the same name would replace the first in the map.
        const auto marginsByName = [this] {
            QMap<QString, QString> margins;
            for (int row = 0; row < shown()->rowCount(); ++row) {
                QStringList texts;
                for (int c = kError + 1; c < shown()->columnCount(); ++c) texts << cell(row, c);
                margins[cell(row, kName)] = texts.join(u'|');
            }
            return margins;
        };
        QMap<QString, QString> before = marginsByName();
        // Seven empty margin cells joined by bars make six bars. The added row has no name, so it
        // is found under the empty key.
        before[QString()] = QStringLiteral("||||||");  // the new row's
        // Only the rows still present are compared, so deleted ones are not missed. A name that
        // was not there before gives an empty string, which never equals seven texts joined by
        // bars, so a stray row fails too.
        const auto marginsFollowTheirRows = [&] {
            for (const auto& [name, margins] : marginsByName().asKeyValueRange()) {
                QCOMPARE(margins, before.value(name));
            }
        };
        // The new row goes in below the current one: with row 1 current it becomes row 2, is made
        // current itself, and the old row 2 moves to 3. Its empty dimensions are an error, so the
        // counts go from 15 and 7 to 16 and 8.
        selectRow(1);
        table_->addRowAction()->trigger();
        QCOMPARE(shown()->rowCount(), 16);
        QCOMPARE(table_->view()->currentIndex().row(), 2);
        QCOMPARE(cell(2, kName), QString());
        QCOMPARE(cell(2, kError), QStringLiteral("'' — не число"));
        QCOMPARE(cell(3, kName), QStringLiteral("Бытовая техника"));
        QCOMPARE(table_->countsText()->text(), QStringLiteral("Строк: 16, с ошибками: 8"));
        QVERIFY(table_->isWindowModified());

        // Rows 0 and 2-3 selected: three rows go, the others close up.
        QItemSelectionModel* selection = table_->view()->selectionModel();
        // The selection covers row 0, the new row 2 and row 3, so 16 rows become 13. Only the new
        // one among them was in error, which brings that count from 8 back to 7. The row header is
        // renumbered, so the second row left is number 2.
        selection->select(shown()->index(0, kLength), QItemSelectionModel::Select);
        selection->select(QItemSelection(shown()->index(2, kName), shown()->index(3, kWidth)),
                          QItemSelectionModel::Select);
        table_->deleteRowsAction()->trigger();
        QCOMPARE(shown()->rowCount(), 13);
        QCOMPARE(cell(0, kName), QStringLiteral("Обувная коробка"));
        QCOMPARE(cell(1, kName), QStringLiteral("Овощной ящик, влажный склад"));
        QCOMPARE(shown()->headerData(1, Qt::Vertical).toInt(), 2);
        QCOMPARE(table_->countsText()->text(), QStringLiteral("Строк: 13, с ошибками: 7"));
        marginsFollowTheirRows();
        // The undo puts three rows back in two separate places, and their margins have to return
        // to the same rows.
        table_->undoAction()->trigger();
        QCOMPARE(shown()->rowCount(), 16);
        marginsFollowTheirRows();
    }

    void errorsOnlyAndSorting() {
        QVERIFY(openTable(kExample));
        table_->errorsOnlyAction()->trigger();
        QCOMPARE(shown()->rowCount(), 7);
        for (int row = 0; row < 7; ++row) QVERIFY(!cell(row, kError).isEmpty());
        table_->errorsOnlyAction()->trigger();
        QCOMPARE(shown()->rowCount(), 15);

        // Numbers by value, then texts, then empty cells.
        table_->view()->sortByColumn(kForce, Qt::AscendingOrder);
        QStringList forces;
        for (int row = 0; row < 15; ++row) forces << cell(row, kForce);
        QCOMPARE(forces,
                 QStringList({"152,9", "617,4", "617,4", "617,4", "2187,4", "2646", "3175,2",
                              "4851", "5292", "не проводится", "", "", "", "", ""}));
        // The row header keeps each row's place in the file.
        QCOMPARE(shown()->headerData(0, Qt::Vertical).toInt(), 5);

        // Texts by their characters, then empty cells; an edited row moves to
        // its new place.
        const auto column = [this](int c) {
            QStringList texts;
            for (int row = 0; row < shown()->rowCount(); ++row) texts << cell(row, c);
            return texts;
        };
        // An independent reference order to compare the view with. When exactly one of two texts
        // is empty, the other goes first, and the rest compare by their UTF-8 bytes, which is the
        // order of the code points. No locale is involved, so the expected order is the same on
        // every machine.
        const auto byBytes = [](QStringList texts) {
            std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
                if (a.isEmpty() != b.isEmpty()) return b.isEmpty();
                return a.toUtf8() < b.toUtf8();
            });
            return texts;
        };
        table_->view()->sortByColumn(kGrade, Qt::AscendingOrder);
        QCOMPARE(column(kGrade), byBytes(column(kGrade)));
        table_->view()->sortByColumn(kName, Qt::AscendingOrder);
        QCOMPARE(column(kName), byBytes(column(kName)));
        // The column is sorted while the cell is edited, so the row leaves position 0 as soon as
        // the name changes. "Я" is the last capital letter of the Russian alphabet, which puts the
        // row at the very end, at index 14.
        setCell(0, kName, QStringLiteral("Яблоки"));
        QCOMPARE(cell(14, kName), QStringLiteral("Яблоки"));
        QCOMPARE(column(kName), byBytes(column(kName)));
    }

    void toCalculationFillsTheMainWindow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QStringList>("inputs");  // length, width, height, mass, stack
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("checks");  // cut-outs, product load, humidity: 0 or 1 each
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("error");
        QTest::newRow("start values, double-click")
            << 0 << true << QStringList({"300", "200", "100", "3", "8"}) << 0 << "000"
            << QStringList({"617,4", "50,6", "2,2", "1,1", "8", "Т-24"}) << "";
        QTest::newRow("five-layer")
            << 2 << false << QStringList({"400", "300", "250", "15", "12"}) << 1 << "000"
            << QStringList({"4851", "397,8", "8,9", "0,9", "6", "П-34"}) << "";
        QTest::newRow("product bears the load")
            << 5 << false << QStringList({"380", "250", "180", "18,5", "8"}) << 1 << "010"
            << QStringList({"не проводится", "не проводится", "не требуется", "1,1", "8", "П-32"})
            << "";
        QTest::newRow("humid storage")
            << 3 << false << QStringList({"400", "300", "200", "8", "6"}) << 0 << "001"
            << QStringList({"2187,4", "179,4", "4,5", "0,7", "4", "Т-24"}) << "";
        QTest::newRow("a number error shows in the main window")
            << 8 << false << QStringList({"312.5", "200", "100", "3", "8"}) << 0 << "000"
            << QStringList({"#", "#", "#", "#", "#", "#"})
            << "'312.5' is not a valid floating point value.";
        QTest::newRow("a number error by double-click shows in the main window")
            << 8 << true << QStringList({"312.5", "200", "100", "3", "8"}) << 0 << "000"
            << QStringList({"#", "#", "#", "#", "#", "#"})
            << "'312.5' is not a valid floating point value.";
        // The stack number 150 cannot be given to the main window, so nothing is transferred. The
        // inputs expected here are the "1" the test put in beforehand and the untouched stack of
        // 8, and the value labels keep their "#" marks. The bad length two cases above does go
        // across, and there the main window reports it in its own words.
        QTest::newRow("a stack error stays in the table")
            << 12 << true << QStringList({"1", "1", "1", "1", "8"}) << 0 << "000"
            << QStringList({"#", "#", "#", "#", "#", "#"})
            << "число ящиков в штабеле — целое от 0 до 100, а не '150'";
    }

    void toCalculationFillsTheMainWindow() {
        QFETCH(int, row);
        QFETCH(bool, doubleClick);
        QFETCH(QStringList, inputs);
        QFETCH(int, board);
        QFETCH(QString, checks);
        QFETCH(QStringList, values);
        QFETCH(QString, error);
        QVERIFY(openTable(kExample));
        // The example's row 0 holds the same values the window starts with. Overwriting the fields
        // first makes sure that a transfer which did nothing cannot pass for a good one.
        for (QLineEdit* edit : {window_->lengthEdit(), window_->widthEdit(), window_->heightEdit(),
                                window_->grossMassEdit()}) {
            edit->setText(QStringLiteral("1"));
        }
        // The "#" marks show whether a calculation wrote new values: a case that ends in an error
        // expects all six to be still there. The records are cleared next, so that only what the
        // transfer itself reports is compared.
        markValueLabels();
        services_->clearRecords();

        if (doubleClick) {
            const QRect cellRect = table_->view()->visualRect(shown()->index(row, kWidth));
            // A double-click is a click and then its second press.
            QTest::mouseClick(table_->view()->viewport(), Qt::LeftButton, {}, cellRect.center());
            QTest::mouseDClick(table_->view()->viewport(), Qt::LeftButton, {}, cellRect.center());
        } else {
            selectRow(row);
            table_->toCalculationAction()->trigger();
        }

        QCOMPARE(QStringList({window_->lengthEdit()->text(), window_->widthEdit()->text(),
                              window_->heightEdit()->text(), window_->grossMassEdit()->text(),
                              window_->stackEdit()->text()}),
                 inputs);
        QCOMPARE(window_->boardTypeGroup()->itemIndex(), board);
        // Each check box adds a 0 or a 1, so "010" means that only the product-load box is ticked.
        // That box also switches the humidity box off, which the next comparison checks for every
        // case.
        QCOMPARE(QString::number(window_->cutoutsBox()->isChecked()) +
                     QString::number(window_->productLoadBox()->isChecked()) +
                     QString::number(window_->humidityBox()->isChecked()),
                 checks);
        QCOMPARE(window_->humidityBox()->isEnabled(), !window_->productLoadBox()->isChecked());
        QCOMPARE(valueTexts(), values);
        QCOMPARE(services_->errors, error.isEmpty() ? QStringList() : QStringList{error});
    }

    // Every action on a row that does not calculate ends in an error box at
    // most: no exception crosses a signal or the event loop.
    void everyActionOnAnErrorRowIsSafe() {
        // A copy: "Сохранить" writes back to the file the table came from.
        const QString source = scratch(QStringLiteral("boxes.csv"));
        // The list of actions below includes the plain save, which overwrites the source without
        // asking.
        QVERIFY(QFile::copy(kExample, source));
        QVERIFY(openTable(source));
        const int errorRow = 8;  // "Точка вместо запятой"
        const auto onErrorRow = [&] { selectRow(errorRow); };
        services_->clearRecords();

        onErrorRow();
        // The row header has a double-click path of its own to the main window. Emitting its
        // signal directly tests that path without having to find the header section on screen.
        table_->view()->verticalHeader()->sectionDoubleClicked(errorRow);
        QCOMPARE(services_->errors,
                 QStringList{QStringLiteral("'312.5' is not a valid floating point value.")});
        for (QAction* action :
             {table_->toCalculationAction(), table_->errorsOnlyAction(), table_->marginsAction(),
              table_->saveAsAction(), table_->reportsAction(), table_->notesAction(),
              table_->addRowAction(), table_->deleteRowsAction(), table_->undoAction(),
              table_->redoAction(), table_->saveAction(), table_->openAction(),
              table_->newTableAction()}) {
            // The row is selected again before every action, because the actions before it may
            // have filtered, added or removed rows and moved the current one.
            onErrorRow();
            action->trigger();
        }
        QVERIFY(table_ != nullptr);
        QVERIFY(window_->isVisible());
    }

    void saveCsvIsWhatTarvexCalcWrites_data() {
        QTest::addColumn<bool>("windows1251");
        QTest::addColumn<bool>("margins");
        QTest::addColumn<bool>("edited");
        QTest::newRow("UTF-8") << false << false << false;
        QTest::newRow("UTF-8 with margins") << false << true << false;
        QTest::newRow("Windows-1251 after an edit") << true << false << true;
    }

    void saveCsvIsWhatTarvexCalcWrites() {
        QFETCH(bool, windows1251);
        QFETCH(bool, margins);
        QFETCH(bool, edited);
        QVERIFY(openTable(kExample));
        // The edit is made twice, once in the window and once in the raw bytes of the input, so
        // that both programs start from the same table.
        QByteArray input = ReadAll(kExample);
        if (edited) {
            setCell(8, kLength, QStringLiteral("312,5"));
            input.replace("312.5", "312,5");
        }
        table_->setMarginsShown(margins);

        // The same table as tarvex-calc's input, in the encoding saved.
        const std::string utf8 = input.toStdString();
        tarvex::table::OutputEncoder encoder(windows1251 ? tarvex::table::Encoding::Windows1251
                                                         : tarvex::table::Encoding::Utf8);
        // The encoder returns a view, not a string of its own, so `utf8` and `encoder` are kept as
        // named variables until the bytes have been copied. Windows-1251 has no byte order mark,
        // hence the mark only in front of the UTF-8 input.
        const std::string_view encoded = encoder.Encode(utf8);
        const QString reference = scratch(QStringLiteral("input.csv"));
        WriteAll(reference, (windows1251 ? QByteArray() : QByteArray("\xEF\xBB\xBF")) +
                                QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())));
        QStringList arguments{reference};
        // The window shows the margins and the McKee estimate under one switch, while tarvex-calc
        // has an option for each; both are needed to get the same columns.
        if (margins) arguments = QStringList{"--margins", "--mckee"} + arguments;
        const QByteArray expected = RunCalc(arguments);
        // A run that failed gives nothing or one short line of text. Demanding more than 1000
        // bytes rules that out before the expected output is used as the reference.
        QVERIFY(expected.size() > 1000);

        const QString saved = scratch(QStringLiteral("результат.csv"));
        services_->saveChoice = WindowServices::SaveChoice{saved, windows1251 ? 1 : 0};
        table_->saveAsAction()->trigger();
        QVERIFY2(services_->errors.isEmpty(), qPrintable(services_->errors.join('\n')));
        QCOMPARE(services_->saveTypeRequests.size(), 1);
        const FakeWindowServices::SaveTypeRequest& request = services_->saveTypeRequests.first();
        QCOMPARE(request.filters, QStringList({"CSV, UTF-8 (*.csv)", "CSV, Windows-1251 (*.csv)",
                                               "Книга Excel (*.xlsx)"}));
        // The proposed name keeps the source's folder and adds "_расчет", so accepting the
        // suggestion does not overwrite the input.
        QCOMPARE(request.initialName,
                 QFileInfo(kExample).dir().filePath(QStringLiteral("boxes_расчет.csv")));
        QCOMPARE(ReadAll(saved), expected);
        QVERIFY(!table_->isWindowModified());
    }

    // "Сохранить как…" proposes the source's own format; "Сохранить" writes
    // back a CSV, but asks rather than overwrite a workbook from elsewhere.
    void saveProposesTheSourcesFormat_data() {
        QTest::addColumn<QString>("source");  // a file under tests/, or "1251"
        QTest::addColumn<int>("type");        // the type offered first
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("saveAsks");
        QTest::newRow("csv in utf-8") << "examples/boxes.csv" << 0 << "в_деле_расчет.csv" << false;
        QTest::newRow("csv in windows-1251") << "1251" << 1 << "в_деле_расчет.csv" << false;
        QTest::newRow("workbook") << "tests/table/data/libreoffice.xlsx" << 2
                                  << "в_деле_расчет.xlsx" << true;
    }

    // One test covers both ways of saving. The first dialog is cancelled and only its suggestion
    // is checked. The plain save then has to leave the number of requests at 1 for a CSV, which it
    // writes back silently, or raise it to 2 for a workbook, where the cancelled dialog must leave
    // the file byte for byte as it was.
    void saveProposesTheSourcesFormat() {
        QFETCH(QString, source);
        QFETCH(int, type);
        QFETCH(QString, proposed);
        QFETCH(bool, saveAsks);
        const QString path =
            scratch(source.endsWith(QStringLiteral(".xlsx")) ? QStringLiteral("в_деле.xlsx")
                                                             : QStringLiteral("в_деле.csv"));
        if (source == QStringLiteral("1251")) {
            // "Ящик" in Windows-1251.
            WriteAll(path, QByteArray("name;length;width;height;mass\n\xDF\xF9\xE8\xEA;1;1;1;1\n"));
        } else {
            QVERIFY(QFile::copy(QStringLiteral(TARVEX_SOURCE_DIR "/") + source, path));
        }
        const QByteArray before = ReadAll(path);
        QVERIFY(openTable(path));
        services_->saveChoice = std::nullopt;  // each dialog is cancelled
        table_->saveAsAction()->trigger();
        QCOMPARE(services_->saveTypeRequests.size(), 1);
        QCOMPARE(services_->saveTypeRequests.first().initialFilter, type);
        QCOMPARE(services_->saveTypeRequests.first().initialName,
                 QFileInfo(path).dir().filePath(proposed));

        table_->saveAction()->trigger();
        QCOMPARE(services_->saveTypeRequests.size(), saveAsks ? 2 : 1);
        if (saveAsks) QCOMPARE(ReadAll(path), before);  // nothing written
    }

    void workbookSavedOpensAgain() {
        QVERIFY(openTable(kExample));
        table_->setMarginsShown(true);
        // The name decides: ".xlsx" is a workbook whatever type was picked.
        const QString book = scratch(QStringLiteral("ящики.xlsx"));
        services_->saveChoice = WindowServices::SaveChoice{book, 0};
        table_->saveAsAction()->trigger();
        QVERIFY2(services_->errors.isEmpty(), qPrintable(services_->errors.join('\n')));
        // An .xlsx file is a ZIP archive, and those begin with "PK". A CSV written under that name
        // would fail here, before the attempt to open it.
        QVERIFY(ReadAll(book).startsWith("PK"));

        // Read back, it holds the same rows, and the results once: the saved
        // result and margin columns are the window's own again.
        QVERIFY(openTable(book));
        QCOMPARE(table_->windowTitle(),
                 QStringLiteral("Таблица ящиков — ящики.xlsx, лист «Лист1»[*]"));
        QCOMPARE(shown()->rowCount(), 15);
        // If the saved results were read back as inputs, they would appear a second time and the
        // count would exceed 24. Column 9 is checked next as the last of the true inputs.
        QCOMPARE(shown()->columnCount(), 10 + 7 + 5 + 2);  // inputs, results, margins, estimate
        QCOMPARE(shown()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("humid"));
        QCOMPARE(cell(0, kName), QStringLiteral("Стартовые значения окна"));
        QCOMPARE(cell(0, kForce), QStringLiteral("617,4"));
        QCOMPARE(cell(6, kLength), QStringLiteral("310,5"));
        QCOMPARE(cell(8, kError),
                 QStringLiteral("'312.5' — не число: десятичный разделитель — запятая"));
    }

    void reportsAreTheOnesOfReportDir() {
        QVERIFY(openTable(kExample));
        const QString folder = scratch(QStringLiteral("отчеты"));
        services_->folder = folder;
        table_->reportsAction()->trigger();
        QVERIFY2(services_->errors.isEmpty(), qPrintable(services_->errors.join('\n')));
        QCOMPARE(services_->folderRequests, QStringList{QStringLiteral("Папка для отчетов PDF")});
        QCOMPARE(services_->infos,
                 QStringList{QStringLiteral("Отчеты PDF сохранены в папку\n%1\n\nОтчетов: 8.\n"
                                            "Строки с ошибками (7) пропущены.")
                                 .arg(QDir::toNativeSeparators(folder))});
        // Of 15 rows 7 have errors, which leaves 8 reports, and the clock is read once for each.
        // Reading it for skipped rows or only once for the whole run would give another number.
        QCOMPARE(services_->nowCalls, 8);  // each page dated as it is drawn

        const QString cliFolder = scratch(QStringLiteral("cli"));
        // Only the files it leaves in the folder matter, so the output is dropped. The two sets
        // are compared by name and not by content: the window's reports carry the fake's date and
        // those of tarvex-calc the real one.
        RunCalc({QStringLiteral("--report-dir=") + cliFolder, kExample});
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 8);
        QCOMPARE(names, QDir(cliFolder).entryList(QDir::Files, QDir::Name));
        for (const QString& name : names) {
            QVERIFY2(ReadAll(QDir(folder).filePath(name)).startsWith("%PDF-1.4"), qPrintable(name));
        }
        // The box's name is the document's title.
        QByteArray title = "/Title <FEFF";
        // The title is stored as hexadecimal UTF-16 after the mark FEFF. Each code unit needs
        // exactly four upper-case digits: "К", U+041A, first comes out as "41a" and has to become
        // "041A". The ">" added in the search below ends the string, so a longer title that only
        // begins with this name does not match.
        for (const char16_t unit : QStringLiteral("Книги").toStdU16String()) {
            title += QByteArray::number(unit, 16).toUpper().rightJustified(4, '0');
        }
        QVERIFY(ReadAll(QDir(folder).filePath(QStringLiteral("Книги.pdf"))).contains(title + '>'));
    }

    void notesAreTheOnesOfNoteDir() {
        QVERIFY(openTable(kExample));
        const QString folder = scratch(QStringLiteral("записки"));
        services_->folder = folder;
        table_->notesAction()->trigger();
        QVERIFY2(services_->errors.isEmpty(), qPrintable(services_->errors.join('\n')));
        QCOMPARE(services_->folderRequests,
                 QStringList{QStringLiteral("Папка для расчетных записок PDF")});
        QCOMPARE(services_->infos,
                 QStringList{QStringLiteral("Расчетные записки PDF сохранены в папку\n%1\n\n"
                                            "Записок: 8.\nСтроки с ошибками (7) пропущены.")
                                 .arg(QDir::toNativeSeparators(folder))});

        const QString cliFolder = scratch(QStringLiteral("cli"));
        // --mckee is needed here because the window's notes include the estimate by themselves,
        // and the texts are compared in full further down.
        RunCalc({QStringLiteral("--note-dir=") + cliFolder, QStringLiteral("--mckee"), kExample});
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 8);
        QCOMPARE(names, QDir(cliFolder).entryList(QDir::Files, QDir::Name));
        QVERIFY(names.contains(QStringLiteral("Стартовые_значения_окна.note.pdf")));

        // The check stands after the comparisons of file names, so those still run on a machine
        // without the tool and only the reading of the text is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext is not installed");
        }
        const QString name = QStringLiteral("Стартовые_значения_окна.note.pdf");
        const QString text = UndatedText(QDir(folder).filePath(name));
        // The first line works out as 9,8 · 3 · 3 · 7 = 617,4, the force the table shows for this
        // box. In the second, √4000 is about 63,25, and 5,87 · 4,6 · 63,25 comes to about 1708,
        // the estimate shown among the margins.
        QVERIFY(text.contains(QStringLiteral("P = 9,8 · 3 · 1 · 3 · (8 − 1) = 617,4 Н")));
        QVERIFY(text.contains(QStringLiteral("BCT (Т-24) = 5,87 · 4,6 · √(4 · 1000) ≈ 1708 Н")));
        // The window's note says which box of which table it is; the rest is
        // what --note-dir --mckee writes.
        const QString which = QStringLiteral(
            "Ящик: Стартовые значения окна\nИсточник: таблица boxes.csv, строка 1\n");
        QVERIFY2(text.contains(which), qPrintable(text.left(400)));
        QCOMPARE(QString(text).remove(which), UndatedText(QDir(cliFolder).filePath(name)));
    }

    void rowFilesWithoutGoodRowsWriteNothing_data() {
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QString>("message");
        QTest::newRow("reports") << false
                                 << QStringLiteral(
                                        "В таблице нет строк без ошибок: отчеты не сохранены.");
        QTest::newRow("notes") << true
                               << QStringLiteral(
                                      "В таблице нет строк без ошибок: записки не сохранены.");
    }

    void rowFilesWithoutGoodRowsWriteNothing() {
        QFETCH(bool, notes);
        QFETCH(QString, message);
        const QString table = scratch(QStringLiteral("bad.csv"));
        WriteAll(table, "name;length;width;height;mass\nx;abc;200;150;3\n");
        QVERIFY(openTable(table));
        const QString folder = scratch(QStringLiteral("out"));
        // A folder is offered although there is nothing to write. It must not even be created, and
        // the outcome is a plain message, not an error.
        services_->folder = folder;
        (notes ? table_->notesAction() : table_->reportsAction())->trigger();
        QCOMPARE(services_->infos, QStringList{message});
        QVERIFY(services_->errors.isEmpty());
        QVERIFY(!QFileInfo::exists(folder));
    }

    void rowFilesCancelledSayHowManyWereWritten_data() {
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QString>("message");
        QTest::newRow("reports") << false
                                 << QStringLiteral(
                                        "Сохранение отчетов прервано. В папку\n%1\n"
                                        "сохранено отчетов: %2 из 400.");
        QTest::newRow("notes") << true
                               << QStringLiteral(
                                      "Сохранение записок прервано. В папку\n%1\n"
                                      "сохранено записок: %2 из 400.");
    }

    // "Отмена" in the progress dialog stops the run; what was written stays,
    // and the message counts exactly that.
    void rowFilesCancelledSayHowManyWereWritten() {
        QFETCH(bool, notes);
        QFETCH(QString, message);
        QByteArray rows = "name;length;width;height;mass\n";
        // All 400 boxes are the same and share one name, so the files must get different names for
        // the count at the end to come out right. The number is large so that the run lasts long
        // enough to be cancelled halfway.
        for (int row = 0; row < 400; ++row) rows += "box;300;200;100;3\n";
        const QString table = scratch(QStringLiteral("long.csv"));
        WriteAll(table, rows);
        QVERIFY(openTable(table));
        const QString folder = scratch(QStringLiteral("out"));
        services_->folder = folder;
        // The dialog shows itself after a moment; then it is cancelled.
        QTimer poll;
        // The action returns only when the run is over, so the cancelling has to come from a timer
        // fired by the events handled during the run. The dialog is looked up on each tick, since
        // it does not exist yet when the timer starts, and it is cancelled only once the user
        // could see it.
        connect(&poll, &QTimer::timeout, table_.data(), [this] {
            auto* progress = table_->findChild<QProgressDialog*>();
            if (progress != nullptr && progress->isVisible()) progress->cancel();
        });
        poll.start(20);
        (notes ? table_->notesAction() : table_->reportsAction())->trigger();
        poll.stop();

        const QStringList written = QDir(folder).entryList(QDir::Files);
        // Together the two bounds show that the cancel came in the middle: some files had been
        // written, but not all. How many depends on the speed of the machine, so the message is
        // checked against the files found in the folder.
        QVERIFY(!written.isEmpty());
        QVERIFY(written.size() < 400);
        QCOMPARE(services_->infos,
                 QStringList{message.arg(QDir::toNativeSeparators(folder)).arg(written.size())});
    }

    void rowFilesGoOnPastARowThatFails_data() {
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QString>("blocked");  // a folder in the place of row 1's file
        QTest::addColumn<QString>("written");
        QTest::newRow("reports") << false << "Стартовые_значения_окна.pdf"
                                 << "Отчеты PDF сохранены в папку\n%1\n\nОтчетов: 7.";
        QTest::newRow("notes") << true << "Стартовые_значения_окна.note.pdf"
                               << "Расчетные записки PDF сохранены в папку\n%1\n\nЗаписок: 7.";
    }

    // A row whose file cannot be written is told at the end; the rows after
    // it are written all the same, as tarvex-calc does.
    void rowFilesGoOnPastARowThatFails() {
        QFETCH(bool, notes);
        QFETCH(QString, blocked);
        QFETCH(QString, written);
        QVERIFY(openTable(kExample));
        const QString folder = scratch(QStringLiteral("out"));
        // This creates a folder with the name the first row's file should get. The "inside" folder
        // keeps it from being empty, so it cannot simply be removed or replaced to make room for
        // the file.
        QVERIFY(QDir().mkpath(QDir(folder).filePath(blocked) + QStringLiteral("/inside")));
        services_->folder = folder;
        (notes ? table_->notesAction() : table_->reportsAction())->trigger();
        // Once any row has failed, the whole summary goes into a single error box in place of the
        // usual message, the good news included.
        QVERIFY(services_->infos.isEmpty());
        QCOMPARE(services_->errors.size(), 1);
        const QString message = services_->errors.first();
        const QString expected = written.arg(QDir::toNativeSeparators(folder)) +
                                 QStringLiteral(
                                     "\nСтроки с ошибками (7) пропущены.\n"
                                     "Не удалось сохранить (1):\nстрока 1: ");
        // The reason at the end comes from the system and differs between machines, so only the
        // text before it is compared. The equal number of line breaks then shows that exactly one
        // failed row is listed. Of the 8 good rows 7 got their files; the blocking folder does not
        // count as a file.
        QVERIFY2(message.startsWith(expected), qPrintable(message));
        QCOMPARE(message.count(u'\n'), expected.count(u'\n'));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 7);
    }

    void reportsFolderCancelledWritesNothing() {
        QVERIFY(openTable(kExample));
        services_->folder = std::nullopt;
        table_->reportsAction()->trigger();
        QVERIFY(services_->infos.isEmpty());
        QVERIFY(services_->errors.isEmpty());
        // The clock is read as each page is drawn, so a count of zero shows that no report was
        // even begun.
        QCOMPARE(services_->nowCalls, 0);
    }

    void closingWithUnsavedEditsAsks_data() {
        using Choice = WindowServices::UnsavedChoice;
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("newTable");    // else a copy of the example
        QTest::addColumn<bool>("savePicked");  // the save dialog gets a name
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel") << int(Choice::Cancel) << false << false << false;
        QTest::newRow("discard") << int(Choice::Discard) << false << false << true;
        QTest::newRow("save to the file it came from")
            << int(Choice::Save) << false << false << true;
        QTest::newRow("new table, save") << int(Choice::Save) << true << true << true;
        QTest::newRow("new table, save dialog cancelled")
            << int(Choice::Save) << true << false << false;
    }

    void closingWithUnsavedEditsAsks() {
        QFETCH(int, choice);
        QFETCH(bool, newTable);
        QFETCH(bool, savePicked);
        QFETCH(bool, closes);
        const QString source = scratch(QStringLiteral("boxes.csv"));
        QVERIFY(QFile::copy(kExample, source));
        if (newTable) {
            table_ = window_->newTable();
        } else {
            QVERIFY(openTable(source));
            // A table read from a file needs an edit before there is anything to ask about. A new
            // table is unsaved as it stands, so the other branch makes none.
            setCell(0, kName, QStringLiteral("Новое имя"));
        }
        services_->unsavedChoice = static_cast<WindowServices::UnsavedChoice>(choice);
        const QString saved = scratch(QStringLiteral("saved.csv"));
        if (savePicked) services_->saveChoice = WindowServices::SaveChoice{saved, 0};

        // Closing the main window closes its tables first.
        QCOMPARE(window_->close(), closes);
        QCOMPARE(
            services_->unsavedQuestions,
            QStringList{QStringLiteral("В таблице «%1» есть несохраненные изменения. Сохранить их?")
                            .arg(newTable ? "новая таблица" : "boxes.csv")});
        QCOMPARE(window_->isVisible(), !closes);
        QCOMPARE(QFileInfo::exists(saved), savePicked);
        // "Сохранить" writes a CSV back where it came from, asking nothing.
        QCOMPARE(services_->saveTypeRequests.size(), newTable ? 1 : 0);
        QCOMPARE(ReadAll(source).contains("Новое имя"),
                 !newTable && choice == int(WindowServices::UnsavedChoice::Save));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(table_.isNull(), closes);
    }

    // "Отмена" in the second table's question keeps the first one open too,
    // and its edits asked about again the next time.
    void cancelInOneTableClosesNoOther() {
        TableWindow* first = openTable(kExample);
        QVERIFY(first);
        setCell(0, kName, QStringLiteral("Первая"));
        // The next openTable() points `table_` at the second window, so the first needs a guarded
        // pointer of its own. A plain pointer could not show whether the window was destroyed.
        const QPointer<TableWindow> firstHeld(first);
        QVERIFY(openTable(kExample));
        setCell(0, kName, QStringLiteral("Вторая"));
        QVERIFY(firstHeld->pos() != table_->pos());  // the second one stands aside

        int asked = 0;
        // The answers go by the order of the questions, not by table: the first asked is discarded
        // and the second cancelled. Both windows surviving therefore means that every question is
        // put before any table closes.
        services_->unsavedChoiceFor = [&asked](const QString&) {
            return ++asked == 1 ? WindowServices::UnsavedChoice::Discard
                                : WindowServices::UnsavedChoice::Cancel;
        };
        QVERIFY(!window_->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!firstHeld.isNull());
        QVERIFY(!table_.isNull());
        QVERIFY(firstHeld->isVisible());
        QCOMPARE(asked, 2);

        services_->unsavedChoiceFor = nullptr;
        services_->unsavedChoice = WindowServices::UnsavedChoice::Cancel;
        // The earlier "discard" must not have cleared the first table's unsaved mark, so closing
        // it asks again. With the function reset, the fixed answer is used: `asked` stays at 2
        // while the recorded questions go from 2 to 3.
        QVERIFY(!firstHeld->close());
        QCOMPARE(asked, 2);
        QCOMPARE(services_->unsavedQuestions.size(), 3);
    }

    void closingUnchangedAsksNothing() {
        QVERIFY(openTable(kExample));
        QVERIFY(table_->close());
        QVERIFY(services_->unsavedQuestions.isEmpty());
    }

    // Windows starts every thread with the x87 unit at 53 bits; the table is
    // read and calculated on a pool thread, where the engine needs its 64.
    void tableIsCalculatedWhateverPrecisionItsThreadHad() {
        // The control word belongs to each thread, so it has to be set on the pool threads and not
        // here. The load follows at once, because a pool thread left idle for long may end and be
        // replaced by one with a fresh control word.
        SetPoolPrecision(0x0200);
        const bool opened = openTable(kExample) != nullptr;
        // Full precision is put back before the result is checked. A QVERIFY that failed earlier
        // would leave the test with the pool still at 53 bits and upset the tests after it.
        SetPoolPrecision(0x0300);
        QVERIFY(opened);
        QStringList results;
        for (const int row : {0, 1, 7}) {
            for (int c = kForce; c <= kGrade; ++c) results << cell(row, c);
        }
        QCOMPARE(results, QStringList({"617,4", "50,6", "2,2", "1,1", "8", "Т-24", "3175,2",
                                       "260,4", "6,8", "0,7", "4", "Т-27", "5292", "433,9",
                                       "экспериментально", "0,9", "6", "экспериментально"}));
    }

    void droppedFileOpensATable() {
        QMimeData data;
        // A web address has the right file ending but is not a local file, so the drag is refused
        // as it enters. The same data object is then given a local file, leaving the address as
        // the only difference between the two cases.
        data.setUrls({QUrl(QStringLiteral("https://example.org/boxes.csv"))});
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window_.get(), &refused);
        QVERIFY(!refused.isAccepted());

        data.setUrls({QUrl::fromLocalFile(kExample)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window_.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window_.get(), &drop);
        table_ = window_->findChild<TableWindow*>();
        QVERIFY(table_);
        // A drop goes past the file dialog, so openTable() cannot be used and the wait is repeated
        // here. As there, the file must still be loading when the spy is attached.
        QSignalSpy finished(table_.data(), &TableWindow::loadFinished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(shown()->rowCount(), 15);
    }
};

// Supplies a main() with a QApplication, which the widgets need, and runs the private slots. The
// .moc file has to be included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TableWindowTest)
#include "test_table_window.moc"
