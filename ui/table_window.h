#pragma once

#include <functional>
#include <string>

#include <QDateTime>
#include <QMainWindow>
#include <QRect>
#include <QString>

#include "engine/calc_types.h"
#include "engine/stack_count.h"
#include "table/table_row.h"
#include "table/text_encoding.h"
#include "ui/table_view.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;

class TableFilterModel;
class TableLoader;
class TableModel;
class WindowServices;

// One box as a table row gives it to the main window's inputs: the four
// number texts as typed, the stack count and board type read, the flags.
struct BoxEntry {
    QString length, width, height, grossMass;
    int stackCount = tarvex::kDefaultStackCount;
    tarvex::BoardType boardType = tarvex::BoardType::ThreeLayer;
    bool cutouts = false;
    bool productLoad = false;
    bool humid = false;
};

// "Таблица ящиков": a whole table of boxes, every row calculated as
// "Расчет" would calculate it, through the table layer that tarvex-calc
// uses. Rows with errors are marked; the margin columns and a view of only
// the rows with errors can be switched on; a header click sorts. An edited
// cell recalculates its row at once; rows can be added and deleted, and every
// edit can be undone and redone. The first column (the name) stays in place
// when the table scrolls right.
// "В окно расчета" (or a double-click on a row) hands the row to the main
// window; "Сохранить" and "Сохранить как…" write CSV or a workbook as
// tarvex-calc does; "Отчеты PDF…" and "Записки PDF…" write the report or the
// calculation note of every good row into a folder, named as --report-dir
// and --note-dir do.
//
// A file is read and calculated off the GUI thread, with a progress bar and
// a cancel button in the status bar. A window that fails to open a file shows
// why and closes. A new table starts from one row given by the main window.
// Dialogs and message boxes go through the services.
class TableWindow : public QMainWindow {
    Q_OBJECT

public:
    TableWindow(WindowServices& services, char32_t decimalSeparator, QWidget* parent = nullptr);
    ~TableWindow() override;

    // Starts reading `path`. The window shows itself when the table is ready,
    // or earlier when the reading takes a moment.
    void open(const QString& path);
    // Starts a new table, not yet saved, whose first row is `first`; the
    // window shows itself.
    void openNew(const BoxEntry& first);
    bool isLoading() const;
    const QString& filePath() const { return path_; }
    // Appends `box` as a new row (one edit, undoable) and shows it.
    void addBox(const BoxEntry& box);

    // The question about unsaved edits: true when the window may close
    // (saved, discarded or nothing to save).
    bool askToClose();
    // Closes without asking: askToClose() has agreed.
    void closeAsAgreed();

    TableModel* model() const { return model_; }
    TableFilterModel* filterModel() const { return filter_; }
    TableView* view() const { return view_; }
    QAction* toCalculationAction() const { return toCalculationAction_; }
    QAction* addRowAction() const { return addRowAction_; }
    QAction* deleteRowsAction() const { return deleteRowsAction_; }
    QAction* errorsOnlyAction() const { return errorsOnlyAction_; }
    QAction* marginsAction() const { return marginsAction_; }
    QAction* newTableAction() const { return newTableAction_; }
    QAction* openAction() const { return openAction_; }
    QAction* saveAction() const { return saveAction_; }
    QAction* saveAsAction() const { return saveAsAction_; }
    QAction* closeAction() const { return closeAction_; }
    QAction* undoAction() const { return undoAction_; }
    QAction* redoAction() const { return redoAction_; }
    QAction* reportsAction() const { return reportsAction_; }
    QAction* notesAction() const { return notesAction_; }
    QLabel* countsText() const { return counts_; }
    // The table's right-click menu.
    QMenu* rowMenu() const { return rowMenu_; }
    QLabel* currentErrorText() const { return currentError_; }

