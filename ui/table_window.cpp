#include "ui/table_window.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>

#include "report/row_notes.h"
#include "report/row_reports.h"
#include "table/columns.h"
#include "table/row_processor.h"
#include "table/table_document.h"
#include "table/workbook_name.h"
#include "ui/error_text.h"
#include "ui/table_loader.h"
#include "ui/table_model.h"
#include "ui/table_view.h"
#include "ui/window_services.h"

using tarvex::table::Column;
using tarvex::table::RowOutcome;
using tarvex::table::TableDocument;

namespace {

// A short read shows the window with its table at once; a long one shows it
// after this long, with the progress bar running.
constexpr int kShowWhileLoadingMs = 250;

// A column's width is fitted to the rows in sight (0: no more): measuring a
// cell's text is slow, and a long table must not wait for it. The view must be
// shown by then, else every row would be measured.
constexpr int kSizingRows = 0;

// The widest a column gets by itself; the user may widen it.
constexpr int kMaxColumnWidth = 420;

// Room for a dozen columns, within the screen; also the area assumed when
// the window is on no screen.
constexpr QSize kDefaultSize(1100, 560);

// The progress bar's width in the status bar.
constexpr int kLoadProgressWidth = 240;

// How long "Сохранено в …" stays in the status bar.
constexpr int kSavedMessageMs = 5000;

// A run of reports or notes shows its progress dialog only when it takes longer.
constexpr int kRowFilesProgressDelayMs = 500;

// How far a table window opens from another one already in its place.
constexpr int kCascadeStep = 32;

// The rows that failed to write, listed one by one up to this many.
constexpr int kFailuresListed = 10;

// The error column may grow past kMaxColumnWidth to show its texts, up to this.
constexpr int kMaxErrorColumnWidth = 900;

// The save dialog's file types; the name's suffix decides CSV or workbook
// (".xlsx" gives a workbook, as with tarvex-calc --output).
enum SaveType { kCsvUtf8, kCsvWindows1251, kWorkbook };
const QStringList& SaveTypes() {
    static const QStringList types = {QStringLiteral("CSV, UTF-8 (*.csv)"),
                                      QStringLiteral("CSV, Windows-1251 (*.csv)"),
                                      QStringLiteral("Книга Excel (*.xlsx)")};
    return types;
}

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The values of a row that the main window's controls take: nothing when
// the stack, board or a flag cannot be read, as the window has no control
// state for such a text.
std::optional<BoxEntry> EntryOf(const TableDocument& document, std::size_t row) {
    const std::vector<std::string>& fields = document.fields(row);
    const tarvex::table::ColumnMap columns =
        tarvex::table::ColumnMap::FromHeader(document.header());
    BoxEntry box;
    box.length = Text(columns.Text(fields, Column::Length));
    box.width = Text(columns.Text(fields, Column::Width));
    box.height = Text(columns.Text(fields, Column::Height));
    box.grossMass = Text(columns.Text(fields, Column::Mass));
    // The other columns as the row processor reads them, a blank one as its default.
    tarvex::BoxInput input;
    if (!tarvex::table::ReadOptionFields(fields, columns, input).empty()) return std::nullopt;
    box.stackCount = input.stackCount;
    box.boardType = input.boardType;
    box.cutouts = input.hasCutouts;
    box.productLoad = input.productBearsLoad;
    box.humid = input.humidStorage;
    return box;
}

// The header of a new table: the name, the four sizes and masses, the stack,
// the board and the three flags, under names the column rules accept.
// Headed in Russian, under names the column rules accept: the table then
// speaks Russian, its results and messages included.
std::vector<std::string> NewTableHeader() {
    return {"Наименование",     "Длина, мм",           "Ширина, мм",
            "Высота, мм",       "Масса брутто, кг",    "Число ящиков в штабеле",
            "Тип гофрокартона", "Высеченные элементы", "Продукция воспринимает нагрузку",
            "Влажность 75-80%"};
}

// The fields of a row holding `box`, in the order of `header`; the numbers
// as typed, the board by its name, the flags as 1 and 0.
std::vector<std::string> FieldsOf(const BoxEntry& box, const std::vector<std::string>& header) {
    const tarvex::table::ColumnMap columns = tarvex::table::ColumnMap::FromHeader(header);
    std::vector<std::string> fields(header.size());
    const auto set = [&](Column column, std::string text) {
        if (const std::optional<std::size_t> at = columns.Index(column)) {
            fields[*at] = std::move(text);
        }
    };
    set(Column::Length, box.length.toStdString());
    set(Column::Width, box.width.toStdString());
    set(Column::Height, box.height.toStdString());
    set(Column::Mass, box.grossMass.toStdString());
    set(Column::Stack, std::to_string(box.stackCount));
    set(Column::Board, std::string(tarvex::BoardTypeName(box.boardType)));
    set(Column::Cutouts, box.cutouts ? "1" : "0");
    set(Column::ProductLoad, box.productLoad ? "1" : "0");
    set(Column::Humid, box.humid ? "1" : "0");
    return fields;
}

bool IsWorkbookName(const QString& path) {
    return tarvex::table::IsWorkbookName(path.toStdString());
}

QAction* MakeAction(QObject* parent, const char* objectName, const QString& text) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

}  // namespace

