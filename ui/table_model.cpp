/*
 * Presents a calculated table to Qt's views: the file's own columns, then the results, the error
 * and the margins, with a proxy that sorts and filters the rows. Edits become commands on
 * undoStack_, whose redo() and undo() call back into setField(), replaceRow(), insertFields(),
 * putRows() and takeRows(). Those change the document, keep the error count and the cached margin
 * texts in step with it, and tell the views. The proxy reads the same cells through sortKey() and
 * holds its sort keys only until the source changes.
 */
#include "ui/table_model.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <utility>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QStyle>
#include <QUndoStack>

#include "engine/result_captions.h"
#include "engine/calc_types.h"
#include "engine/stack_count.h"
#include "engine/utf8.h"
#include "table/columns.h"
#include "table/mckee_columns.h"
#include "ui/table_edits.h"

using tarvex::table::Column;
using tarvex::table::RowMarginTexts;
using tarvex::table::RowOutcome;
using tarvex::table::TableDocument;

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The result columns' short titles, with the main window's captions as their
// tips (kResultCaptions), then the error column's title and tip.
struct ColumnTitle {
    const char* title;
    const char* tip;
};
// Two lines each where that keeps a column narrow, as in the grade margins dialog.
constexpr const char* kResultTitles[] = {
    "Усилие,\nН",          "Масса груза,\nкг", "Торцевое\nсжатие, кН/м",
    "Продавливание,\nМПа", "Разрыв,\nкН/м",    "Марка",
};
constexpr ColumnTitle kErrorTitle = {"Ошибка", "Почему строку не удалось рассчитать"};
// In the order in which cellText() numbers the margin columns: both count from
// firstMarginColumn(), so a title moved here must move there too.
constexpr ColumnTitle kMarginTitles[] = {
    {"Наибольший\nштабель, шт",
     "Наибольшее число ящиков в штабеле, при котором марка строки еще подходит"},
    {"Наибольшая масса\nбрутто, кг",
     "Наибольшая масса брутто, при которой марка строки еще подходит при этом штабеле"},
    {"Запас по\nпродавливанию", "Запас марки по продавливанию, % от требования"},
    {"Запас по\nразрыву", "Запас марки по разрыву, % от требования"},
    {"Запас по торцевому\nсжатию", "Запас марки по торцевому сжатию, % от требования"},
    {"BCT по\nМак-Ки, Н",
     "Сопротивление ящика сжатию в марке строки по формуле Мак-Ки (справочно), Н"},
    {"BCT / P", "Отношение оценки по формуле Мак-Ки к усилию P; меньше 1 — марка не подходит"},
};
// headerData() indexes both title tables by column without a check of its own, so a count that
// differs must fail here.
static_assert(std::size(kResultTitles) == TableModel::kResultCount);
static_assert(std::size(kMarginTitles) == TableModel::kMarginCount);

// A light red under every cell of a row with an error, and the error itself
// in bold dark red: such rows stand out in a long table.
const QColor kErrorBackground(255, 224, 224);
const QColor kErrorText(160, 0, 0);

// What a flag of 0/1 shows, and what the user may type for it.
const QString kYes = QStringLiteral("да");
const QString kNo = QStringLiteral("нет");

// The text between the spaces around it.
std::string_view Trimmed(std::string_view text) {
    // Only the space character counts; a tab stays part of the text. A text of spaces alone gives
    // an empty view.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Sorts a cell's text into empty, number or text. With a comma as the separator, "+9,1 %" loses
// its " %" and its plus, becomes "9.1" and gives the number 9.1. A text key keeps the cell's text
// as it was, spaces included.
TableModel::SortKey KeyOf(std::string_view text, std::string_view separator) {
    using Key = TableModel::SortKey;
    std::string_view number = Trimmed(text);
    if (number.empty()) return {Key::Empty, 0, {}};
    // A margin: "+9,1 %".
    if (number.ends_with(" %")) number.remove_suffix(2);
    if (number.starts_with('+')) number.remove_prefix(1);
    char digits[64];
    std::size_t size = 0;
    // A text that fills all 64 places may have been cut short, so the test below treats it as text
    // and not as a number.
    for (std::size_t i = 0; i < number.size() && size < sizeof digits;) {
        if (!separator.empty() && number.substr(i).starts_with(separator)) {
            digits[size++] = '.';
            i += separator.size();
        } else {
            digits[size++] = number[i++];
        }
    }
    // Only what begins like a number: from_chars would take "inf" and "nan" too.
    const bool numeric =
        size > 0 && size < sizeof digits &&
        ((digits[0] >= '0' && digits[0] <= '9') || digits[0] == '-' || digits[0] == '.');
    if (numeric) {
        double value = 0;
        const auto [end, error] = std::from_chars(digits, digits + size, value);
        // The whole text must be used up: "12 kg" stops after the 12 and sorts as text, as does a
        // number too large for a double.
        if (error == std::errc() && end == digits + size) return {Key::Number, value, {}};
    }
    return {Key::Text, 0, text};
}

}  // namespace

