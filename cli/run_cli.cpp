#include "cli/run_cli.h"

#include <getopt.h>

#include <cerrno>
#include <fstream>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "app_info.h"
#include "cli/columns.h"
#include "cli/csv_reader.h"
#include "cli/row_processor.h"

namespace tarvex::cli {

namespace {

// getopt_long values of the options without a short form.
enum : int {
    kOptVersion = 256,
    kOptSeparator,
    kOptReportDir,
    kOptEncoding,
    kOptStrict,
    kOptMargins,
};

const option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kOptVersion},
    {"decimal-separator", required_argument, nullptr, kOptSeparator},
    {"report-dir", required_argument, nullptr, kOptReportDir},
    {"encoding", required_argument, nullptr, kOptEncoding},
    {"strict", no_argument, nullptr, kOptStrict},
    {"margins", no_argument, nullptr, kOptMargins},
    {nullptr, 0, nullptr, 0},
};

std::string OptionName(int value) {
    for (const option& o : kOptions) {
        if (o.name != nullptr && o.val == value) return std::string("--") + o.name;
    }
    return "-" + std::string(1, static_cast<char>(value));
}

// What an option with a missing or empty value needs.
std::string ValueHint(int value) {
    switch (value) {
        case kOptSeparator:
            return "--decimal-separator needs one character, for example --decimal-separator=,";
        case kOptReportDir:
            return "--report-dir needs a folder, for example --report-dir=reports";
        default:
            return "--encoding needs one of auto, utf-8, windows-1251, utf-16";
    }
}

char32_t ParseSeparatorValue(std::string_view value) {
    if (value.empty()) throw UsageError(ValueHint(kOptSeparator));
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
    // getopt_long wants a writable argv, with the program name first.
    std::vector<std::string> store;
    store.reserve(args.size() + 1);
    store.emplace_back(kProgramName);
    for (const std::string_view arg : args) store.emplace_back(arg);
    std::vector<char*> argv;
    for (std::string& arg : store) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(store.size());

    Arguments result;
    optind = 0;  // a fresh scan on every call
    opterr = 0;  // the messages are ours
    for (;;) {
        const int c = getopt_long(argc, argv.data(), ":h", kOptions, nullptr);
        if (c == -1) break;
        const std::string value = optarg != nullptr ? optarg : "";
        switch (c) {
            case 'h':
                result.help = true;
                break;
            case kOptVersion:
                result.version = true;
                break;
            case kOptStrict:
                result.strict = true;
                break;
            case kOptMargins:
                result.margins = true;
                break;
            case kOptSeparator:
                result.decimalSeparator = ParseSeparatorValue(value);
                break;
            case kOptReportDir:
                if (value.empty()) throw UsageError(ValueHint(kOptReportDir));
                result.reportDir = value;
                break;
            case kOptEncoding: {
                const std::optional<Encoding> encoding = ParseEncodingName(value);
                if (!encoding) {
                    throw UsageError("unknown encoding '" + value +
                                     "'; --encoding takes auto, utf-8, windows-1251 or utf-16");
                }
                result.encoding = *encoding;
                break;
            }
            case ':':
                throw UsageError(ValueHint(optopt));
            default: {
                // An option getopt_long does not know, or one given a value it
                // does not take.
                const std::string given = optind > 0 && optind <= argc ? argv[optind - 1] : "";
                if (optopt >= kOptVersion || (optopt == 'h' && given.starts_with("--"))) {
                    throw UsageError(OptionName(optopt) + " takes no value");
                }
                if (optopt != 0) throw UsageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
                throw UsageError("unknown option '" + given + "'");
            }
        }
    }
    bool haveFile = false;
    for (int i = optind; i < argc; ++i) {
        if (haveFile) throw UsageError("only one input file can be given");
        result.file = argv[i];
        haveFile = true;
    }
    return result;
}

