#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "table/decimal_separator.h"
#include "table/program_name.h"
#include "table/row_reporter.h"
#include "table/text_encoding.h"

namespace tarvex::cli {

using table::kProgramName;

// Exit statuses.
inline constexpr int kExitDone = 0;          // every row processed, rows with errors included
inline constexpr int kExitReportFailed = 1;  // every row processed, but some report was not written
inline constexpr int kExitFailure = 2;    // usage, unreadable input, unusable header, write failure
inline constexpr int kExitRowErrors = 3;  // --strict, and some row has an error

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Arguments {
    bool help = false;
    bool version = false;
    bool strict = false;   // rows with errors make exit status 3
    bool margins = false;  // --margins: max_stack, max_mass and the three margins after error
    table::Encoding encoding = table::Encoding::Auto;
    std::optional<char32_t> decimalSeparator;
    std::string file;                      // empty or "-": standard input
    std::optional<std::string> reportDir;  // --report-dir: one PDF per good row
    std::optional<std::string> noteDir;    // --note-dir: one calculation note per good row
    std::optional<std::string> output;     // --output: the file written in place of standard output
    std::string sheet;                     // --sheet: the workbook's sheet; empty: the first
};

// `args` without the program name: an option's value
// follows '=' or comes as the next argument. Throws UsageError.
Arguments ParseArguments(std::span<const std::string_view> args);

std::string_view UsageText();

// The whole program after the locale has been read: parses the arguments,
// opens the input, processes it and reports failures as one line on
// `standardError`, with control characters and undecodable bytes shown as
// \xNN. When rows have errors, the last line on `standardError` counts them.
// Returns the exit status. `reporters` makes the writer of --report-dir and
// `noteReporters` that of --note-dir; each is called only when its option is
// given.
int RunCli(std::span<const std::string_view> args, const table::LocaleSeparator& locale,
           std::istream& standardInput, std::ostream& standardOutput, std::ostream& standardError,
           const table::RowReporterFactory& reporters = {},
           const table::RowReporterFactory& noteReporters = {});

}  // namespace tarvex::cli