TableModel::TableModel(QObject* parent)
    : QAbstractTableModel(parent), undoStack_(new QUndoStack(this)) {
    if (QApplication::style() != nullptr) {
        errorIcon_ = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    // The stack reports only a change of its clean state, so a second edit after the first sends
    // no further modifiedChanged().
    connect(undoStack_, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modifiedChanged(!clean); });
}

TableModel::~TableModel() = default;

// Takes over a document, which must not be null, and drops everything derived from the one before.
// The undo stack is cleared first, since its commands name rows by number and would hit the wrong
// rows in a new table.
void TableModel::setDocument(std::unique_ptr<TableDocument> document) {
    beginResetModel();
    undoStack_->clear();
    document_ = std::move(document);
    separator_ = tarvex::EncodeUtf8(document_->decimalSeparator());
    const tarvex::table::ColumnMap columns =
        tarvex::table::ColumnMap::FromHeader(document_->header());
    const auto place = [&columns](Column column) {
        const std::optional<std::size_t> index = columns.Index(column);
        // A column the file lacks gets -1, which equals no real column, so later comparisons need
        // no extra check.
        return index ? static_cast<int>(*index) : -1;
    };
    stackColumn_ = place(Column::Stack);
    boardColumn_ = place(Column::Board);
    flagColumns_.clear();
    for (const Column flag : {Column::Cutouts, Column::ProductLoad, Column::Humid}) {
        if (place(flag) >= 0) flagColumns_.push_back(place(flag));
    }
    // Empty means that no margins have been asked for yet; marginTexts() then makes one place for
    // each row.
    margins_.clear();
    recountErrors();
    endResetModel();
    emit countsChanged();
    // Sent in any case: clearing a stack that was already clean emits nothing.
    emit modifiedChanged(false);
}

// A full count for a new document. Edits afterwards only add or subtract the rows they touch, so
// each of them must compare a row's error before and after.
void TableModel::recountErrors() {
    errorRows_ = 0;
    for (std::size_t row = 0; row < document_->rowCount(); ++row) {
        if (!document_->outcome(row).error.empty()) ++errorRows_;
    }
}

// Zero without a document, so callers such as flags() need no check of their own.
int TableModel::inputColumnCount() const {
    return document_ ? static_cast<int>(document_->header().size()) : 0;
}

bool TableModel::rowHasError(int row) const {
    return document_ && !document_->outcome(static_cast<std::size_t>(row)).error.empty();
}

// Asked of the undo stack, so undoing back to the state last saved makes the table unmodified
// again.
bool TableModel::isModified() const { return !undoStack_->isClean(); }

void TableModel::setSaved() { undoStack_->setClean(); }

// The texts of a new row, one for each column of the file. Those not set here stay empty, and a
// default whose column the file lacks is skipped.
std::vector<std::string> TableModel::defaultFields() const {
    std::vector<std::string> fields(static_cast<std::size_t>(inputColumnCount()));
    const auto set = [&fields](int column, std::string_view text) {
        if (column >= 0) fields[static_cast<std::size_t>(column)] = std::string(text);
    };
    set(stackColumn_, std::to_string(tarvex::kDefaultStackCount));
    set(boardColumn_, tarvex::BoardTypeName(tarvex::BoardType::ThreeLayer));
    for (const int flag : flagColumns_) set(flag, "0");
    return fields;
}

