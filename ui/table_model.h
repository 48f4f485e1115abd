#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>
#include <QSortFilterProxyModel>

#include "engine/calc_types.h"
#include "table/margin_texts.h"
#include "table/table_document.h"

class QUndoStack;

// The table window's rows as a model: a view asks for the cells it shows, so
// a table of any length costs no widget per cell.
//
// Columns: the input columns under the file's own names, the six results and
// the error, then the five margin columns and the McKee estimate's two (the
// view hides them until they are switched on; they are worked out only for
// the rows shown). Input cells are
// editable, and an edit recalculates its row at once.
//
// Every edit (a cell, rows added, rows deleted) goes through the model's undo
// stack, so each can be taken back; the table counts as modified while the
// stack is away from its clean state (set when a document is set or saved).
class TableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kResultCount = static_cast<int>(tarvex::kResultTexts.size());
    // The margins, then the McKee estimate's strength and ratio.
    static constexpr int kMarginCount = static_cast<int>(tarvex::table::kMarginTexts.size()) + 2;

    explicit TableModel(QObject* parent = nullptr);
    ~TableModel() override;

    void setDocument(std::unique_ptr<tarvex::table::TableDocument> document);
    // Null until a document is set.
    const tarvex::table::TableDocument* document() const { return document_.get(); }
    QUndoStack* undoStack() const { return undoStack_; }

    int inputColumnCount() const;
    int errorColumn() const { return inputColumnCount() + kResultCount; }
    int firstMarginColumn() const { return errorColumn() + 1; }
    bool isMarginColumn(int column) const { return column >= firstMarginColumn(); }

    bool rowHasError(int row) const;
    int errorRowCount() const { return errorRows_; }

    // Edits, added and deleted rows since the document was set or last saved.
    bool isModified() const;
    // Marks the table as saved as it stands now.
    void setSaved();

    // The fields a new row starts with: the window's defaults (stack 8,
    // three-layer, no flags) in the columns that hold them.
    std::vector<std::string> defaultFields() const;
    // Adds a row of `fields` (in the header's order) before `row`, as one edit.
    void addRow(int row, std::vector<std::string> fields);
    // Deletes the rows (any order) as one edit.
    void removeRowSet(std::vector<int> rows);

    // How a cell sorts: numbers (with the table's decimal separator; a
    // margin's sign and " %" allowed) by value and before texts, texts by
    // their characters, empty cells last.
    struct SortKey {
        enum Kind { Number, Text, Empty } kind = Empty;
        double number = 0;
        // A text's own characters; valid until the table next changes.
        std::string_view text;
    };
    SortKey sortKey(int row, int column) const;
    // Orders two rows by their keys in a column (texts compared as they stand).
    bool keyLess(const SortKey& left, int leftRow, const SortKey& right, int rightRow,
                 int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // New rows hold the defaults (see defaultFields).
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

signals:
    void modifiedChanged(bool modified);
    // The number of rows or of rows with errors changed.
    void countsChanged();

private:
    friend class CellEdit;
    friend class RowsAdded;
    friend class RowsRemoved;
    using RowCopy = tarvex::table::TableDocument::RowCopy;

    // The edits' own steps, each announced to the views.
    void setField(int row, int column, std::string text);
    void replaceRow(int row, RowCopy copy);
    void insertFields(int row, const std::vector<std::vector<std::string>>& rows);
    void putRows(int row, std::vector<RowCopy> copies);
    std::vector<RowCopy> takeRows(int row, int count);

    std::string_view cellText(int row, int column) const;
    // What a cell shows: a board of 0/1 by its name, a flag of 0/1 as да/нет.
    QString shownText(int row, int column) const;
    // The text to store for what was typed into a cell: да/нет become the
    // flag's 1/0, which every reader of the table takes.
    std::string storedText(int column, const QString& typed) const;
    const tarvex::table::RowMarginTexts& marginTexts(int row) const;
    void insertMarginPlaces(int row, int count);
    void rowChanged(int row, bool hadError);
    void recountErrors();

    std::unique_ptr<tarvex::table::TableDocument> document_;
    QUndoStack* undoStack_;
    std::string separator_;  // the decimal separator in UTF-8, for sorting
    // Where the stack, board and flag columns stand; -1 when absent.
    int stackColumn_ = -1;
    int boardColumn_ = -1;
    std::vector<int> flagColumns_;
    // Worked out when first asked for; cleared when the row changes. Empty
    // until the margins of some row are asked for.
    mutable std::vector<std::optional<tarvex::table::RowMarginTexts>> margins_;
    int errorRows_ = 0;
    QIcon errorIcon_;
};

// What the view shows of the model: all rows or only those with errors, in
// the file's order or sorted by a column. A sort works out each row's key
// once, not in every comparison.
class TableFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TableFilterModel(TableModel* source, QObject* parent = nullptr);

    void setErrorsOnly(bool errorsOnly);
    bool errorsOnly() const { return errorsOnly_; }

    void sort(int column, Qt::SortOrder order) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TableModel* source_;
    bool errorsOnly_ = false;
    // The keys of every source row in `keyColumn_`, while they hold.
    std::vector<TableModel::SortKey> keys_;
    int keyColumn_ = -1;
};
