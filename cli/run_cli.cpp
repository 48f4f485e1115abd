/*
 * Runs the command-line program from its arguments to its exit status. RunCli parses the
 * arguments, answers help or version at once, and otherwise opens the input, makes the requested
 * PDF writers and passes each row through a sink chosen by the output and the input. The helpers
 * turn expected failures into RunFailure, which RunCli catches in one place, tells on standard
 * error and answers with kExitFailure. Opening the input, then making the writers, then processing
 * the rows is a fixed order: a failure in an early step keeps the later ones from starting.
 */
#include "cli/run_cli.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "app_info.h"
#include "engine/mckee_estimate.h"
#include "engine/stack_count.h"
#include "table/column_names.h"
#include "table/csv_rows.h"
#include "table/output_file.h"
#include "table/row_processor.h"
#include "table/table_errors.h"
#include "table/table_input.h"
#include "table/workbook_name.h"
#include "table/text_encoding.h"
#include "table/workbook_writer.h"

namespace tarvex::cli {

using table::CsvRowSink;
using table::DecodeSingleCharacter;
using table::Encoding;
using table::EscapeForMessage;
using table::IsUsableDecimalSeparator;
using table::IsWorkbookName;
using table::LocaleSeparator;
using table::OutputError;
using table::OutputFile;
using table::ParseEncodingName;
using table::ProcessOptions;
using table::ProcessSummary;
using table::ProcessTable;
using table::RowOutcome;
using table::RowReporter;
using table::RowReporterFactory;
using table::RowSink;
using table::TableError;
using table::TableInput;
using table::WorkbookRowSink;

namespace {

// The parser works on these values instead of on names. A new option needs a row in kOptions and a
// case in Apply, and one in ValueHint if it takes a value. The enum is scoped, so Option::Encoding
// does not clash with table::Encoding, which Apply uses beside it.
enum class Option {
    Help,
    Version,
    Separator,
    ReportDir,
    NoteDir,
    Encoding,
    Strict,
    Margins,
    McKee,
    Thickness,
    Output,
    Sheet
};

struct OptionEntry {
    std::string_view name;  // the long name, without "--"
    Option option;
    // Decides how the parser reads the argument: when false, any '=' is refused; when true, the
    // text after '=' or the whole next argument is consumed.
    bool takesValue;
};

// No name here is the beginning of another. A new name can make beginnings ambiguous that users
// already type: "--o" means output only as long as no other name starts with 'o'.
constexpr OptionEntry kOptions[] = {
    {"help", Option::Help, false},
    {"version", Option::Version, false},
    {"decimal-separator", Option::Separator, true},
    {"report-dir", Option::ReportDir, true},
    {"note-dir", Option::NoteDir, true},
    {"encoding", Option::Encoding, true},
    {"strict", Option::Strict, false},
    {"margins", Option::Margins, false},
    {"mckee", Option::McKee, false},
    {"thickness", Option::Thickness, true},
    {"output", Option::Output, true},
    {"sheet", Option::Sheet, true},
};

// The option a long name stands for: the name itself or, as the usual
// command-line parsers allow, an unambiguous beginning of it.
const OptionEntry* FindLongOption(std::string_view name) {
    // Holds the single entry that begins with the name so far. The loop has to run to the end
    // before it is returned, as a later entry may match too: "mc" finds only mckee, but "m" finds
    // margins, then mckee, and gives null.
    const OptionEntry* found = nullptr;
    for (const OptionEntry& entry : kOptions) {
        if (entry.name == name) return &entry;
        // An empty name, as in "--=x", is the beginning of every entry and is therefore kept from
        // matching. The caller reports it, like an ambiguous name, as an unknown option.
        if (!name.empty() && entry.name.starts_with(name)) {
            if (found != nullptr) return nullptr;  // ambiguous
            found = &entry;
        }
    }
    return found;
}

// What an option with a missing or empty value needs.
std::string ValueHint(Option option) {
    switch (option) {
        case Option::Separator:
            return "--decimal-separator needs one character, for example --decimal-separator=,";
        case Option::ReportDir:
            return "--report-dir needs a folder, for example --report-dir=reports";
        case Option::NoteDir: return "--note-dir needs a folder, for example --note-dir=notes";
        case Option::Output: return "--output needs a file, for example --output=boxes.xlsx";
        case Option::Thickness:
            return "--thickness needs a positive number of millimetres, for example "
                   "--thickness=4.5";
        case Option::Sheet: return "--sheet needs the name of a sheet, for example --sheet=Лист1";
        // Among the options that take a value only Encoding gets here. A new one without its own
        // case would be answered with the encoding text.
        default: return "--encoding needs one of auto, utf-8, windows-1251, utf-16";
    }
}

char32_t ParseSeparatorValue(std::string_view value) {
    // Tested before decoding, so an empty value gets the hint with its example instead of the
    // complaint about exactly one character.
    if (value.empty()) throw UsageError(ValueHint(Option::Separator));
    const std::optional<char32_t> c = DecodeSingleCharacter(value);
    if (!c) {
        throw UsageError("--decimal-separator=" + std::string(value) +
                         ": the separator must be exactly one character");
    }
    // Judges the character by itself. A clash with the table's delimiter cannot be seen here,
    // since the header has not been read yet.
    if (!IsUsableDecimalSeparator(*c)) {
        throw UsageError("'" + std::string(value) + "' cannot serve as the decimal separator");
    }
    return *c;
}

// Stores one parsed option. A repeated option overwrites the earlier value, so the last one wins,
// while a flag once set stays set. The switch has no default, which lets the compiler warn about
// an Option value without a case.
void Apply(Arguments& result, Option option, const std::string& value) {
    switch (option) {
        case Option::Help: result.help = true; break;
        case Option::Version: result.version = true; break;
        case Option::Strict: result.strict = true; break;
        case Option::Margins: result.margins = true; break;
        case Option::McKee: result.mckee = true; break;
        case Option::Thickness: {
            // Before --decimal-separator is known: either usual separator.
            std::optional<double> mm = tarvex::ParseThickness(value, U'.');
            // The second attempt is for values such as "4,5"; "4.5" is settled by the first. The
            // option therefore does not depend on the separator used for the table or on where
            // --decimal-separator stands.
            if (!mm) mm = tarvex::ParseThickness(value, U',');
            if (!mm) throw UsageError(ValueHint(Option::Thickness));
            result.thickness = mm;
            break;
        }
        case Option::Separator: result.decimalSeparator = ParseSeparatorValue(value); break;
        case Option::ReportDir:
            // "--report-dir=" arrives here as an empty string, as does an empty next argument. It
            // is refused now, so that an engaged reportDir always names something; noteDir, output
            // and sheet follow the same rule.
            if (value.empty()) throw UsageError(ValueHint(Option::ReportDir));
            result.reportDir = value;
            break;
        case Option::NoteDir:
            if (value.empty()) throw UsageError(ValueHint(Option::NoteDir));
            result.noteDir = value;
            break;
        case Option::Output:
            if (value.empty()) throw UsageError(ValueHint(Option::Output));
            result.output = value;
            break;
        case Option::Sheet:
            if (value.empty()) throw UsageError(ValueHint(Option::Sheet));
            result.sheet = value;
            break;
        case Option::Encoding: {
            // An empty name is not singled out here: it goes to ParseEncodingName like any other,
            // and a name that is not recognised is quoted in the error.
            const std::optional<Encoding> encoding = ParseEncodingName(value);
            if (!encoding) {
                throw UsageError("unknown encoding '" + value +
                                 "'; --encoding takes auto, utf-8, windows-1251 or utf-16");
            }
            result.encoding = *encoding;
            break;
        }
    }
}

}  // namespace

// Walks the arguments once from left to right and throws UsageError at the first one it cannot
// accept. Help and version are only recorded, so a wrong argument after --help still fails the
// whole parse.
Arguments ParseArguments(std::span<const std::string_view> args) {
    Arguments result;
    // A flag of its own is needed because an empty argument also counts as the file. It leaves
    // result.file empty, just as if none had been given, yet a second file after it must still be
    // refused.
    bool haveFile = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Options and the file may come in any order; "--" ends the options,
        // and "-" alone is standard input.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            // After "--" this branch takes everything, so "-- --strict" names a file called
            // "--strict". A "-" after "--" is still stored as "-" and so still means standard
            // input.
            if (haveFile) throw UsageError("only one input file can be given");
            result.file = std::string(arg);
            haveFile = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "-" alone and "--" were dealt with above, so at least one character follows the dash
        // here.
        if (!arg.starts_with("--")) {
            // Short options: only -h, and several may stand together ("-hh").
            for (const char c : arg.substr(1)) {
                if (c != 'h') throw UsageError("unknown option '-" + std::string(1, c) + "'");
                result.help = true;
            }
            continue;
        }
        // The first '=' splits name from value, and later ones belong to the value. In
        // "--output=a=b" it is at 8, so the name is the 6 characters from position 2, "output",
        // and the value is "a=b".
        const std::size_t equals = arg.find('=');
        const std::string_view name =
            arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
        const OptionEntry* entry = FindLongOption(name);
        if (entry == nullptr) throw UsageError("unknown option '" + std::string(arg) + "'");
        // Messages use the full name even when the user shortened it: "--str=1" is answered with
        // "--strict takes no value".
        const std::string fullName = "--" + std::string(entry->name);
        if (!entry->takesValue) {
            // Looks for the '=' itself and not for a value, so "--strict=" is refused as well.
            if (equals != std::string_view::npos) throw UsageError(fullName + " takes no value");
            Apply(result, entry->option, "");
            continue;
        }
        if (equals != std::string_view::npos) {
            Apply(result, entry->option, std::string(arg.substr(equals + 1)));
        } else if (i + 1 < args.size()) {
            // The next argument is the value, whatever it looks like.
            Apply(result, entry->option, std::string(args[++i]));
        } else {
            // Reached when the option is the last argument and has no '='. An empty value, by
            // contrast, is passed to Apply, which judges it.
            throw UsageError(ValueHint(entry->option));
        }
    }
    // Checked after the loop, since the order of options is free: "--thickness=4 --mckee" is as
    // good as the reverse.
    if (result.thickness && !result.mckee) throw UsageError("--thickness needs --mckee");
    return result;
}

