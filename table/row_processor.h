#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "table/columns.h"
#include "table/text_encoding.h"
#include "engine/calc_types.h"

namespace tarvex::table {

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
// which the reported grade still reaches every requirement.
inline constexpr const char* kMarginColumns[] = {"max_stack", "max_mass"};

// One data row after its calculation.
struct RowOutcome {
    std::size_t rowNumber = 0;   // data rows counted from 1
    std::size_t lineNumber = 0;  // input line on which the row begins
    // The header's column names and the row's input fields, exactly as many;
    // an observer finds its own columns (a box name, say) through them.
    const std::vector<std::string>* header = nullptr;
    const std::vector<std::string>* fields = nullptr;
    bool inputRead = false;  // `input` holds the row's values
    BoxInput input;
    // The texts the calculation reached; on an error, those filled before it.
    CalcResult result;
    std::string error;  // empty when the row was calculated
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
};

struct ProcessSummary {
    std::size_t rows = 0;
    std::size_t failedRows = 0;
    std::size_t firstFailedLine = 0;  // input line of the first row with an error
};

// Reads the CSV of boxes from `in` and writes it to `out` with the results
// appended, in input order and in the input's encoding. Rows are read and
// written in batches that end early whenever the input has nothing more at
// hand, so a pipe's rows are still answered as they arrive. Errors of a row go
// into its error column. The run stops with HeaderError (no header, a required
// column missing), SeparatorError, CsvError (the input cannot be read on,
// too many columns) or OutputError.
ProcessSummary ProcessCsv(std::istream& in, std::ostream& out, const ProcessOptions& options);

// Calculates one row: `fields` has the header's width. Exposed for tests.
void EvaluateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                 char32_t decimalSeparator, RowOutcome& outcome);

}  // namespace tarvex::table
