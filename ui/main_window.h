#pragma once

#include <array>
#include <exception>
#include <optional>

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "engine/calc_types.h"
#include "engine/mckee_estimate.h"
#include "ui/window_services.h"

class BoardTypeGroup;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class StackSpinner;
class TableWindow;
struct BoxEntry;

// The main window: the inputs of one calculation, its six results, and the
// buttons "Расчет", "Закрыть" and "Отчет PDF".
//
// Each control keeps its design name as its object name, so that tests and
// automation find it; in the code it goes by what it holds:
//
//   object name           member               holds
//   FTarvex               (the window)
//   Image1                banner_              the banner picture, across the top
//   Label1                dimensionsCaption_   "Внутренние размеры гофроящика, мм"
//   Label2 / Edit1        lengthCaption_ / lengthEdit_        inner length, mm
//   Label3 / Edit2        widthCaption_ / widthEdit_          inner width, mm
//   Label4 / Edit3        heightCaption_ / heightEdit_        inner height, mm
//   Label5 / Edit4        grossMassCaption_ / grossMassEdit_  gross mass of a box, kg
//   Label7 / Edit5        stackCaption_ / stackEdit_          boxes in the stack
//   UpDown1               stackSpinner_        the arrows of the stack count
//   ComboBox1             storagePeriodList_   storage period; hidden, never read
//   RadioGroup1           boardTypeGroup_      three- or five-layer board
//   Label6                coefficientCaption_  heads the three scenario boxes
//   FCutoutsCheckBox      cutoutsBox_          cut-outs along the height (K 0,6)
//   FProductLoadCheckBox  productLoadBox_      the product bears the load
//   FHumidityCheckBox     humidityBox_         storage at 75-80 % humidity (K0)
//   Label8 / Label10      forceCaption_ / forceValue_           compression force P, N
//   Label9 / Label11      stackMassCaption_ / stackMassValue_   mass a box bears, kg
//   Label12 / Label14     edgeCrushCaption_ / edgeCrushValue_   edge crush, kN/m
//   Label13 / Label15     burstCaption_ / burstValue_           bursting strength, MPa
//   Label16 / Label17     tearCaption_ / tearValue_             tear resistance, kN/m
//   Label18 / Label19     gradeCaption_ / gradeValue_           board grade
//   Button1               calculateButton_     "Расчет"
//   Button2               closeButton_         "Закрыть"
//   FReportButton         reportButton_        "Отчет PDF"
//   PopupMenu1 / N1       contextMenu_ / pasteBoxSizeAction_    "Вставить ящик из буфера"
//   N2                    marginsAction_       "Запас прочности по маркам…"
//   N3                    openTableAction_     "Открыть таблицу…"
//   N4                    noteAction_          "Расчетная записка PDF…"
//   N5                    addToTableAction_    "Добавить в таблицу"
//
// Where things are: main_window_layout.cpp creates the controls and places
// them from one table; main_window.cpp holds the handlers and the enabling
// rule; main_window_clipboard.cpp the clipboard import;
// main_window_report.cpp the report; main_window_margins.cpp the grade margins;
// main_window_table.cpp the table windows (opening, dropped files, a row
// taken into the inputs); main_window_note.cpp the calculation note.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 900;
    static constexpr int kClientHeight = 445;
    static constexpr int kBannerHeight = 98;
    static constexpr int kValueLeft = 742;

    // Creates the controls, then runs the splash (through `services`), and
    // only then gives the window its caption, layout and start values.
    explicit MainWindow(WindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // "Расчет" (a click, or Enter in any of the five edits): reads the
    // inputs, calculates and shows the results. On an error it shows the
    // texts reached and throws the error on, so that the action that called
    // it stops and its one boundary (runHandler) shows the error.
    void calculate();
    // The context menu's item: the three dimensions from the clipboard.
    void pasteBoxSize();
    // The context menu's second item: calculates as "Расчет" does, then shows
    // every grade of the board type with its margins and limits.
    void showMargins();
    // "Отчет PDF": calculation, save dialog, page, file, desktop.
    void saveReport();
    // The context menu's third item: the calculation note, through the same
    // steps as the report.
    void saveCalcNote();
    // Draws the report page from the window as it stands and writes it.
    void renderReport(const QString& fileName);
    // The context menu's third item: a file dialog, then the table window.
    void openTable();
    // Opens a table window on `path` (CSV or workbook), which shows itself
    // once the table is read, or shows the error and closes.
    TableWindow* openTableFile(const QString& path);
    // "В окно расчета" of a table window: the row's values into the inputs,
    // then "Расчет".
    void enterBox(const BoxEntry& box);
    // "Новая таблица": a table window whose first row is the box on screen.
    TableWindow* newTable();
    // The context menu's "Добавить в таблицу": the box on screen, as typed,
    // as a new row of the table window used last, or of a new one.
    void addToTable();
    // The box on screen: the four texts as typed, the stack, board and flags.
    BoxEntry currentBox() const;

    // The one place that shows an error to the user: the standard error box
    // with the message, a full stop added when its last character sorts
    // after ".".
    void showError(const QString& message);
    // The same for a caught error: the engine's whole message (a NUL in the
    // quoted text would cut what()), otherwise what().
    void showError(const std::exception& error);

    WindowServices& services() const { return services_; }
    // The banner picture as decoded at start; null when it could not be read.
    const QImage& bannerImage() const { return bannerImage_; }
    // The locale's decimal separator as the engine gets it.
    char32_t decimalSeparator() const { return decimalSeparator_; }

    // The controls the report reads and the tests drive.
    QLineEdit* lengthEdit() const { return lengthEdit_; }
    QLineEdit* widthEdit() const { return widthEdit_; }
    QLineEdit* heightEdit() const { return heightEdit_; }
    QLineEdit* grossMassEdit() const { return grossMassEdit_; }
    QLineEdit* stackEdit() const { return stackEdit_; }
    StackSpinner* stackSpinner() const { return stackSpinner_; }
    BoardTypeGroup* boardTypeGroup() const { return boardTypeGroup_; }
    QCheckBox* cutoutsBox() const { return cutoutsBox_; }
    QCheckBox* productLoadBox() const { return productLoadBox_; }
    QCheckBox* humidityBox() const { return humidityBox_; }
    QLabel* forceValue() const { return forceValue_; }
    QLabel* stackMassValue() const { return stackMassValue_; }
    QLabel* edgeCrushValue() const { return edgeCrushValue_; }
    QLabel* burstValue() const { return burstValue_; }
    QLabel* tearValue() const { return tearValue_; }
    QLabel* gradeValue() const { return gradeValue_; }
    // The six result labels, in the order of tarvex::kResultTexts.
    using ResultLabels = std::array<QLabel*, tarvex::kResultTexts.size()>;
    ResultLabels resultLabels() const {
        return {forceValue_, stackMassValue_, edgeCrushValue_,
                burstValue_, tearValue_,      gradeValue_};
    }
    QPushButton* calculateButton() const { return calculateButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPushButton* reportButton() const { return reportButton_; }
    QMenu* contextMenu() const { return contextMenu_; }
    QAction* pasteBoxSizeAction() const { return pasteBoxSizeAction_; }
    QAction* marginsAction() const { return marginsAction_; }
    QAction* openTableAction() const { return openTableAction_; }
    QAction* noteAction() const { return noteAction_; }
    QAction* addToTableAction() const { return addToTableAction_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A table window with unsaved edits may refuse, and the program stays.
    void closeEvent(QCloseEvent* event) override;
    // A file dropped on the window opens in a table window.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // main_window_layout.cpp
    void createControls();
    void layOut();
    void setUpWindow();
    void placeControls();
    void setStartValues();
    void fillContextMenu();
    void nameForScreenReaders();
    void connectHandlers();
    void setTabOrderAndFocus();

    // The humidity box is enabled exactly while the product-load box is
    // unchecked; its checked state never changes here.
    void applyHumidityRule();
    // The work of "Расчет": fills `input` and `result` and shows the result
    // texts; on an error shows the texts reached and throws the error on.
    void calculate(tarvex::BoxInput& input, tarvex::CalcResult& result);
    void readDecimalSeparator();
    // The board thickness of the McKee estimate: the one the user gave in the
    // margins dialog, else the board type's default.
    tarvex::BoardThickness mcKeeThickness(tarvex::BoardType boardType) const;
    // Runs a handler, showing any error that escapes it: each action's one
    // error boundary, as no exception may cross Qt's event loop.
    template <typename Handler>
    void runHandler(Handler handler);

    WindowServices& services_;
    QImage bannerImage_;
    char32_t decimalSeparator_ = U'.';
    std::optional<double> givenThickness_;  // mm, once the user has given one
    bool centred_ = false;

    QLabel* banner_ = nullptr;
    QLabel* dimensionsCaption_ = nullptr;
    QLabel* lengthCaption_ = nullptr;
    QLineEdit* lengthEdit_ = nullptr;
    QLabel* widthCaption_ = nullptr;
    QLineEdit* widthEdit_ = nullptr;
    QLabel* heightCaption_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QLabel* grossMassCaption_ = nullptr;
    QLineEdit* grossMassEdit_ = nullptr;
    QLabel* stackCaption_ = nullptr;
    QLineEdit* stackEdit_ = nullptr;
    StackSpinner* stackSpinner_ = nullptr;
    QComboBox* storagePeriodList_ = nullptr;
    BoardTypeGroup* boardTypeGroup_ = nullptr;
    QLabel* coefficientCaption_ = nullptr;
    QCheckBox* cutoutsBox_ = nullptr;
    QCheckBox* productLoadBox_ = nullptr;
    QCheckBox* humidityBox_ = nullptr;
    QLabel* forceCaption_ = nullptr;
    QLabel* forceValue_ = nullptr;
    QLabel* stackMassCaption_ = nullptr;
    QLabel* stackMassValue_ = nullptr;
    QLabel* edgeCrushCaption_ = nullptr;
    QLabel* edgeCrushValue_ = nullptr;
    QLabel* burstCaption_ = nullptr;
    QLabel* burstValue_ = nullptr;
    QLabel* tearCaption_ = nullptr;
    QLabel* tearValue_ = nullptr;
    QLabel* gradeCaption_ = nullptr;
    QLabel* gradeValue_ = nullptr;
    QPushButton* calculateButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* reportButton_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QAction* pasteBoxSizeAction_ = nullptr;
    QAction* marginsAction_ = nullptr;
    QAction* openTableAction_ = nullptr;
    QAction* noteAction_ = nullptr;
    QAction* addToTableAction_ = nullptr;
    // The table windows, the one used last first.
    QList<QPointer<TableWindow>> tables_;
    // A new table window connected to this window.
    TableWindow* makeTableWindow();
};

// Sets a label's text and sizes it to that text, 13 pixels high.
void SetAutoSizedText(QLabel* label, const QString& text);

template <typename Handler>
void MainWindow::runHandler(Handler handler) {
    // tarvex::CalcError and tarvex::ReportError both derive from std::exception
    // and carry the message the user sees.
    try {
        handler();
    } catch (const std::exception& error) {
        showError(error);
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
}
