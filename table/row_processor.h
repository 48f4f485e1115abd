#pragma once

#include <cstddef>
#include <functional>
#include <istream>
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

// The columns appended to every row (OutputColumn): force, stack_mass,
// edge_crush, burst, tear, grade and error, in the order of the window's
// result labels; with --margins, after those, max_stack, max_mass,
// burst_margin, tear_margin and edge_crush_margin (see MarginTextsOf). In a
// Russian table they take the table window's titles; a header that already
// holds some has them written again in place (see OutputColumns).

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
    // Appends the margin columns.
    bool margins = false;
    // Row and header messages in Russian whatever the header's language (the
    // table window asks for this); otherwise they follow the header.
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

// Calculates one row: `fields` has the header's width. Its messages are in
// `language`. Exposed for tests.
void EvaluateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                 char32_t decimalSeparator, Language language, RowOutcome& outcome);
// The same with messages in the header's language.
inline void EvaluateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                        char32_t decimalSeparator, RowOutcome& outcome) {
    EvaluateRow(fields, columns, decimalSeparator, columns.language(), outcome);
}

// The language of a table's messages.
inline Language MessageLanguage(const ColumnMap& columns, bool russianMessages) {
    return russianMessages ? Language::Russian : columns.language();
}

}  // namespace tarvex::table
