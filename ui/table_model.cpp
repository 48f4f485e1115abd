#include "ui/table_model.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <utility>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QStyle>

#include "engine/result_captions.h"
#include "engine/calc_types.h"
#include "engine/utf8.h"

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
constexpr ColumnTitle kMarginTitles[] = {
    {"Наибольший\nштабель, шт",
     "Наибольшее число ящиков в штабеле, при котором марка строки еще подходит"},
    {"Наибольшая масса\nбрутто, кг",
     "Наибольшая масса брутто, при которой марка строки еще подходит при этом штабеле"},
    {"Запас по\nпродавливанию", "Запас марки по продавливанию, % от требования"},
    {"Запас по\nразрыву", "Запас марки по разрыву, % от требования"},
    {"Запас по торцевому\nсжатию", "Запас марки по торцевому сжатию, % от требования"},
};
static_assert(std::size(kResultTitles) == TableModel::kResultCount);
static_assert(std::size(kMarginTitles) == TableModel::kMarginCount);

// A light red under every cell of a row with an error, and the error itself
// in bold dark red: such rows stand out in a long table.
const QColor kErrorBackground(255, 224, 224);
const QColor kErrorText(160, 0, 0);

// How a cell sorts: numbers first, by value; then texts; empty cells last.
struct SortKey {
    enum Kind { Number, Text, Empty } kind;
    double number = 0;
    std::string_view text;
};

SortKey KeyOf(std::string_view text, std::string_view separator) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {SortKey::Empty, 0, {}};
    std::string_view number = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // A margin: "+9,1 %".
    if (number.ends_with(" %")) number.remove_suffix(2);
    if (number.starts_with('+')) number.remove_prefix(1);
    char digits[64];
    std::size_t size = 0;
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
        if (error == std::errc() && end == digits + size) return {SortKey::Number, value, {}};
    }
    return {SortKey::Text, 0, text};
}

}  // namespace

TableModel::TableModel(QObject* parent) : QAbstractTableModel(parent) {
    if (QApplication::style() != nullptr) {
        errorIcon_ = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
}

TableModel::~TableModel() = default;

void TableModel::setDocument(std::unique_ptr<TableDocument> document) {
    beginResetModel();
    document_ = std::move(document);
    separator_ = tarvex::EncodeUtf8(document_->decimalSeparator());
    margins_.clear();
    margins_.resize(document_->rowCount());
    errorRows_ = 0;
    for (std::size_t row = 0; row < document_->rowCount(); ++row) {
        if (!document_->outcome(row).error.empty()) ++errorRows_;
    }
    modified_ = false;
    endResetModel();
    emit countsChanged();
    emit modifiedChanged(false);
}

int TableModel::inputColumnCount() const {
    return document_ ? static_cast<int>(document_->header().size()) : 0;
}

bool TableModel::rowHasError(int row) const {
    return document_ && !document_->outcome(static_cast<std::size_t>(row)).error.empty();
}

void TableModel::setModified(bool modified) {
    if (modified_ == modified) return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

int TableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !document_) return 0;
    return static_cast<int>(document_->rowCount());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !document_) return 0;
    return firstMarginColumn() + kMarginCount;
}

const RowMarginTexts& TableModel::marginTexts(int row) const {
    std::unique_ptr<RowMarginTexts>& texts = margins_[static_cast<std::size_t>(row)];
    if (!texts) {
        texts = std::make_unique<RowMarginTexts>(
            tarvex::table::MarginTextsOf(document_->outcome(static_cast<std::size_t>(row))));
    }
    return *texts;
}

std::string_view TableModel::cellText(int row, int column) const {
    const auto at = static_cast<std::size_t>(row);
    const int inputs = inputColumnCount();
    if (column < inputs) return document_->fields(at)[static_cast<std::size_t>(column)];
    const RowOutcome& outcome = document_->outcome(at);
    if (column < errorColumn()) {
        return outcome.result.*tarvex::kResultTexts[static_cast<std::size_t>(column - inputs)];
    }
    if (column == errorColumn()) return outcome.error;
    return marginTexts(row).*
           tarvex::table::kMarginTexts[static_cast<std::size_t>(column - firstMarginColumn())];
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!document_ || !index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return Text(cellText(row, column));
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
    if (index.isValid() && index.column() < inputColumnCount()) flags |= Qt::ItemIsEditable;
    return flags;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!document_ || !index.isValid() || role != Qt::EditRole ||
        index.column() >= inputColumnCount()) {
        return false;
    }
    const int row = index.row();
    std::string text = value.toString().toStdString();
    if (cellText(row, index.column()) == text) return false;
    const bool hadError = rowHasError(row);
    document_->SetField(static_cast<std::size_t>(row), static_cast<std::size_t>(index.column()),
                        std::move(text));
    rowChanged(row, hadError);
    setModified(true);
    return true;
}

void TableModel::rowChanged(int row, bool hadError) {
    margins_[static_cast<std::size_t>(row)].reset();
    const bool hasError = rowHasError(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    if (hasError != hadError) {
        errorRows_ += hasError ? 1 : -1;
        emit headerDataChanged(Qt::Vertical, row, row);
        emit countsChanged();
    }
}

bool TableModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (!document_ || parent.isValid() || count <= 0 || row < 0 || row > rowCount()) return false;
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(row + i);
        document_->InsertRow(at);
        margins_.insert(margins_.begin() + static_cast<std::ptrdiff_t>(at), nullptr);
        if (rowHasError(row + i)) ++errorRows_;
    }
    endInsertRows();
    emit countsChanged();
    setModified(true);
    return true;
}

bool TableModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (!document_ || parent.isValid() || count <= 0 || row < 0 || row + count > rowCount()) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    // From the last: each removal then moves only the rows after the block.
    for (int i = row + count - 1; i >= row; --i) {
        if (rowHasError(i)) --errorRows_;
        document_->RemoveRow(static_cast<std::size_t>(i));
    }
    margins_.erase(margins_.begin() + row, margins_.begin() + row + count);
    endRemoveRows();
    emit countsChanged();
    setModified(true);
    return true;
}

bool TableModel::lessThan(int leftRow, int rightRow, int column) const {
    const SortKey left = KeyOf(cellText(leftRow, column), separator_);
    const SortKey right = KeyOf(cellText(rightRow, column), separator_);
    if (left.kind != right.kind) return left.kind < right.kind;
    if (left.kind == SortKey::Number) return left.number < right.number;
    return left.text < right.text;
}

TableFilterModel::TableFilterModel(TableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
    setSourceModel(source);
}

void TableFilterModel::setErrorsOnly(bool errorsOnly) {
    if (errorsOnly_ == errorsOnly) return;
    errorsOnly_ = errorsOnly;
    invalidateRowsFilter();
}

void TableFilterModel::sort(int column, Qt::SortOrder order) {
    // Sorting by a margin works out every row's margins first: a moment on a
    // long table.
    const bool slow = source_->isMarginColumn(column) && source_->rowCount() > 1000;
    if (slow) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QSortFilterProxyModel::sort(column, order);
    if (slow) QGuiApplication::restoreOverrideCursor();
}

bool TableFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return !errorsOnly_ || source_->rowHasError(sourceRow);
}

bool TableFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return source_->lessThan(left.row(), right.row(), left.column());
}