template <typename Handler>
void TableWindow::runGuarded(Handler handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
}

template <typename Handler>
auto TableWindow::guard(Handler handler) {
    return [this, handler] { runGuarded(handler); };
}

TableWindow::TableWindow(WindowServices& services, char32_t decimalSeparator, QWidget* parent)
    : QMainWindow(parent, Qt::Window), services_(services), decimalSeparator_(decimalSeparator) {
    setObjectName(QStringLiteral("TableWindow"));
    // A window of its own does not inherit the main window's font.
    if (parent != nullptr) setFont(parent->font());

    model_ = new TableModel(this);
    filter_ = new TableFilterModel(model_, this);
    view_ = new TableView(this);
    view_->setObjectName(QStringLiteral("TableView"));
    view_->setModel(filter_);
    view_->setWordWrap(false);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double-click is "В окно расчета"; a cell is edited by typing into it,
    // by F2 or by a click on the cell already selected (the view's own).
    view_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    QHeaderView* rows = view_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    view_->setRowHeight(fontMetrics().height() + 6);
    QHeaderView* columns = view_->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    columns->setResizeContentsPrecision(kSizingRows);
    // The file's own order until a header is clicked; a third click brings it back.
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    columns->setSortIndicatorClearable(true);
    view_->setSortingEnabled(true);
    QTableView* frozen = view_->frozenView();
    frozen->horizontalHeader()->setHighlightSections(false);
    frozen->horizontalHeader()->setSortIndicatorShown(true);
    frozen->horizontalHeader()->setSortIndicatorClearable(true);
    frozen->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(columns, &QHeaderView::sortIndicatorChanged, frozen->horizontalHeader(),
            &QHeaderView::setSortIndicator);
    // The overlay's style sheet would give its title the style's own face.
    frozen->horizontalHeader()->setFont(columns->font());
    setCentralWidget(view_);

    loader_ = new TableLoader(this);
    createActions();
    createStatusBar();

    for (QTableView* shown : {static_cast<QTableView*>(view_), frozen}) {
        connect(shown, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
            runGuarded([this, index] {
                view_->setCurrentIndex(index);
                toCalculation();
            });
        });
    }
    connect(rows, &QHeaderView::sectionDoubleClicked, this, [this](int row) {
        runGuarded([this, row] {
            view_->setCurrentIndex(filter_->index(row, 0));
            toCalculation();
        });
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, guard([this] {
                updateActions();
                updateCurrentError();
            }));
    // An edit may give the current row an error or take it away.
    connect(model_, &QAbstractItemModel::dataChanged, this, guard([this] {
                updateCurrentError();
                fitErrorColumn();
            }));
    connect(model_, &TableModel::countsChanged, this, guard([this] { updateCounts(); }));
    connect(model_, &TableModel::modifiedChanged, this, guard([this] { updateTitle(); }));
    connect(loader_, &TableLoader::progressed, loadProgress_, &QProgressBar::setValue);
    connect(model_->undoStack(), &QUndoStack::indexChanged, this, guard([this] {
                updateActions();
                updateTitle();
            }));
    connect(loader_, &TableLoader::loaded, this, guard([this] { onLoaded(); }));
    connect(loader_, &TableLoader::failed, this, [this](const QString& message) {
        runGuarded([this, &message] { onLoadFailed(message); });
    });
    connect(loader_, &TableLoader::cancelled, this, guard([this] {
                emit loadFinished();
                deleteLater();
            }));

    resize(kDefaultSize.boundedTo(availableArea().size()));
    updateTitle();
    updateActions();
}

