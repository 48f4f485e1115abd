#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "table/columns.h"
#include "table/row_processor.h"
#include "table/text_encoding.h"

namespace tarvex::table {

struct TableLoadOptions {
    char32_t decimalSeparator =
        U'.';  // for text cells and CSV fields; workbook number cells always read with '.'
    Encoding encoding = Encoding::Auto;  // CSV only
    std::string sheet;                   // workbook only; empty: the first worksheet
};

// What the margin columns show for one row: the largest stack, the largest
// gross mass and the reported grade's three margins, as the grade margins
// dialog words them. The CLI's margin columns and the table window's come
// from this one function.
struct RowMarginTexts {
    std::string maxStack, maxMass, burstMargin, tearMargin, edgeCrushMargin;
};
// Empty texts for a row with an error or without a named grade.
RowMarginTexts MarginTextsOf(const RowOutcome& outcome, char32_t decimalSeparator);

// Progress of a long step, in units the step chooses (bytes of a file read):
// return false to cancel, and the step throws TableCancelled.
using TableProgress = std::function<bool(std::size_t done, std::size_t total)>;

// The message to show the user, worded as tarvex-calc words it.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A step was cancelled through its TableProgress; nothing was changed.
class TableCancelled : public std::runtime_error {
public:
    TableCancelled() : std::runtime_error("cancelled") {}
};

// A whole table of boxes in memory, every row calculated: what the table
// window shows and edits. The same rules, results and messages as tarvex-calc.
class TableDocument {
public:
    // Reads a whole table from a file (UTF-8 path), then calculates every
    // row. Throws TableError with one clear message (the file cannot be read,
    // a header without a required column, ...), or TableCancelled.
    static TableDocument Load(const std::string& path, const TableLoadOptions& options,
                              const TableProgress& progress = {});

    TableDocument(std::vector<std::string> header, char32_t decimalSeparator);
    TableDocument(TableDocument&&) noexcept;
    TableDocument& operator=(TableDocument&&) noexcept;
    ~TableDocument();

    const std::vector<std::string>& header() const { return *header_; }
    std::size_t rowCount() const { return rows_.size(); }
    // Exactly header().size() fields.
    const std::vector<std::string>& fields(std::size_t row) const { return rows_[row]->fields; }
    // The inputs read, the result texts and the error. Its rowNumber is the
    // row's place from 1, its header and fields point into this document.
    const RowOutcome& outcome(std::size_t row) const { return rows_[row]->outcome; }
    const ColumnMap& columns() const { return columns_; }
    char32_t decimalSeparator() const { return separator_; }

    // Recalculates that row at once.
    void SetField(std::size_t row, std::size_t column, std::string text);
    // An empty row, calculated (its error says what is missing).
    void InsertRow(std::size_t at);
    void RemoveRow(std::size_t at);

    // Atomically, byte for byte what tarvex-calc writes for the same table
    // given as ';'-delimited input in `encoding` (UTF-8 with a byte order
    // mark, or Windows-1251), with the margin columns when `margins`. Throws
    // TableError, also when a text cannot be written in Windows-1251.
    void SaveCsv(const std::string& path, Encoding encoding, bool margins) const;
    // As `tarvex-calc --output=FILE.xlsx` writes it.
    void SaveXlsx(const std::string& path, bool margins) const;

private:
    struct Row {
        std::vector<std::string> fields;
        RowOutcome outcome;
    };
    // Rows are made in blocks that never move, a few allocations for a long
    // table; rows_ puts them in order. A deleted row stays in its block.
    class RowStore {
    public:
        Row& NewRow();
        void DropLast();

    private:
        std::vector<std::vector<Row>> blocks_;
    };

    TableDocument(std::unique_ptr<std::vector<std::string>> header, char32_t decimalSeparator);

    void Evaluate(Row& row) const;
    // The outcomes' row numbers, from `first` on.
    void Renumber(std::size_t first);

    // The header and each row keep their places whatever happens to the
    // document, so that the outcomes can point at them.
    std::unique_ptr<std::vector<std::string>> header_;
    ColumnMap columns_;
    char32_t separator_ = U'.';
    RowStore store_;
    std::vector<Row*> rows_;
};

}  // namespace tarvex::table
