#include "cli/run_cli.h"

#include <cerrno>
#include <fstream>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "cli/columns.h"
#include "cli/csv_reader.h"
#include "cli/row_processor.h"

namespace tarvex::cli {

namespace {

constexpr std::string_view kSeparatorOption = "--decimal-separator";
constexpr std::string_view kReportDirOption = "--report-dir";

// Whether `arg` is `option` followed by '=' and a value (possibly empty).
bool HasValue(std::string_view arg, std::string_view option) {
    return arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=';
}

char32_t ParseSeparatorValue(std::string_view value) {
    if (value.empty()) {
        throw UsageError(
            "--decimal-separator= needs one character, for example --decimal-separator=,");
    }
    const std::optional<char32_t> c = DecodeSingleCharacter(value);
    if (!c) {
        throw UsageError("--decimal-separator=" + std::string(value) +
                         ": the separator must be exactly one character");
    }
    if (!IsUsableDecimalSeparator(*c)) {
        throw UsageError("'" + std::string(value) + "' cannot serve as the decimal separator");
    }
    return *c;
}

}  // namespace

Arguments ParseArguments(std::span<const std::string_view> args) {
    Arguments result;
    bool haveFile = false;
    bool optionsEnded = false;
    for (const std::string_view arg : args) {
        const bool isOption = !optionsEnded && arg.size() > 1 && arg.front() == '-';
        if (isOption) {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                result.help = true;
            } else if (arg.starts_with(kSeparatorOption) && arg.size() > kSeparatorOption.size() &&
                       arg[kSeparatorOption.size()] == '=') {
                result.decimalSeparator =
                    ParseSeparatorValue(arg.substr(kSeparatorOption.size() + 1));
            } else if (HasValue(arg, kReportDirOption)) {
                std::string folder(arg.substr(kReportDirOption.size() + 1));
                if (folder.empty()) {
                    throw UsageError("--report-dir= needs a folder, for example --report-dir=reports");
                }
                result.reportDir = std::move(folder);
            } else if (arg == kReportDirOption) {
                throw UsageError(
                    "--report-dir takes its value after '=', for example --report-dir=reports");
            } else if (arg == kSeparatorOption) {
                throw UsageError(
                    "--decimal-separator takes its value after '=', for example "
                    "--decimal-separator=,");
            } else {
                throw UsageError("unknown option '" + std::string(arg) + "'");
            }
            continue;
        }
        if (haveFile) throw UsageError("only one input file can be given");
        result.file = std::string(arg);
        haveFile = true;
    }
    return result;
}

std::string_view UsageText() {
    return "Usage: tarvex-calc [--decimal-separator=C] [--report-dir=DIR] [FILE]\n"
           "\n"
           "Calculates the board requirements of GOST 9142-2014 for every box of a CSV\n"
           "table, as the window's \"Расчет\" button does, and writes the table with the\n"
           "results appended to standard output.\n"
           "\n"
           "FILE is read as CSV; without FILE, or when FILE is -, standard input is read.\n"
           "The first line names the columns, in any order and any letter case:\n"
           "  length, width, height   inner size of the box, mm (required)\n"
           "  mass                    gross mass of one packed box, kg (required)\n"
           "  stack                   boxes in the stack, 0 to 100 (default 8)\n"
           "  board                   0 or Трехслойный, 1 or Пятислойный (default 0)\n"
           "  cutouts                 1: cut-out elements along the height (default 0)\n"
           "  product_load            1: the product bears the stack load (default 0)\n"
           "  humid                   1: storage at 75-80% humidity (default 0)\n"
           "Other columns are carried through. The delimiter is the first ';', tab or ','\n"
           "of the header. Appended columns: force, stack_mass, edge_crush, burst, tear,\n"
           "grade, error.\n"
           "\n"
           "Options:\n"
           "  --decimal-separator=C  read and write numbers with the character C as the\n"
           "                         decimal separator (default: that of the locale)\n"
           "  --report-dir=DIR       also write the window's one-page PDF report for every\n"
           "                         row calculated without error, as DIR/NAME.pdf (NAME\n"
           "                         from the name column, else row-N); DIR is created\n"
           "                         when missing\n"
           "  -h, --help             show this text and exit\n"
           "\n"
           "Exit status: 0 when every row was processed (rows with errors included),\n"
           "1 when so but a report could not be written, 2 on a usage error, an\n"
           "unreadable input, an unusable report folder or a header without a required\n"
           "column.\n";
}

int RunCli(std::span<const std::string_view> args, const LocaleSeparator& locale,
           std::istream& standardInput, std::ostream& standardOutput, std::ostream& standardError,
           const RowReporterFactory& reporters) {
    const auto fail = [&](std::string_view message) {
        standardError << kProgramName << ": " << message << '\n';
        standardError.flush();
        return kExitFailure;
    };

    Arguments arguments;
    try {
        arguments = ParseArguments(args);
    } catch (const UsageError& error) {
        return fail(std::string(error.what()) + " (see tarvex-calc --help)");
    }
    if (arguments.help) {
        standardOutput << UsageText();
        standardOutput.flush();
        return standardOutput ? kExitDone : fail("cannot write the output");
    }

    ProcessOptions options;
    if (arguments.decimalSeparator) {
        options.decimalSeparator = *arguments.decimalSeparator;
    } else {
        options.decimalSeparator = locale.separator;
        if (locale.localeMissing) {
            standardError << kProgramName
                          << ": the locale named by the environment is not installed; "
                             "numbers use '.' as the decimal separator\n";
        }
    }

    const bool fromStandardInput = arguments.file.empty() || arguments.file == "-";
    const std::string inputName = fromStandardInput ? "standard input" : "'" + arguments.file + "'";
    std::ifstream file;
    if (!fromStandardInput) {
        errno = 0;
        file.open(arguments.file, std::ios::binary);
        if (!file.is_open()) {
            const int code = errno;
            return fail("cannot open " + inputName + ": " +
                        (code != 0 ? std::generic_category().message(code) : "open failed"));
        }
    }
    std::istream& in = fromStandardInput ? standardInput : file;

    // Made only on request: without --report-dir no drawing machinery starts.
    std::unique_ptr<RowReporter> reporter;
    if (arguments.reportDir) {
        if (!reporters) return fail("--report-dir is not available in this build");
        try {
            reporter = reporters(*arguments.reportDir, standardError);
        } catch (const std::exception& error) {
            return fail(error.what());
        }
        options.onRow = [&reporter](const RowOutcome& outcome) { reporter->Report(outcome); };
    }

    try {
        ProcessCsv(in, standardOutput, options);
    } catch (const CsvReadError& error) {
        return fail("cannot read " + inputName + ": " + error.what());
    } catch (const CsvError& error) {
        return fail(inputName + ": " + error.what());
    } catch (const HeaderError& error) {
        return fail(inputName + ": " + error.what());
    } catch (const OutputError& error) {
        return fail(error.what());
    }
    return reporter && reporter->failed() ? kExitReportFailed : kExitDone;
}

}  // namespace tarvex::cli