TableWindow::~TableWindow() {
    // The children outlive this body and may still signal as they go (the
    // view's selection, the model): nothing of theirs may reach a window
    // that is half destroyed.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

void TableWindow::createActions() {
    toCalculationAction_ =
        MakeAction(this, "ToCalculationAction", QStringLiteral("В окно расчета"));
    toCalculationAction_->setToolTip(
        QStringLiteral("Перенести строку в окно расчета и рассчитать (двойной щелчок по строке)"));
    addRowAction_ = MakeAction(this, "AddRowAction", QStringLiteral("Добавить строку"));
    addRowAction_->setShortcut(QKeySequence(Qt::Key_Insert));
    deleteRowsAction_ = MakeAction(this, "DeleteRowsAction", QStringLiteral("Удалить строки"));
    deleteRowsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    errorsOnlyAction_ =
        MakeAction(this, "ErrorsOnlyAction", QStringLiteral("Только строки с ошибками"));
    errorsOnlyAction_->setCheckable(true);
    newTableAction_ = MakeAction(this, "NewTableAction", QStringLiteral("Новая таблица"));
    newTableAction_->setShortcut(QKeySequence::New);
    openAction_ = MakeAction(this, "OpenAction", QStringLiteral("Открыть…"));
    openAction_->setShortcut(QKeySequence::Open);
    saveAction_ = MakeAction(this, "SaveAction", QStringLiteral("Сохранить"));
    saveAction_->setShortcut(QKeySequence::Save);
    closeAction_ = MakeAction(this, "CloseAction", QStringLiteral("Закрыть"));
    closeAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    undoAction_ = MakeAction(this, "UndoAction", QStringLiteral("Отменить"));
    undoAction_->setShortcut(QKeySequence::Undo);
    redoAction_ = MakeAction(this, "RedoAction", QStringLiteral("Повторить"));
    redoAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    marginsAction_ = MakeAction(this, "MarginsAction", QStringLiteral("Запас прочности"));
    marginsAction_->setCheckable(true);
    marginsAction_->setToolTip(QStringLiteral(
        "Показать наибольший штабель, наибольшую массу брутто и запасы марки строки"));
    saveAsAction_ = MakeAction(this, "SaveAsAction", QStringLiteral("Сохранить как…"));
    saveAsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    reportsAction_ = MakeAction(this, "ReportsAction", QStringLiteral("Отчеты PDF…"));
    notesAction_ = MakeAction(this, "NotesAction", QStringLiteral("Записки PDF…"));
    notesAction_->setToolTip(
        QStringLiteral("Сохранить расчетную записку каждой строки без ошибок в папку"));

    connect(toCalculationAction_, &QAction::triggered, this, guard([this] { toCalculation(); }));
    connect(addRowAction_, &QAction::triggered, this, guard([this] { addRow(); }));
    connect(deleteRowsAction_, &QAction::triggered, this, guard([this] { deleteRows(); }));
    connect(errorsOnlyAction_, &QAction::toggled, this,
            [this](bool on) { runGuarded([this, on] { setErrorsOnly(on); }); });
    connect(marginsAction_, &QAction::toggled, this,
            [this](bool on) { runGuarded([this, on] { setMarginsShown(on); }); });
    connect(newTableAction_, &QAction::triggered, this,
            guard([this] { emit newTableRequested(); }));
    connect(openAction_, &QAction::triggered, this, guard([this] { emit openRequested(); }));
    connect(saveAction_, &QAction::triggered, this, guard([this] { save(); }));
    connect(saveAsAction_, &QAction::triggered, this, guard([this] { saveAs(); }));
    connect(closeAction_, &QAction::triggered, this, guard([this] { close(); }));
    connect(undoAction_, &QAction::triggered, this, guard([this] { model_->undoStack()->undo(); }));
    connect(redoAction_, &QAction::triggered, this, guard([this] { model_->undoStack()->redo(); }));
    connect(reportsAction_, &QAction::triggered, this, guard([this] { saveReports(); }));
    connect(notesAction_, &QAction::triggered, this, guard([this] { saveNotes(); }));

    QToolBar* tools = addToolBar(QStringLiteral("Таблица"));
    tools->setObjectName(QStringLiteral("TableTools"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(toCalculationAction_);
    tools->addSeparator();
    tools->addAction(addRowAction_);
    tools->addAction(deleteRowsAction_);
    tools->addSeparator();
    tools->addAction(errorsOnlyAction_);
    tools->addAction(marginsAction_);
    tools->addSeparator();
    tools->addAction(saveAsAction_);
    tools->addAction(reportsAction_);
    tools->addAction(notesAction_);

    createMenus();
    // The same actions on a right click in the table.
    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("RowMenu"));
    rowMenu_->addActions({toCalculationAction_, addRowAction_, deleteRowsAction_});
    rowMenu_->setFont(font());
    for (QTableView* shown : {static_cast<QTableView*>(view_), view_->frozenView()}) {
        shown->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(shown, &QWidget::customContextMenuRequested, this,
                [this, shown](QPoint at) { rowMenu_->popup(shown->viewport()->mapToGlobal(at)); });
    }
}

void TableWindow::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addActions({newTableAction_, openAction_, saveAction_, saveAsAction_});
    file->addSeparator();
    file->addActions({reportsAction_, notesAction_});
    file->addSeparator();
    file->addAction(closeAction_);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addActions({undoAction_, redoAction_});
    edit->addSeparator();
    edit->addActions({addRowAction_, deleteRowsAction_});
    QMenu* shown = menuBar()->addMenu(QStringLiteral("&Вид"));
    shown->setObjectName(QStringLiteral("ViewMenu"));
    shown->addActions({errorsOnlyAction_, marginsAction_});
    // A menu is a window of its own, which Windows gives a face of its own:
    // the window's face, as the main window gives its context menu.
    for (QMenu* menu : {file, edit, shown}) menu->setFont(font());
}

void TableWindow::createStatusBar() {
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("CountsText"));
    loadText_ = new QLabel(QStringLiteral("Чтение и расчет таблицы…"), this);
    loadProgress_ = new QProgressBar(this);
    loadProgress_->setObjectName(QStringLiteral("LoadProgress"));
    loadProgress_->setRange(0, TableLoader::kProgressSteps);
    loadProgress_->setTextVisible(false);
    loadProgress_->setMaximumWidth(kLoadProgressWidth);
    cancelLoadButton_ = new QPushButton(QStringLiteral("Отмена"), this);
    connect(cancelLoadButton_, &QPushButton::clicked, loader_, &TableLoader::cancel);
    // The current row's error, which a wide table may show far to the right.
    currentError_ = new QLabel(this);
    currentError_->setObjectName(QStringLiteral("CurrentErrorText"));
    statusBar()->addWidget(counts_);
    statusBar()->addWidget(currentError_, 1);
    statusBar()->addWidget(loadText_);
    statusBar()->addWidget(loadProgress_);
    statusBar()->addWidget(cancelLoadButton_);
    showLoadingState(false);
}