void TableModel::addRow(int row, std::vector<std::string> fields) {
    // A row equal to rowCount() is allowed and appends; one beyond either end is ignored.
    if (!document_ || row < 0 || row > rowCount()) return;
    std::vector<std::vector<std::string>> rows;
    rows.push_back(std::move(fields));
    // The push runs redo() at once, so the row is in the table when this returns. The stack owns
    // the command.
    undoStack_->push(new RowsAdded(*this, row, std::move(rows)));
}

void TableModel::removeRowSet(std::vector<int> rows) {
    if (!document_) return;
    // Sorted first, because unique() drops only neighbouring repeats and RowsRemoved needs
    // ascending rows to join them into runs. In a table of 10 rows, 5, 3, 3, 4, 99 becomes 3, 4,
    // 5: one run of three.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [this](int row) { return row < 0 || row >= rowCount(); });
    if (rows.empty()) return;
    undoStack_->push(new RowsRemoved(*this, rows));
}

int TableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the children of a cell, and a flat table has none.
    if (parent.isValid() || !document_) return 0;
    return static_cast<int>(document_->rowCount());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !document_) return 0;
    return firstMarginColumn() + kMarginCount;
}

void TableModel::insertMarginPlaces(int row, int count) {
    // All at once: a block of rows moves the places after it only once.
    if (margins_.empty()) return;
    // The new places are empty and get filled when asked for; rows further down keep their texts.
    // Without this, marginTexts() would give a row the texts of another, or read past the end.
    margins_.insert(margins_.begin() + row, static_cast<std::size_t>(count), std::nullopt);
}

// Works out a row's margin texts on first use and keeps them until rowChanged() resets them. The
// reference points into margins_, so it must not be held while rows are added or removed.
const RowMarginTexts& TableModel::marginTexts(int row) const {
    // One place a row, made when margins are first asked for: a table whose
    // margins are never shown costs nothing, and one whose are costs no
    // allocation a row.
    if (margins_.empty()) margins_.resize(document_->rowCount());
    std::optional<RowMarginTexts>& texts = margins_[static_cast<std::size_t>(row)];
    if (!texts) {
        const RowOutcome& outcome = document_->outcome(static_cast<std::size_t>(row));
        texts = tarvex::table::MarginTextsOf(outcome);
        tarvex::table::FillMcKeeTexts(outcome, *texts);
    }
    return *texts;
}