namespace {

// Put together at run time because the stack range, the default stack count, the program name and
// the accepted column names come from the code that defines them. Text typed here as a literal,
// such as the default thicknesses, the limit of 4096 columns and the exit statuses, has to be kept
// in step by hand.
std::string MakeUsageText() {
    const std::string program(kProgramName);
    const std::string stackRange = StackRangeText();
    return "Usage: " + program +
           " [OPTION]... [FILE]\n"
           "\n"
           "Calculates the board requirements of GOST 9142-2014 for every box of a CSV\n"
           "table or an .xlsx workbook, as the window's \"Расчет\" button does, and writes\n"
           "the table with the results appended to standard output as CSV.\n"
           "\n"
           "FILE is read as a workbook when it is one (a zip archive), else as CSV;\n"
           "without FILE, or when FILE is -, standard input is read. The first line (the\n"
           "first row of the sheet) names the columns, in any order and any letter case:\n"
           "  length, width, height   inner size of the box, mm (required)\n"
           "  mass                    gross mass of one packed box, kg (required)\n"
           "  stack                   boxes in the stack, " +
           stackRange + " (default " + std::to_string(kDefaultStackCount) +
           ")\n"
           "  board                   0 or Трехслойный, 1 or Пятислойный (default 0)\n"
           "  cutouts                 1: cut-out elements along the height (default 0)\n"
           "  product_load            1: the product bears the stack load (default 0)\n"
           "  humid                   1: storage at 75-80% humidity (default 0)\n"
           "  thickness               board thickness, mm, read only with --mckee\n"
           "Other columns are carried through; at most 4096 columns are read. The\n"
           "delimiter is the first ';', tab or ',' of the header (but a ';' or tab after\n"
           "a unit's comma, as in \"Длина, мм;...\", when no name is quoted). Records end with LF,\n"
           "CRLF or a lone CR; rows of empty fields are skipped. Appended columns: force,\n"
           "stack_mass, edge_crush, burst, tear, grade, error. Output lines end with LF.\n"
           "A workbook's number cells are read as typed with '.', booleans as 1 and 0,\n"
           "formulas by their last value; its table goes out ';' delimited in UTF-8.\n"
           "\n"
           "Column names: each column has Russian names beside its key. A name matches\n"
           "without regard to case, with 'ё' as 'е', any run of spaces (non-breaking\n"
           "ones too) as one space and spaces around ignored; a unit after a comma or\n"
           "in brackets is dropped (\"Длина, мм\", \"Масса (кг)\"), and a size must be in\n"
           "mm, a mass in kg, a stack in pcs. The flags also take да and нет. When the\n"
           "length column is named in Russian, the appended columns take the table\n"
           "window's titles and row errors are in Russian. Result and margin columns\n"
           "already in the header (a table written before) are written again in their\n"
           "places, not appended. The accepted names:\n" +
           tarvex::table::AcceptedColumnNamesText() +
           "\n"
           "Options (a value follows '=' or comes as the next argument):\n"
           "  --decimal-separator=C  read and write numbers with the character C as the\n"
           "                         decimal separator (default: that of the locale);\n"
           "                         not the table's delimiter, a quote or a blank\n"
           "  --encoding=NAME        a CSV input's encoding: auto (default), utf-8,\n"
           "                         windows-1251 or utf-16. auto takes a byte order mark,\n"
           "                         else UTF-8 when the first 64 KiB are valid UTF-8, else\n"
           "                         Windows-1251 (with a notice). The output is written\n"
           "                         in the input's encoding, with its byte order mark\n"
           "  --sheet=NAME           the worksheet of a workbook to read (default: the\n"
           "                         first visible one)\n"
           "  --output=FILE          write the table to FILE, replaced only when complete:\n"
           "                         a workbook when FILE ends in .xlsx, else CSV\n"
           "  --report-dir=DIR       also write the window's one-page PDF report for every\n"
           "                         row calculated without error, as DIR/NAME.pdf (NAME\n"
           "                         from the name column, else row-N); DIR is created\n"
           "                         when missing\n"
           "  --note-dir=DIR         also write the calculation note (the way to each\n"
           "                         result, PDF) of every row calculated without error,\n"
           "                         as DIR/NAME.note.pdf (NAME as for --report-dir); DIR\n"
           "                         is created when missing and may be the report folder\n"
           "  --margins              append max_stack and max_mass: the largest stack\n"
           "                         count (" +
           stackRange +
           ") and gross mass (to 0.01 kg) at which\n"
           "                         the named grade still meets every requirement, and\n"
           "                         burst_margin, tear_margin, edge_crush_margin: its\n"
           "                         margins in percent, as the margins dialog shows them;\n"
           "                         empty when no grade is named or the row has an error\n"
           "  --mckee                append bct_mckee and bct_ratio: the McKee estimate of\n"
           "                         the box's compression strength in the named grade,\n"
           "                         5.87 * E * sqrt(t * 2 * (length + width)), in whole\n"
           "                         newtons, and its ratio to the force P (two decimals,\n"
           "                         cut); for reference only, it does not change the\n"
           "                         grade. Empty when no grade is named or the row has\n"
           "                         an error; no ratio when P is not above 0. The board\n"
           "                         thickness t comes from a thickness column (also\n"
           "                         \"Толщина, мм\" or \"Толщина гофрокартона\"), else\n"
           "                         from --thickness, else 4 mm for three-layer and 7 mm\n"
           "                         for five-layer board; with --note-dir the notes get\n"
           "                         the estimate's section\n"
           "  --thickness=MM         the board thickness for --mckee, in mm ('.' or ',')\n"
           "  --strict               exit with status 3 when any row has an error\n"
           "  -h, --help             show this text and exit\n"
           "      --version          show the version and exit\n"
           "\n"
           "Rows with errors are counted in a last line on standard error.\n"
           "\n"
           "Exit status: 0 when every row was processed (rows with errors included),\n"
           "1 when so but a report or note could not be written, 2 on a usage error,\n"
           "an unreadable input or workbook, an unusable report or note folder, a\n"
           "header without a required column or with more than 4096 columns, a decimal\n"
           "separator that is the delimiter, or output that cannot be written; 3 with\n"
           "--strict when some row has an error.\n";
}

}  // namespace