void TableWindow::showLoadingState(bool loading) {
    loadText_->setVisible(loading);
    loadProgress_->setVisible(loading);
    cancelLoadButton_->setVisible(loading);
    counts_->setVisible(!loading);
    currentError_->setVisible(!loading);
}

void TableWindow::open(const QString& path) {
    path_ = path;
    updateTitle();
    showLoadingState(true);
    updateActions();
    tarvex::table::TableLoadOptions options;
    options.decimalSeparator = decimalSeparator_;
    options.mckee = true;  // shown with the margins, under "Запас прочности"
    // The window speaks Russian whatever the table's language; a save still
    // writes the rows' errors in the table's own.
    options.russianMessages = true;
    loader_->start(path, options);
    QTimer::singleShot(kShowWhileLoadingMs, this, [this] {
        if (isLoading()) show();
    });
}

bool TableWindow::isLoading() const { return loader_->running(); }

void TableWindow::onLoaded() {
    const bool shownWhileLoading = isVisible();
    model_->setDocument(loader_->takeDocument());
    showDocument(shownWhileLoading);
    emit loadFinished();
}

void TableWindow::openNew(const BoxEntry& first) {
    untitled_ = true;
    auto document =
        std::make_unique<TableDocument>(TableDocument::Create(NewTableHeader(), decimalSeparator_));
    document->InsertRow(0, FieldsOf(first, document->header()));
    model_->setDocument(std::move(document));
    showDocument(false);
    view_->setCurrentIndex(filter_->index(0, 0));
}