    // "В окно расчета": the current row into the main window's inputs.
    void toCalculation();
    // A new empty row after the current one (at the end without one).
    void addRow();
    // Deletes every row that has a selected cell, else the current row.
    void deleteRows();
    void setErrorsOnly(bool errorsOnly);
    void setMarginsShown(bool shown);
    // "Сохранить": to the file the table came from, when it is a CSV or a
    // workbook this window wrote; otherwise as "Сохранить как…" (a workbook
    // from elsewhere may hold other sheets and formatting, which a save
    // would drop). False when cancelled or failed (the error shown).
    bool save();
    // "Сохранить как…"; false when cancelled or failed (the error shown).
    bool saveAs();
    // "Отчеты PDF…".
    void saveReports();
    // "Записки PDF…".
    void saveNotes();

signals:
    // "В окно расчета" with a row whose values can all be read.
    void boxChosen(const BoxEntry& box);
    // The reading has ended: the table is shown, or the window closes.
    void loadFinished();
    // "Новая таблица" and "Открыть…", which the main window answers.
    void newTableRequested();
    void openRequested();
    // The window became the active one.
    void activated();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Placed in the middle of the screen when first shown.
    void showEvent(QShowEvent* event) override;

private:
    // Writes one row's file and returns its name.
    using RowFileWrite =
        std::function<std::string(const tarvex::table::RowOutcome&, const QDateTime&)>;
    // Opens the folder (UTF-8) of one run and makes its writer; throws with
    // the message to show when the folder cannot be used.
    using RowFileWriter = std::function<RowFileWrite(const std::string& folder)>;
    struct RowFileTexts;
    // The one path of the reports and the notes: asks for a folder, then
    // writes a file of every good row with `writer`, under a progress dialog
    // that can be cancelled. A row whose file fails is noted and the run goes
    // on; at the end the window says how many were written, how many rows
    // were passed over, and which failed.
    void writeRowFiles(const RowFileTexts& texts, const RowFileWriter& writer);
    // The window's one error boundary: every slot runs its work through it,
    // as no exception may cross a signal or Qt's event loop.
    template <typename Handler>
    void runGuarded(Handler handler);
    // `handler` as a slot that runs through runGuarded.
    template <typename Handler>
    auto guard(Handler handler);
    // Writes the table to `path`: a workbook when it ends in ".xlsx", else
    // CSV in `encoding`. False when it failed (the error shown).
    bool writeTo(const QString& path, tarvex::table::Encoding encoding);
    void createActions();
    void createMenus();
    void showDocument(bool shownWhileLoading);
    // The source row the view shows at `shown`, -1 without one.
    int sourceRow(const QModelIndex& shown) const;
    // Makes `shown` the current cell and the only one selected, in sight.
    void selectAlone(const QModelIndex& shown);
    void createStatusBar();
    void onLoaded();
    void onLoadFailed(const QString& message);
    void showLoadingState(bool loading);
    void updateCounts();
    void updateCurrentError();
    void updateActions();
    void updateTitle();
    void fitErrorColumn();
    // The source row of the current cell, -1 without one.
    int currentRow() const;
    void showError(const QString& message);
    // The part of the screen the window may take.
    QRect availableArea() const;
    // In the middle of the available area, stepped down and right from any
    // other table window of the same owner already there.
    void centre();
    bool hasUnsavedWork() const;

    WindowServices& services_;
    char32_t decimalSeparator_;
    QString path_;
    TableLoader* loader_ = nullptr;
    TableModel* model_ = nullptr;
    TableFilterModel* filter_ = nullptr;
    TableView* view_ = nullptr;
    QAction* toCalculationAction_ = nullptr;
    QAction* addRowAction_ = nullptr;
    QAction* deleteRowsAction_ = nullptr;
    QAction* errorsOnlyAction_ = nullptr;
    QAction* marginsAction_ = nullptr;
    QAction* newTableAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* closeAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* reportsAction_ = nullptr;
    QAction* notesAction_ = nullptr;
    QMenu* rowMenu_ = nullptr;
    QLabel* loadText_ = nullptr;
    QProgressBar* loadProgress_ = nullptr;
    QPushButton* cancelLoadButton_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* currentError_ = nullptr;
    bool centred_ = false;
    // A new table that has never been saved.
    bool untitled_ = false;
    // The file at path_ is a workbook this window wrote (a save may replace it).
    bool ownWorkbook_ = false;
    // closeAsAgreed(): closing asks nothing more.
    bool closeAgreed_ = false;
};