// The one place that maps a column to its raw text; showing, editing and sorting all start here.
// The row and column must be in range. The result is a view, so use it before the table changes.
std::string_view TableModel::cellText(int row, int column) const {
    const auto at = static_cast<std::size_t>(row);
    const int inputs = inputColumnCount();
    if (column < inputs) return document_->fields(at)[static_cast<std::size_t>(column)];
    const RowOutcome& outcome = document_->outcome(at);
    if (column < errorColumn()) {
        return outcome.result.*tarvex::kResultTexts[static_cast<std::size_t>(column - inputs)];
    }
    if (column == errorColumn()) return document_->shownError(at);
    const RowMarginTexts& margins = marginTexts(row);
    const auto margin = static_cast<std::size_t>(column - firstMarginColumn());
    if (margin < tarvex::table::kMarginTexts.size()) {
        return margins.*tarvex::table::kMarginTexts[margin];
    }
    // Past the end of kMarginTexts the first column is bctMcKee and any later one bctRatio, so a
    // further margin column would show bctRatio until it gets its own case.
    return margin == tarvex::table::kMarginTexts.size() ? margins.bctMcKee : margins.bctRatio;
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!document_ || !index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        // Both roles give the same text, so an editor opens with what the cell shows. setData()
        // relies on this to tell an untouched cell.
        case Qt::EditRole: return shownText(row, column);
        case Qt::ToolTipRole:
            if (column == errorColumn() && rowHasError(row)) return Text(cellText(row, column));
            return {};
        case Qt::BackgroundRole:
            if (rowHasError(row)) return kErrorBackground;
            return {};
        case Qt::ForegroundRole:
            if (column == errorColumn()) return kErrorText;
            return {};
        case Qt::FontRole:
            if (column == errorColumn()) {
                // Only the weight: the family and size stay the view's.
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::TextAlignmentRole:
            // Numbers line up on the right; the grade and the error read as text.
            if (column >= inputColumnCount() && column != errorColumn() &&
                column != errorColumn() - 1) {
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            }
            return {};
        default: return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!document_) return {};
    if (orientation == Qt::Vertical) {
        // The row's place in the table, from 1, also while the view is sorted.
        if (role == Qt::DisplayRole) return section + 1;
        if (role == Qt::DecorationRole && rowHasError(section)) return errorIcon_;
        return {};
    }
    const int inputs = inputColumnCount();
    if (section < inputs) {
        if (role == Qt::DisplayRole) {
            return Text(document_->header()[static_cast<std::size_t>(section)]);
        }
        return {};
    }
    // Stays for the error column itself; result columns return before it is used, and margin
    // columns replace it.
    ColumnTitle title = kErrorTitle;
    if (section < errorColumn()) {
        const auto result = static_cast<std::size_t>(section - inputs);
        const std::string_view caption = tarvex::kResultCaptions[result].caption;
        if (role == Qt::DisplayRole) return QString::fromUtf8(kResultTitles[result]);
        if (role == Qt::ToolTipRole) return Text(caption);
        return {};
    }
    if (section > errorColumn()) title = kMarginTitles[section - firstMarginColumn()];
    if (role == Qt::DisplayRole) return QString::fromUtf8(title.title);
    if (role == Qt::ToolTipRole) return QString::fromUtf8(title.tip);
    return {};
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the file's own columns can be typed into; the rest are calculated from them.
    if (index.isValid() && index.column() < inputColumnCount()) flags |= Qt::ItemIsEditable;
    return flags;
}

// Turns a finished edit into an undo step. False means that the edit was refused or changed
// nothing, and then no step is added.
bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!document_ || !index.isValid() || role != Qt::EditRole ||
        index.column() >= inputColumnCount()) {
        return false;
    }
    const int row = index.row();
    const int column = index.column();
    const QString typed = value.toString();
    // The text as shown (a board's name for its 0/1, say) changes nothing:
    // the file keeps what it held.
    if (typed == shownText(row, column)) return false;
    std::string text = storedText(column, typed);
    // Catches another spelling of the same value: "ДА" typed over a stored "1" differs from the
    // shown "да", yet is stored as "1" again.
    if (cellText(row, column) == text) return false;
    undoStack_->push(new CellEdit(*this, row, column, std::move(text)));
    return true;
}

// Shows a board or flag cell holding 0 or 1 as words. Any other text there appears as it stands,
// so a wrong entry stays visible and can be corrected.
QString TableModel::shownText(int row, int column) const {
    const std::string_view text = cellText(row, column);
    const bool flag =
        std::find(flagColumns_.begin(), flagColumns_.end(), column) != flagColumns_.end();
    if (column == boardColumn_ || flag) {
        const std::string_view value = Trimmed(text);
        if (value == "0" || value == "1") {
            const bool one = value == "1";
            if (flag) return one ? kYes : kNo;
            return Text(tarvex::BoardTypeName(one ? tarvex::BoardType::FiveLayer
                                                  : tarvex::BoardType::ThreeLayer));
        }
    }
    return Text(text);
}

// The way back from shownText(), for flags alone: "да" and "нет", in any case and with spaces
// around them, become "1" and "0". A board's name is stored as typed, and so is any other text.
std::string TableModel::storedText(int column, const QString& typed) const {
    if (std::find(flagColumns_.begin(), flagColumns_.end(), column) != flagColumns_.end()) {
        const QString answer = typed.trimmed();
        if (answer.compare(kYes, Qt::CaseInsensitive) == 0) return "1";
        if (answer.compare(kNo, Qt::CaseInsensitive) == 0) return "0";
    }
    return typed.toStdString();
}