void TableWindow::showDocument(bool shownWhileLoading) {
    for (int column = model_->firstMarginColumn(); column < model_->columnCount(); ++column) {
        view_->setColumnHidden(column, !marginsAction_->isChecked());
    }
    showLoadingState(false);
    updateCounts();
    updateActions();
    updateTitle();
    show();
    view_->resizeColumnsToContents();
    QHeaderView* columns = view_->horizontalHeader();
    for (int column = 0; column < model_->columnCount(); ++column) {
        const int widest = column == model_->errorColumn() ? kMaxErrorColumnWidth : kMaxColumnWidth;
        if (columns->sectionSize(column) > widest) columns->resizeSection(column, widest);
    }
    // Wide enough for every column, the error last among them, where the
    // screen allows; a window already on screen keeps its size.
    if (!shownWhileLoading) {
        const int wanted = columns->length() + view_->verticalHeader()->width() +
                           view_->verticalScrollBar()->sizeHint().width() +
                           2 * view_->frameWidth() + 2;
        if (wanted > width()) resize(std::min(wanted, availableArea().width()), height());
        centre();
    }
    raise();
    activateWindow();
    view_->setFocus();
}

void TableWindow::fitErrorColumn() {
    // The error column widens to a longer text that an edit brought.
    if (model_->document() == nullptr) return;
    const int column = model_->errorColumn();
    const int wanted = std::min(view_->sizeHintForColumn(column), kMaxErrorColumnWidth);
    if (wanted > view_->columnWidth(column)) view_->setColumnWidth(column, wanted);
}

void TableWindow::addBox(const BoxEntry& box) {
    if (model_->document() == nullptr || isLoading()) return;
    const int row = model_->rowCount();
    model_->addRow(row, FieldsOf(box, model_->document()->header()));
    selectAlone(filter_->mapFromSource(model_->index(row, 0)));
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TableWindow::onLoadFailed(const QString& message) {
    // Not yet shown: the box stands over the window that asked to open the file.
    QWidget* owner = isVisible() ? this : parentWidget();
    services_.showError(owner, ErrorBoxText(message));
    emit loadFinished();
    deleteLater();
}

void TableWindow::updateCounts() {
    // Grouped as the user's locale groups digits: "100 000".
    const QLocale locale;
    counts_->setText(
        QStringLiteral("Строк: %1, с ошибками: %2")
            .arg(locale.toString(model_->rowCount()), locale.toString(model_->errorRowCount())));
}

void TableWindow::updateCurrentError() {
    const int row = currentRow();
    QString text;
    if (row >= 0 && model_->rowHasError(row)) {
        text = QStringLiteral("Строка %1: %2")
                   .arg(row + 1)
                   .arg(model_->index(row, model_->errorColumn()).data().toString());
    }
    currentError_->setText(text);
}

void TableWindow::updateActions() {
    const bool ready = model_->document() != nullptr && !isLoading();
    const bool hasRow = ready && currentRow() >= 0;
    toCalculationAction_->setEnabled(hasRow);
    deleteRowsAction_->setEnabled(hasRow);
    for (QAction* action : {addRowAction_, errorsOnlyAction_, marginsAction_, saveAction_,
                            saveAsAction_, reportsAction_, notesAction_}) {
        action->setEnabled(ready);
    }
    const QUndoStack* edits = model_->undoStack();
    undoAction_->setEnabled(ready && edits->canUndo());
    redoAction_->setEnabled(ready && edits->canRedo());
}

void TableWindow::updateTitle() {
    QString name = untitled_ || path_.isEmpty() ? QString() : QFileInfo(path_).fileName();
    // A workbook names the sheet it was read from.
    if (const TableDocument* document = model_->document();
        document != nullptr && !document->sheetName().empty() && IsWorkbookName(path_) &&
        !ownWorkbook_) {
        name += QStringLiteral(", лист «%1»").arg(QString::fromStdString(document->sheetName()));
    }
    if (untitled_) name = QStringLiteral("новая таблица");
    setWindowTitle(name.isEmpty() ? QStringLiteral("Таблица ящиков")
                                  : QStringLiteral("Таблица ящиков — %1[*]").arg(name));
    setWindowModified(hasUnsavedWork());
}

bool TableWindow::hasUnsavedWork() const {
    return model_->isModified() || (untitled_ && model_->rowCount() > 0);
}

QRect TableWindow::availableArea() const {
    const QWidget* owner = parentWidget() != nullptr ? parentWidget() : this;
    const QScreen* shown = owner->screen();
    if (shown == nullptr) return QRect(QPoint(0, 0), kDefaultSize);
    const QRect area = shown->availableGeometry();
    // A margin of a twentieth all round, for the frame and the desktop's panels.
    return area.adjusted(area.width() / 20, area.height() / 20, -area.width() / 20,
                         -area.height() / 20);
}

void TableWindow::centre() {
    const QRect area = availableArea();
    QPoint place(area.x() + (area.width() - width()) / 2,
                 area.y() + (area.height() - height()) / 2);
    // Another table window in that place: this one steps down and right.
    QList<TableWindow*> others;
    if (parentWidget() != nullptr) {
        others = parentWidget()->findChildren<TableWindow*>(Qt::FindDirectChildrenOnly);
    }
    for (bool taken = true; taken;) {
        taken = false;
        for (const TableWindow* other : others) {
            if (other != this && other->isVisible() && other->pos() == place) {
                place += QPoint(kCascadeStep, kCascadeStep);
                taken = true;
            }
        }
    }
    move(place);
}

void TableWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!centred_) {
        centred_ = true;
        centre();
    }
}

