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

// The table window's rows as a model: a view asks for the cells it shows, so
// a table of any length costs no widget per cell.
//
// Columns: the input columns under the file's own names, the six results and
// the error, then the five margin columns (the view hides them until they are
// switched on; they are worked out only for the rows shown). Input cells are
// editable, and an edit recalculates its row at once.
class TableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kResultCount = static_cast<int>(tarvex::kResultTexts.size());
    static constexpr int kMarginCount = static_cast<int>(tarvex::table::kMarginTexts.size());

    explicit TableModel(QObject* parent = nullptr);
    ~TableModel() override;

    void setDocument(std::unique_ptr<tarvex::table::TableDocument> document);
    // Null until a document is set.
    const tarvex::table::TableDocument* document() const { return document_.get(); }

    int inputColumnCount() const;
    int errorColumn() const { return inputColumnCount() + kResultCount; }
    int firstMarginColumn() const { return errorColumn() + 1; }
    bool isMarginColumn(int column) const { return column >= firstMarginColumn(); }

    bool rowHasError(int row) const;
    int errorRowCount() const { return errorRows_; }

    // Edits, added and deleted rows since the document was set or last saved.
    bool isModified() const { return modified_; }
    void setModified(bool modified);

    // Orders two rows by a column: numbers (with the table's decimal
    // separator; a margin's sign and " %" allowed) by value and before texts,
    // texts by their characters, empty cells last.
    bool lessThan(int leftRow, int rightRow, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

signals:
    void modifiedChanged(bool modified);
    // The number of rows or of rows with errors changed.
    void countsChanged();

private:
    std::string_view cellText(int row, int column) const;
    const tarvex::table::RowMarginTexts& marginTexts(int row) const;
    void rowChanged(int row, bool hadError);

    std::unique_ptr<tarvex::table::TableDocument> document_;
    std::string separator_;  // the decimal separator in UTF-8, for sorting
    // Worked out when first asked for; cleared when the row changes.
    mutable std::vector<std::unique_ptr<tarvex::table::RowMarginTexts>> margins_;
    int errorRows_ = 0;
    bool modified_ = false;
    QIcon errorIcon_;
};

// What the view shows of the model: all rows or only those with errors, in
// the file's order or sorted by a column.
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
};