// Called by CellEdit. A direct call would change the cell without an undo step, and later undo
// steps would not know of it.
void TableModel::setField(int row, int column, std::string text) {
    // Must be read before the change: rowChanged() compares it with the new state to correct the
    // error count.
    const bool hadError = rowHasError(row);
    document_->SetField(static_cast<std::size_t>(row), static_cast<std::size_t>(column),
                        std::move(text));
    rowChanged(row, hadError);
}

void TableModel::replaceRow(int row, RowCopy copy) {
    const bool hadError = rowHasError(row);
    document_->ReplaceRow(static_cast<std::size_t>(row), std::move(copy));
    rowChanged(row, hadError);
}

void TableModel::rowChanged(int row, bool hadError) {
    // Dropped before the signal goes out, since views may read the margins again while they handle
    // it.
    if (!margins_.empty()) margins_[static_cast<std::size_t>(row)].reset();
    const bool hasError = rowHasError(row);
    // The whole row, because one new input can change its results, error and margins.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    if (hasError != hadError) {
        errorRows_ += hasError ? 1 : -1;
        emit headerDataChanged(Qt::Vertical, row, row);
        emit countsChanged();
    }
}

// Qt's entry point for adding blank rows. It does not announce the insertion itself:
// insertFields(), run by the push, does, and doing it twice would upset the views.
bool TableModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (!document_ || parent.isValid() || count <= 0 || row < 0 || row > rowCount()) return false;
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(count), defaultFields());
    undoStack_->push(new RowsAdded(*this, row, std::move(rows)));
    return true;
}

bool TableModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (!document_ || parent.isValid() || count <= 0 || row < 0 || row + count > rowCount()) {
        return false;
    }
    std::vector<int> rows(static_cast<std::size_t>(count));
    // Row 4 with a count of 3 gives 4, 5, 6: ascending and without repeats, as RowsRemoved
    // requires.
    for (int i = 0; i < count; ++i) rows[static_cast<std::size_t>(i)] = row + i;
    undoStack_->push(new RowsRemoved(*this, rows));
    return true;
}

// Does the work of RowsAdded::redo(). The list must not be empty, since Qt needs a last row no
// smaller than the first. Two rows added at 5 end up at 5 and 6, in the order given.
void TableModel::insertFields(int row, const std::vector<std::vector<std::string>>& rows) {
    const int count = static_cast<int>(rows.size());
    beginInsertRows({}, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(row + i);
        document_->InsertRow(at, rows[static_cast<std::size_t>(i)]);
        if (rowHasError(row + i)) ++errorRows_;
    }
    // Before endInsertRows(), because the views may ask for the new cells as soon as that is
    // called.
    insertMarginPlaces(row, count);
    endInsertRows();
    emit countsChanged();
}

// The counterpart of takeRows(): puts its copies back in the same order and counts their errors
// again. The copies are used up, so a later redo has to take new ones.
void TableModel::putRows(int row, std::vector<RowCopy> copies) {
    const int count = static_cast<int>(copies.size());
    beginInsertRows({}, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(row + i);
        document_->PutRow(at, std::move(copies[static_cast<std::size_t>(i)]));
        if (rowHasError(row + i)) ++errorRows_;
    }
    insertMarginPlaces(row, count);
    endInsertRows();
    emit countsChanged();
}

// Removes a block and hands back its rows for a later putRows(). For row 4 and a count of 3 it
// goes through 6, 5, 4 but fills places 2, 1, 0, so the copies come out in table order.
std::vector<TableModel::RowCopy> TableModel::takeRows(int row, int count) {
    std::vector<RowCopy> copies(static_cast<std::size_t>(count));
    beginRemoveRows({}, row, row + count - 1);
    // From the last: each removal then moves only the rows after the block.
    for (int i = row + count - 1; i >= row; --i) {
        // Asked before the removal; afterwards this number belongs to another row or to none.
        if (rowHasError(i)) --errorRows_;
        copies[static_cast<std::size_t>(i - row)] = document_->CopyRow(static_cast<std::size_t>(i));
        document_->RemoveRow(static_cast<std::size_t>(i));
    }
    if (!margins_.empty()) margins_.erase(margins_.begin() + row, margins_.begin() + row + count);
    endRemoveRows();
    emit countsChanged();
    return copies;
}