std::string_view UsageText() {
    // Built on the first call and kept until the program ends. The static is what keeps the
    // returned view valid; with an ordinary local it would point to a destroyed string.
    static const std::string text = MakeUsageText();
    return text;
}

namespace {

// Tells the user on standard error, after the program's name.
class Teller {
public:
    explicit Teller(std::ostream& standardError) : standardError_(standardError) {}
    void operator()(std::string_view message) const {
        // The whole message is escaped here, so callers pass file names and option values as they
        // got them. The line break is added after escaping and stays a real one.
        standardError_ << kProgramName << ": " << EscapeForMessage(message) << '\n';
        standardError_.flush();
    }

private:
    // Held by reference, so the stream must outlive the teller.
    std::ostream& standardError_;
};

// A step that cannot go on: its message is told and the run ends with
// kExitFailure.
class RunFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A workbook's rows are told by their row number in the sheet, a CSV's by
// the line they begin on.
std::string RowErrorSummary(const ProcessSummary& summary, bool workbook) {
    const std::string rows = std::to_string(summary.rows) + (summary.rows == 1 ? " row" : " rows");
    const std::string where =
        (workbook ? "in sheet row " : "on line ") + std::to_string(summary.firstFailedLine);
    // RunCli calls this only when failedRows is above 0; the wording has no form for a run without
    // errors, and firstFailedLine would then point to no row.
    if (summary.failedRows == 1) {
        return "1 of " + rows + " has an error; it is " + where;
    }
    return std::to_string(summary.failedRows) + " of " + rows + " have errors; the first is " +
           where;
}

Arguments ParseOrFail(std::span<const std::string_view> args) {
    try {
        return ParseArguments(args);
    } catch (const UsageError& error) {
        // Adds the pointer to --help here, so ParseArguments can throw the bare reason to any
        // other caller.
        throw RunFailure(std::string(error.what()) + " (see " + std::string(kProgramName) +
                         " --help)");
    }
}

int ShowHelpOrVersion(const Arguments& arguments, std::ostream& standardOutput) {
    // When both were given, help wins and the version is not printed.
    if (arguments.help) {
        standardOutput << UsageText();
    } else {
        standardOutput << kProgramName << ' ' << tarvex::kVersion << '\n';
    }
    standardOutput.flush();
    // Buffered output may fail only when it is flushed, so the stream is tested after the flush.
    // Without the test a full disk would still end with kExitDone.
    if (!standardOutput) throw RunFailure("cannot write the output");
    return kExitDone;
}

ProcessOptions OptionsFor(const Arguments& arguments, const LocaleSeparator& locale,
                          const Teller& tell) {
    ProcessOptions options;
    options.margins = arguments.margins;
    options.mckee = arguments.mckee;
    options.thickness = arguments.thickness;
    // A separator given on the command line replaces the locale's, and then a missing locale is
    // not mentioned, as it has no effect on the numbers. The onRow callback is left unset here;
    // RunCli adds it once the writers exist.
    if (arguments.decimalSeparator) {
        options.decimalSeparator = *arguments.decimalSeparator;
    } else {
        options.decimalSeparator = locale.separator;
        if (locale.localeMissing) {
            tell(
                "the locale named by the environment is not installed; numbers use '.' as the "
                "decimal separator");
        }
    }
    return options;
}

TableInput OpenInput(const Arguments& arguments, const ProcessOptions& options,
                     std::istream& standardInput, std::ostream& standardError) {
    table::TableLoadOptions loadOptions;
    loadOptions.decimalSeparator = options.decimalSeparator;
    loadOptions.encoding = arguments.encoding;
    loadOptions.sheet = arguments.sheet;
    try {
        // Without a file argument the name is empty, and that means standard input just as "-"
        // does. A file really named "-" has to be given with a path, such as "./-".
        if (arguments.file.empty() || arguments.file == "-") {
            return TableInput::FromStream(standardInput, "standard input", loadOptions,
                                          &standardError);
        }
        return TableInput::Open(arguments.file, loadOptions, &standardError);
    } catch (const TableError& error) {
        throw RunFailure(error.what());
    }
}

// The writers of --report-dir and --note-dir, made only on request: without
// them no drawing machinery starts. An unusable folder stops the run before
// any row is read. The report's writer is made first and the note's goes
// first: the note's may share the Qt application the report's starts.
struct RowWriters {
    // Members are destroyed in the reverse of their declaration, and this is what makes the note's
    // writer go first. Swapping the two lines would destroy the report's writer while the note's
    // still exists.
    std::unique_ptr<RowReporter> report;
    std::unique_ptr<RowReporter> note;

