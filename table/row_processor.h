#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "table/columns.h"
#include "table/row_sink.h"
#include "table/row_source.h"
#include "table/table_errors.h"
#include "table/table_row.h"

namespace tarvex::table {

using RowObserver = std::function<void(const RowOutcome&)>;

struct ProcessOptions {
    char32_t decimalSeparator = U'.';
    // Called for every row after its output line has been made.
    RowObserver onRow;
    // Appends the margin columns.
    bool margins = false;
    // Appends the McKee estimate's columns, bct_mckee and bct_ratio, for the
    // thickness of the row's thickness column, else `thickness` (mm), else
    // the board type's default.
    bool mckee = false;
    std::optional<double> thickness;
    // Works out each row's margin and estimate texts for the sink. The table
    // window's document needs none: it works them out for the rows in sight.
    bool outputTexts = true;
    // For the table window, which speaks Russian whatever the table's
    // language: the header's faults in Russian, and each row's error in
    // Russian too, in RowOutcome::russianError. The error column keeps the
    // header's language, so that what is written stays what a table of that
    // language gets.
    bool russianMessages = false;
};

struct ProcessSummary {
    std::size_t rows = 0;
    std::size_t failedRows = 0;
    std::size_t firstFailedLine = 0;  // input line of the first row with an error
};

// Reads the table of boxes from `source` and writes it to `sink` with the
// results appended, in input order. Rows are read and written in batches that
// end early whenever the input has nothing more at hand, so a pipe's rows are
// still answered as they arrive. Errors of a row go into its error column.
// The run stops with HeaderError (no header, a required column missing),
// SeparatorError, the source's errors (CsvError, WorkbookError) or the sink's
// (OutputError).
ProcessSummary ProcessTable(RowSource& source, RowSink& sink, const ProcessOptions& options);

// Throws SeparatorError when `separator` cannot serve: it is the delimiter of
// the input (`source`, which may be null) or of the output, or the encoding
// of either cannot write it.
void CheckDecimalSeparator(char32_t separator, const RowSource* source, const RowSink& sink);

// Reads the fields of the columns other than the dimensions (stack, board,
// the three flags) into `input`, a blank or absent one as its default.
// Returns the message of the first that is not acceptable, in the order of
// the columns, or an empty text, worded in `language`.
std::string ReadOptionFields(const std::vector<std::string>& fields, const ColumnMap& columns,
                             BoxInput& input, Language language = Language::English);

// Calculates one row: `fields` has the header's width; its messages are in
// `language`. The document recalculates an edited row through it.
void EvaluateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                 char32_t decimalSeparator, Language language, RowOutcome& outcome);
// The same with messages in the header's language.
inline void EvaluateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                        char32_t decimalSeparator, RowOutcome& outcome) {
    EvaluateRow(fields, columns, decimalSeparator, columns.language(), outcome);
}

// How the rows of a table are calculated, beside its columns.
struct RowRules {
    char32_t decimalSeparator = U'.';
    // The McKee estimate's thickness: the row's field in `thicknessColumn`,
    // else `thickness` (--thickness), else the board type's default.
    bool mckee = false;
    std::optional<std::size_t> thicknessColumn;
    std::optional<double> thickness;
    // Also words the row's error in Russian, into RowOutcome::russianError,
    // when the messages' language is another.
    bool russianToo = false;
};

// One row as ProcessTable calculates the rows it reads, and as the table
// window recalculates an edited one: EvaluateRow, then the row's thickness
// with the estimate, its message escaped as every message is shown.
void CalculateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                  const RowRules& rules, Language language, RowOutcome& outcome);

}  // namespace tarvex::table