int TableWindow::currentRow() const {
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid()) return -1;
    return filter_->mapToSource(current).row();
}

void TableWindow::showError(const QString& message) {
    services_.showError(this, ErrorBoxText(message));
}

void TableWindow::toCalculation() {
    const int row = currentRow();
    if (row < 0 || model_->document() == nullptr) return;
    const auto at = static_cast<std::size_t>(row);
    const std::optional<BoxEntry> box = EntryOf(*model_->document(), at);
    if (!box) {
        // The row's own error says which value cannot be read.
        showError(Text(model_->document()->shownError(at)));
        return;
    }
    emit boxChosen(*box);
}

void TableWindow::addRow() {
    if (model_->document() == nullptr) return;
    const int current = currentRow();
    const int at = current >= 0 ? current + 1 : model_->rowCount();
    model_->insertRow(at);
    selectAlone(filter_->mapFromSource(model_->index(at, 0)));
    updateActions();
}

// Without a question: the deletion can be undone.
void TableWindow::deleteRows() {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : view_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(sourceRow(filter_->index(row, 0)));
        }
    }
    if (rows.empty() && currentRow() >= 0) rows.push_back(currentRow());
    model_->removeRowSet(std::move(rows));
    updateActions();
}

void TableWindow::selectAlone(const QModelIndex& shown) {
    if (!shown.isValid()) return;
    // Whatever keys are held, the new row is the one selection.
    view_->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(shown);
}

int TableWindow::sourceRow(const QModelIndex& shown) const {
    if (!shown.isValid()) return -1;
    return filter_->mapToSource(shown).row();
}

void TableWindow::setErrorsOnly(bool errorsOnly) {
    filter_->setErrorsOnly(errorsOnly);
    if (errorsOnlyAction_->isChecked() != errorsOnly) errorsOnlyAction_->setChecked(errorsOnly);
    updateActions();
}

void TableWindow::setMarginsShown(bool shown) {
    if (marginsAction_->isChecked() != shown) marginsAction_->setChecked(shown);
    if (model_->document() == nullptr) return;
    for (int column = model_->firstMarginColumn(); column < model_->columnCount(); ++column) {
        view_->setColumnHidden(column, !shown);
        if (shown) view_->resizeColumnToContents(column);
    }
}

bool TableWindow::save() {
    const TableDocument* document = model_->document();
    if (document == nullptr) return false;
    const bool workbook = IsWorkbookName(path_) || !document->sheetName().empty();
    if (untitled_ || path_.isEmpty() || (workbook && !ownWorkbook_)) return saveAs();
    return writeTo(path_, document->sourceEncoding());
}