    // A writer that was not requested is null and counts as not failed. The result is final only
    // after the last row has been reported.
    bool failed() const { return (report && report->failed()) || (note && note->failed()); }
};

std::unique_ptr<RowReporter> MakeRowWriter(const std::optional<std::string>& folder,
                                           const RowReporterFactory& factory,
                                           std::string_view option, std::ostream& standardError) {
    if (!folder) return nullptr;
    // An empty factory matters only once its option is given, so a build without PDF output runs
    // normally as long as no folder is named.
    if (!factory) throw RunFailure(std::string(option) + " is not available in this build");
    try {
        return factory(*folder, standardError);
    } catch (const std::exception& error) {
        throw RunFailure(error.what());
    }
}

// Writes the table with its results: to a workbook, to a CSV file put in
// place only when whole, or to standard output. A workbook's rows reach
// standard output only once the whole sheet has been read, so that a fault
// found late writes nothing.
ProcessSummary WriteTable(const Arguments& arguments, TableInput& input,
                          const ProcessOptions& options, std::ostream& standardOutput) {
    // The declaration order matters: the sink writes to fileStream or held, and fileStream writes
    // through outputFile as its buffer. Destruction runs backwards, so each is gone before the one
    // it depends on, also when an exception leaves the function.
    std::unique_ptr<OutputFile> outputFile;
    std::ostringstream held;
    std::unique_ptr<std::ostream> fileStream;
    std::unique_ptr<RowSink> sink;
    try {
        // The output's name picks the sink: "boxes.xlsx" gets a workbook, any other name a CSV
        // file. The kind of input plays a part only when there is no --output.
        if (arguments.output && IsWorkbookName(*arguments.output)) {
            sink = std::make_unique<WorkbookRowSink>(*arguments.output, std::string(),
                                                     options.decimalSeparator);
        } else if (arguments.output) {
            outputFile = std::make_unique<OutputFile>(*arguments.output);
            fileStream = std::make_unique<std::ostream>(outputFile.get());
            sink = std::make_unique<CsvRowSink>(*fileStream);
        } else {
            // Rows of a CSV input go straight to standard output, so a reader at the other end of
            // a pipe need not wait for the end of the table. A workbook's rows collect in held.
            sink = std::make_unique<CsvRowSink>(input.isWorkbook() ? held : standardOutput);
        }
        // The whole table passes through in this call, and options.onRow is called from within it,
        // so the PDF files are written while the table is.
        const ProcessSummary summary = ProcessTable(input.source(), *sink, options);
        // An exception from ProcessTable jumps past this line, so a table that broke off halfway
        // is not committed.
        if (outputFile) outputFile->Commit();
        // Has to match the condition under which held was chosen above; otherwise the collected
        // rows would never be printed.
        if (!arguments.output && input.isWorkbook()) {
            standardOutput << held.view();
            standardOutput.flush();
            if (!standardOutput) throw OutputError("cannot write the output");
        }
        return summary;
    } catch (const OutputError& error) {
        // The file's own message is preferred when it has one, as the exception carries only a
        // general text. This handler stands before the one for std::exception, because handlers
        // are tried in order and the general one would take output errors too.
        if (outputFile && !outputFile->message().empty()) throw RunFailure(outputFile->message());
        throw RunFailure(error.what());
    } catch (const std::exception& error) {
        // Everything else that was thrown is put into words by the input, which knows what was
        // being read.
        throw RunFailure(input.Message(error));
    }
}

}  // namespace

