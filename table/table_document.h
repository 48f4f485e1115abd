#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "table/columns.h"
#include "table/margin_texts.h"
#include "table/table_errors.h"
#include "table/table_input.h"
#include "table/table_row.h"
#include "table/text_encoding.h"

namespace tarvex::table {

// Progress of a long step: return false to cancel; the step then throws
// TableCancelled and the document or the file is left as it was.
using TableProgress = std::function<bool(std::size_t done, std::size_t total)>;

// A whole table in memory, every row calculated: what the table window shows
// and edits. It reads and writes through the same code as tarvex-calc.
class TableDocument {
    struct Row;

public:
    // Reads a whole table from a file (UTF-8 path): CSV, or a workbook
    // recognised by its content (zip signature), then calculates every row.
    // Throws TableError with one clear message (a broken workbook, a missing
    // sheet, a missing required column, ...): the same rules and messages as
    // tarvex-calc. `progress` is called now and then with the bytes read of
    // the file's (or the sheet's) total.
    static TableDocument Load(const std::string& path, const TableLoadOptions& options,
                              const TableProgress& progress = {});

    // A table of `header` and no rows, as a file holding only that header
    // would load. Throws TableError when the header lacks a required column.
    static TableDocument Create(std::vector<std::string> header, char32_t decimalSeparator);

    TableDocument(TableDocument&&) noexcept;
    TableDocument& operator=(TableDocument&&) noexcept;
    ~TableDocument();

    // The input columns: output columns the file held (it was written by this
    // program) are not among them; a save writes them again in their places.
    const std::vector<std::string>& header() const { return header_; }
    std::size_t rowCount() const { return rows_.size(); }
    const std::vector<std::string>& fields(
        std::size_t row) const;                        // exactly header().size() fields
    const RowOutcome& outcome(std::size_t row) const;  // inputs read, result texts, error
    // The row's error as the window shows it: in Russian, whatever the
    // table's language, when loaded with `russianMessages`. A save writes
    // outcome(row).error, in the table's language, as tarvex-calc does.
    const std::string& shownError(std::size_t row) const;
    // How each field of the row came in (a workbook's number cell or a text).
    CellKind kind(std::size_t row, std::size_t column) const;
    char32_t decimalSeparator() const { return options_.decimalSeparator; }
    // The sheet the table was read from; empty for CSV.
    const std::string& sheetName() const { return sheetName_; }
    // The encoding a CSV was read in; UTF-8 for a workbook or a new table.
    Encoding sourceEncoding() const { return sourceEncoding_; }

    // A row whole, as it stands (its fields, how they came in, its outcome),
    // to be put back exactly: an edit or a removal taken back.
    class RowCopy {
    public:
        RowCopy();
        RowCopy(RowCopy&&) noexcept;
        RowCopy& operator=(RowCopy&&) noexcept;
        ~RowCopy();

    private:
        friend class TableDocument;
        std::unique_ptr<Row> row_;
    };
    RowCopy CopyRow(std::size_t row) const;
    void PutRow(std::size_t at, RowCopy row);      // inserted before `at`
    void ReplaceRow(std::size_t at, RowCopy row);  // in place of the row at `at`

    void SetField(std::size_t row, std::size_t column,
                  std::string text);  // recalculates that row at once
    // A row of `fields` (padded or cut to the header's width), calculated;
    // without fields an empty row, whose error says what is missing.
    void InsertRow(std::size_t at, std::vector<std::string> fields = {});
    void RemoveRow(std::size_t at);

    // Atomically, through platform/atomic_file.h, byte for byte what
    // tarvex-calc writes for the same table (';' delimited; UTF-8 with a byte
    // order mark, or Windows-1251), with the margin columns when `margins`
    // (and the estimate's after them, when the document has it).
    // Throws TableError.
    void SaveCsv(const std::string& path, Encoding encoding, bool margins) const;
    // As `tarvex-calc --output=FILE.xlsx` writes it. Throws TableError.
    void SaveXlsx(const std::string& path, bool margins) const;

private:
    struct Row {
        InputRow source;
        RowOutcome outcome;
    };
    class Collector;
    void Renumber(std::size_t from);

    TableDocument() = default;
    void Recalculate(Row& row) const;
    void Write(class RowSink& sink, bool margins) const;
    // The input's fields, or kinds, with the output columns' places put back.
    template <typename T>
    std::vector<T> Widened(const std::vector<T>& values) const;

    TableLoadOptions options_;
    std::vector<std::string> header_;
    std::unique_ptr<ColumnMap> columns_;
    std::optional<std::size_t> thicknessColumn_;  // with options_.mckee
    // The header as read, and the places in it of the output columns it held
    // (ascending); empty when it held none.
    std::vector<std::string> fullHeader_;
    std::vector<std::size_t> outputPlaces_;
    std::string sheetName_;
    Encoding sourceEncoding_ = Encoding::Utf8;
    // Each row in a place of its own, so that its outcome's pointers to the
    // header and the fields stay put when rows come and go.
    std::vector<std::unique_ptr<Row>> rows_;
};

}  // namespace tarvex::table