std::string_view UsageText() {
    return "Usage: tarvex-calc [OPTION]... [FILE]\n"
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
           "Other columns are carried through; at most 4096 columns are read. The\n"
           "delimiter is the first ';', tab or ',' of the header. Records end with LF,\n"
           "CRLF or a lone CR; rows of empty fields are skipped. Appended columns: force,\n"
           "stack_mass, edge_crush, burst, tear, grade, error. Output lines end with LF.\n"
           "\n"
           "Options (a value follows '=' or comes as the next argument):\n"
           "  --decimal-separator=C  read and write numbers with the character C as the\n"
           "                         decimal separator (default: that of the locale);\n"
           "                         not the table's delimiter, a quote or a blank\n"
           "  --encoding=NAME        the input's encoding: auto (default), utf-8,\n"
           "                         windows-1251 or utf-16. auto takes a byte order mark,\n"
           "                         else UTF-8 when the first 64 KiB are valid UTF-8, else\n"
           "                         Windows-1251 (with a notice). The output is written\n"
           "                         in the input's encoding, with its byte order mark\n"
           "  --report-dir=DIR       also write the window's one-page PDF report for every\n"
           "                         row calculated without error, as DIR/NAME.pdf (NAME\n"
           "                         from the name column, else row-N); DIR is created\n"
           "                         when missing\n"
           "  --margins              append max_stack and max_mass: the largest stack\n"
           "                         count (0 to 100) and gross mass (to 0.01 kg) at which\n"
           "                         the named grade still meets every requirement; empty\n"
           "                         when no grade is named or the row has an error\n"
           "  --strict               exit with status 3 when any row has an error\n"
           "  -h, --help             show this text and exit\n"
           "      --version          show the version and exit\n"
           "\n"
           "Rows with errors are counted in a last line on standard error.\n"
           "\n"
           "Exit status: 0 when every row was processed (rows with errors included),\n"
           "1 when so but a report could not be written, 2 on a usage error, an\n"
           "unreadable input, an unusable report folder, a header without a required\n"
           "column or with more than 4096 columns, or a decimal separator that is the\n"
           "delimiter; 3 with --strict when some row has an error.\n";
}

std::string RowErrorSummary(const ProcessSummary& summary) {
    const std::string rows = std::to_string(summary.rows) + (summary.rows == 1 ? " row" : " rows");
    const std::string line = std::to_string(summary.firstFailedLine);
    if (summary.failedRows == 1) {
        return "1 of " + rows + " has an error; it is on line " + line;
    }
    return std::to_string(summary.failedRows) + " of " + rows + " have errors; the first is on line " + line;
}

int RunCli(std::span<const std::string_view> args, const LocaleSeparator& locale,
           std::istream& standardInput, std::ostream& standardOutput, std::ostream& standardError,
           const RowReporterFactory& reporters) {
    const auto tell = [&](std::string_view message) {
        standardError << kProgramName << ": " << EscapeForMessage(message) << '\n';
        standardError.flush();
    };
    const auto fail = [&](std::string_view message) {
        tell(message);
        return kExitFailure;
    };

    Arguments arguments;
    try {
        arguments = ParseArguments(args);
    } catch (const UsageError& error) {
        return fail(std::string(error.what()) + " (see tarvex-calc --help)");
    }
    if (arguments.help || arguments.version) {
        if (arguments.help) {
            standardOutput << UsageText();
        } else {
            standardOutput << kProgramName << ' ' << tarvex::kVersion << '\n';
        }
        standardOutput.flush();
        return standardOutput ? kExitDone : fail("cannot write the output");
    }

    ProcessOptions options;
    options.encoding = arguments.encoding;
    options.notices = &standardError;
    options.margins = arguments.margins;
    if (arguments.decimalSeparator) {
        options.decimalSeparator = *arguments.decimalSeparator;
    } else {
        options.decimalSeparator = locale.separator;
        if (locale.localeMissing) {
            tell("the locale named by the environment is not installed; numbers use '.' as the "
                 "decimal separator");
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
    // An unusable folder stops the run before any row is read.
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

    ProcessSummary summary;
    try {
        summary = ProcessCsv(in, standardOutput, options);
    } catch (const CsvReadError& error) {
        return fail("cannot read " + inputName + ": " + error.what());
    } catch (const CsvError& error) {
        return fail(inputName + ": " + error.what());
    } catch (const HeaderError& error) {
        return fail(inputName + ": " + error.what());
    } catch (const SeparatorError& error) {
        return fail(inputName + ": " + error.what());
    } catch (const OutputError& error) {
        return fail(error.what());
    }
    if (summary.failedRows > 0) {
        tell(RowErrorSummary(summary));
        if (arguments.strict) return kExitRowErrors;
    }
    return reporter && reporter->failed() ? kExitReportFailed : kExitDone;
}

}  // namespace tarvex::cli