bool TableWindow::saveAs() {
    const TableDocument* document = model_->document();
    if (document == nullptr) return false;
    // The source's own format is proposed: a workbook for a workbook, a CSV
    // in the encoding it was read in.
    const bool workbook = !document->sheetName().empty() || (ownWorkbook_ && !untitled_);
    const int type = workbook ? kWorkbook
                     : document->sourceEncoding() == tarvex::table::Encoding::Windows1251
                         ? kCsvWindows1251
                         : kCsvUtf8;
    QString proposed;
    if (untitled_ || path_.isEmpty()) {
        proposed = QStringLiteral("Таблица ящиков.csv");
    } else {
        const QFileInfo input(path_);
        proposed = input.dir().filePath(
            input.completeBaseName() +
            (workbook ? QStringLiteral("_расчет.xlsx") : QStringLiteral("_расчет.csv")));
    }
    const std::optional<WindowServices::SaveChoice> choice = services_.askSaveFileNameAndType(
        this, QStringLiteral("Сохранить таблицу"), SaveTypes(), type, proposed);
    if (!choice) return false;
    if (!writeTo(choice->path, choice->filterIndex == kCsvWindows1251
                                   ? tarvex::table::Encoding::Windows1251
                                   : tarvex::table::Encoding::Utf8)) {
        return false;
    }
    // The window now holds the file it wrote.
    path_ = choice->path;
    untitled_ = false;
    ownWorkbook_ = IsWorkbookName(path_);
    updateTitle();
    return true;
}

bool TableWindow::writeTo(const QString& path, tarvex::table::Encoding encoding) {
    const TableDocument* document = model_->document();
    const bool margins = marginsAction_->isChecked();
    const std::string file = path.toStdString();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The name decides, as with tarvex-calc --output.
        if (IsWorkbookName(path)) {
            document->SaveXlsx(file, margins);
        } else {
            document->SaveCsv(file, encoding, margins);
        }
    } catch (const std::exception& error) {
        QGuiApplication::restoreOverrideCursor();
        showError(QString::fromUtf8(error.what()));
        return false;
    }
    QGuiApplication::restoreOverrideCursor();
    model_->setSaved();
    updateTitle();
    statusBar()->showMessage(QStringLiteral("Сохранено в %1").arg(QDir::toNativeSeparators(path)),
                             kSavedMessageMs);
    return true;
}

// What "Отчеты PDF…" and "Записки PDF…" say: the same steps, their own words.
struct TableWindow::RowFileTexts {
    QString folderTitle;  // the folder dialog's title
    QString noneWritten;  // no row without an error
    QString progress;     // the progress dialog's text
    QString progressTitle;
    QString written;      // %1 the folder, %2 the count
    QString interrupted;  // %1 the folder, %2 written, %3 wanted
};

void TableWindow::saveReports() {
    writeRowFiles(
        {QStringLiteral("Папка для отчетов PDF"),
         QStringLiteral("В таблице нет строк без ошибок: отчеты не сохранены."),
         QStringLiteral("Сохранение отчетов PDF…"), QStringLiteral("Отчеты PDF"),
         QStringLiteral("Отчеты PDF сохранены в папку\n%1\n\nОтчетов: %2."),
         QStringLiteral("Сохранение отчетов прервано. В папку\n%1\nсохранено отчетов: %2 из %3.")},
        [](const std::string& folder) -> RowFileWrite {
            auto writer =
                std::make_shared<tarvex::RowReportWriter>(tarvex::OpenReportFolder(folder));
            return [writer](const RowOutcome& outcome, const QDateTime& now) {
                return writer->Write(outcome, now);
            };
        });
}