int RunCli(std::span<const std::string_view> args, const LocaleSeparator& locale,
           std::istream& standardInput, std::ostream& standardOutput, std::ostream& standardError,
           const RowReporterFactory& reporters, const RowReporterFactory& noteReporters) {
    // Made outside the try block so that the handler at the end can still use it.
    const Teller tell(standardError);
    try {
        const Arguments arguments = ParseOrFail(args);
        if (arguments.help || arguments.version) {
            return ShowHelpOrVersion(arguments, standardOutput);
        }
        ProcessOptions options = OptionsFor(arguments, locale, tell);
        // Opened before the writers are made, so an input that cannot be opened ends the run
        // before either factory is called.
        TableInput input = OpenInput(arguments, options, standardInput, standardError);
        RowWriters writers;
        writers.report =
            MakeRowWriter(arguments.reportDir, reporters, "--report-dir", standardError);
        writers.note = MakeRowWriter(arguments.noteDir, noteReporters, "--note-dir", standardError);
        if (writers.report || writers.note) {
            // The callback refers to the local writers, so options must not be used after this
            // function ends. For each row the report comes before the note, and either may be
            // absent.
            options.onRow = [&writers](const RowOutcome& outcome) {
                if (writers.report) writers.report->Report(outcome);
                if (writers.note) writers.note->Report(outcome);
            };
        }
        const ProcessSummary summary = WriteTable(arguments, input, options, standardOutput);
        if (summary.failedRows > 0) {
            tell(RowErrorSummary(summary, input.isWorkbook()));
            // Row errors under --strict outrank a failed report or note: with both, the status is
            // kExitRowErrors. Without --strict the same run ends with kExitReportFailed, and with
            // kExitDone if the reports went well.
            if (arguments.strict) return kExitRowErrors;
        }
        return writers.failed() ? kExitReportFailed : kExitDone;
    } catch (const RunFailure& failure) {
        tell(failure.what());
        return kExitFailure;
    }
}

}  // namespace tarvex::cli