TableModel::SortKey TableModel::sortKey(int row, int column) const {
    // Made from the raw text, not the shown one, so a flag sorts by its 0 or 1 and not by the
    // words for them.
    return KeyOf(cellText(row, column), separator_);
}

// Orders by kind first, so numbers never mix with texts. Two empty cells count as equal, which a
// sort needs to give a consistent order. Texts are read from the table again and compared byte by
// byte.
bool TableModel::keyLess(const SortKey& left, int leftRow, const SortKey& right, int rightRow,
                         int column) const {
    if (left.kind != right.kind) return left.kind < right.kind;
    if (left.kind == SortKey::Number) return left.number < right.number;
    if (left.kind == SortKey::Empty) return false;
    return cellText(leftRow, column) < cellText(rightRow, column);
}

TableFilterModel::TableFilterModel(TableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
    // Connected before the proxy's own handlers, so that a re-sort after a
    // change never meets a key that no longer holds: until the next sort the
    // keys are worked out as asked.
    connect(source, &QAbstractItemModel::dataChanged, this, [this] { keys_.clear(); });
    for (const auto signal :
         {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved}) {
        // The keys are found by source row number, and rows that come or go would shift those
        // numbers under them.
        connect(source, signal, this, [this] { keys_.clear(); });
    }
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keys_.clear(); });
    setSourceModel(source);
}

void TableFilterModel::setErrorsOnly(bool errorsOnly) {
    if (errorsOnly_ == errorsOnly) return;
    errorsOnly_ = errorsOnly;
    invalidateRowsFilter();
}

// Prepares one key for each source row, also for rows the filter hides, and then lets Qt sort.
// This way a cell is parsed once and not at every comparison. A negative column prepares no keys
// and brings back the source's order.
void TableFilterModel::sort(int column, Qt::SortOrder order) {
    // Sorting by a margin works out every row's margins first: a moment on a
    // long table.
    const bool slow = source_->isMarginColumn(column) && source_->rowCount() > 1000;
    if (slow) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    keys_.clear();
    keyColumn_ = column;
    if (column >= 0) {
        const int rows = source_->rowCount();
        keys_.reserve(static_cast<std::size_t>(rows));
        std::vector<std::pair<std::string_view, int>> texts;
        for (int row = 0; row < rows; ++row) {
            keys_.push_back(source_->sortKey(row, column));
            if (keys_.back().kind == TableModel::SortKey::Text) {
                texts.emplace_back(keys_.back().text, row);
            }
        }
        // Texts are ordered once here, side by side in one array, and compared
        // by their rank from then on.
        std::sort(texts.begin(), texts.end());
        double rank = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Equal texts share a rank: "a", "b", "b", "c" get 0, 1, 1, 2. lessThan() then finds
            // neither "b" smaller than the other.
            if (i > 0 && texts[i - 1].first < texts[i].first) ++rank;
            keys_[static_cast<std::size_t>(texts[i].second)].number = rank;
        }
    }
    // Only now, since the sort calls lessThan(), which reads the keys made above.
    QSortFilterProxyModel::sort(column, order);
    if (slow) QGuiApplication::restoreOverrideCursor();
}

bool TableFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return !errorsOnly_ || source_->rowHasError(sourceRow);
}

// Qt passes indexes of the source model here, so their rows can look up keys_ directly, however
// the view is sorted at the moment.
bool TableFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int column = left.column();
    const int leftRow = left.row();
    const int rightRow = right.row();
    // Keys made for another column, or dropped after a change, are of no use here; the slower
    // comparison at the end gives the order then.
    if (column == keyColumn_ && !keys_.empty()) {
        // A text's key holds its rank among the column's texts.
        const TableModel::SortKey& a = keys_[static_cast<std::size_t>(leftRow)];
        const TableModel::SortKey& b = keys_[static_cast<std::size_t>(rightRow)];
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.kind != TableModel::SortKey::Empty && a.number < b.number;
    }
    // Rows come and go seldom; until the next sort their keys are worked out as asked.
    return source_->keyLess(source_->sortKey(leftRow, column), leftRow,
                            source_->sortKey(rightRow, column), rightRow, column);
}
