#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "table/columns.h"
#include "table/row_sink.h"
#include "table/row_source.h"
#include "table/table_row.h"
#include "table/text_encoding.h"
#include "engine/calc_types.h"

namespace tarvex::table {

// The command-line program's name: its messages begin with it, the notices
// the table layer writes on its standard error included.
inline constexpr std::string_view kProgramName = "tarvex-calc";

// The output stream refused the results (disk full, closed pipe).
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The result columns appended to every row, in the order of the window's
// result labels, then the error message.
inline constexpr const char* kResultColumns[] = {
    "force", "stack_mass", "edge_crush", "burst", "tear", "grade", "error",
};

// With --margins, after those: the largest stack count and gross mass at
// which the reported grade still reaches every requirement, and its margins
// over the three requirements (see MarginTextsOf).
inline constexpr const char* kMarginColumns[] = {
    "max_stack", "max_mass", "burst_margin", "tear_margin", "edge_crush_margin",
};

// The decimal separator cannot serve for this input: it is the header's
// delimiter, or the input's encoding cannot write it.
class SeparatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using RowObserver = std::function<void(const RowOutcome&)>;

struct ProcessOptions {
    char32_t decimalSeparator = U'.';
    Encoding encoding = Encoding::Auto;
    // Where the notice of an input read as Windows-1251 goes; none when null.
    std::ostream* notices = nullptr;
    // Called for every row after its output line has been made.
    RowObserver onRow;
    // Appends the columns of kMarginColumns.
    bool margins = false;
    // Appends the columns of kMcKeeColumns (table/mckee_columns.h), for the
    // thickness of the row's thickness column, else `thickness` (mm), else
    // the board type's default.
    bool mckee = false;
    std::optional<double> thickness;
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
// (OutputError). `options.notices` and `options.encoding` are the CSV
// source's business and are not used here.
ProcessSummary ProcessTable(RowSource& source, RowSink& sink, const ProcessOptions& options);

// Throws SeparatorError when `separator` cannot serve: it is the delimiter of
// the input (`source`, which may be null) or of the output, or the encoding
// of either cannot write it.
void CheckDecimalSeparator(char32_t separator, const RowSource* source, const RowSink& sink);

// ProcessTable from CSV to CSV: reads `in` and writes `out` in the input's
// encoding, with its delimiter and byte order mark.
ProcessSummary ProcessCsv(std::istream& in, std::ostream& out, const ProcessOptions& options);

// Calculates one row: `fields` has the header's width. Exposed for tests.
void EvaluateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                 char32_t decimalSeparator, RowOutcome& outcome);

}  // namespace tarvex::table