void TableWindow::saveNotes() {
    writeRowFiles(
        {QStringLiteral("Папка для расчетных записок PDF"),
         QStringLiteral("В таблице нет строк без ошибок: записки не сохранены."),
         QStringLiteral("Сохранение расчетных записок PDF…"), QStringLiteral("Записки PDF"),
         QStringLiteral("Расчетные записки PDF сохранены в папку\n%1\n\nЗаписок: %2."),
         QStringLiteral("Сохранение записок прервано. В папку\n%1\nсохранено записок: %2 из %3.")},
        [this](const std::string& folder) -> RowFileWrite {
            // A new table has no file yet: "новая таблица" names it.
            const QString table =
                untitled_ ? QStringLiteral("новая таблица") : QFileInfo(path_).fileName();
            auto writer = std::make_shared<tarvex::RowNoteWriter>(
                tarvex::OpenReportFolder(folder, "note"), table.toStdString());
            return [writer](const RowOutcome& outcome, const QDateTime& now) {
                return writer->Write(outcome, now);
            };
        });
}

void TableWindow::writeRowFiles(const RowFileTexts& texts, const RowFileWriter& writer) {
    const TableDocument* document = model_->document();
    if (document == nullptr) return;
    const std::optional<QString> folder = services_.askFolder(this, texts.folderTitle);
    if (!folder) return;
    std::vector<std::size_t> good;
    for (std::size_t row = 0; row < document->rowCount(); ++row) {
        const RowOutcome& outcome = document->outcome(row);
        if (outcome.calculated()) good.push_back(row);
    }
    const std::size_t skipped = document->rowCount() - good.size();
    if (good.empty()) {
        services_.showInformation(this, texts.noneWritten);
        return;
    }
    // An unusable folder is told before anything is written.
    const RowFileWrite writeRow = writer(folder->toStdString());

    const int total = static_cast<int>(good.size());
    QProgressDialog progress(texts.progress, QStringLiteral("Отмена"), 0, total, this);
    progress.setObjectName(QStringLiteral("RowFilesProgress"));
    progress.setWindowTitle(texts.progressTitle);
    // No other window may change the table while its rows are written.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kRowFilesProgressDelayMs);
    int written = 0;
    int tried = 0;
    QStringList failures;  // "строка N: why"
    for (const std::size_t row : good) {
        if (progress.wasCanceled()) break;
        const RowOutcome& outcome = document->outcome(row);
        try {
            writeRow(outcome, services_.now());
            ++written;
        } catch (const std::exception& error) {
            // As tarvex-calc: the row is told, and the run goes on.
            failures << QStringLiteral("строка %1: %2")
                            .arg(outcome.rowNumber)
                            .arg(QString::fromUtf8(error.what()));
        }
        progress.setValue(++tried);  // also lets the dialog's button be pressed
    }
    progress.reset();

    const QString where = QDir::toNativeSeparators(*folder);
    QString message = tried == total ? texts.written.arg(where).arg(written)
                                     : texts.interrupted.arg(where).arg(written).arg(total);
    if (skipped > 0) {
        message += QStringLiteral("\nСтроки с ошибками (%1) пропущены.").arg(skipped);
    }
    if (failures.isEmpty()) {
        services_.showInformation(this, message);
        return;
    }
    message += QStringLiteral("\nНе удалось сохранить (%1):").arg(failures.size());
    for (qsizetype i = 0; i < failures.size() && i < kFailuresListed; ++i) {
        message += u'\n' + failures[i];
    }
    if (failures.size() > kFailuresListed) {
        message += QStringLiteral("\n… и еще %1").arg(failures.size() - kFailuresListed);
    }
    services_.showError(this, message);
}

bool TableWindow::askToClose() {
    if (isLoading() || !hasUnsavedWork()) return true;
    const QString name = untitled_ ? QStringLiteral("новая таблица") : QFileInfo(path_).fileName();
    switch (services_.askUnsavedChanges(
        this,
        QStringLiteral("В таблице «%1» есть несохраненные изменения. Сохранить их?").arg(name))) {
        case WindowServices::UnsavedChoice::Save: return save();
        case WindowServices::UnsavedChoice::Discard: return true;
        case WindowServices::UnsavedChoice::Cancel: return false;
    }
    return false;
}

void TableWindow::closeAsAgreed() {
    closeAgreed_ = true;
    if (!close()) closeAgreed_ = false;
}

void TableWindow::closeEvent(QCloseEvent* event) {
    if (isLoading()) {
        loader_->cancel();
        event->accept();
        return;
    }
    bool agreed = closeAgreed_;
    if (!agreed) runGuarded([this, &agreed] { agreed = askToClose(); });
    if (agreed) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TableWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) emit activated();
}
