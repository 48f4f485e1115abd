// A whole input file through the command-line front, in memory. The first
// byte picks the options that change reading (decimal separator, encoding,
// --strict); the rest is standard input.
//
// Checked: the exit status is a documented one; on success the output, read
// back from the input's encoding, is the header plus one record per row the
// front processed, each with the header's width plus the result columns it
// does not hold already (those it holds are written in place), carrying the
// row's fields unchanged; the summary line counts the
// rows and their errors; an error quotes its field whole; and NUL is an
// ordinary byte (the same input with every NUL replaced by another control
// byte has the same structure); and the input fed through a pipe in random
// pieces gives every output byte, message and exit status of the input fed
// whole.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/output_columns.h"
#include "table/columns.h"
#include "table/row_reporter.h"
#include "cli/run_cli.h"
#include "table/text_encoding.h"
#include "fuzz/fuzz_support.h"
#include "tests/table/piecewise_input.h"

namespace {

using tarvex::table::RowOutcome;

struct Row {
    std::vector<std::string> fields;
    std::vector<std::string> results;  // the six result texts
    std::string error;
};

struct Run {
    int status = 0;
    std::string output;
    std::string errors;
    std::vector<std::string> header;
    std::vector<Row> rows;
};

class Recorder final : public tarvex::table::RowReporter {
public:
    explicit Recorder(Run& run) : run_(run) {}
    void Report(const RowOutcome& outcome) override {
        if (run_.rows.empty() && outcome.header) run_.header = *outcome.header;
        Row row{*outcome.fields, {}, outcome.error};
        for (std::string tarvex::CalcResult::*text : tarvex::kResultTexts) {
            row.results.push_back(outcome.result.*text);
        }
        run_.rows.push_back(std::move(row));
    }
    bool failed() const override { return false; }

private:
    Run& run_;
};

// `pieceSeed` 0 hands the input over whole; any other seed, in random pieces.
Run RunFront(const std::vector<std::string>& arguments, char32_t localeSeparator, std::string input,
             std::uint32_t pieceSeed = 0) {
    Run run;
    std::vector<std::string_view> args(arguments.begin(), arguments.end());
    // The rows reach the recorder through the report seam; no file is written.
    args.push_back("--report-dir=unused");
    std::stringbuf whole(input, std::ios::in);
    tarvex::table::PiecewiseInput pieces(input, pieceSeed, pieceSeed % 2 == 0 ? 3 : 100);
    std::istream in(pieceSeed == 0 ? static_cast<std::streambuf*>(&whole) : &pieces);
    std::ostringstream out;
    std::ostringstream err;
    const tarvex::table::RowReporterFactory recorder = [&run](const std::string&, std::ostream&) {
        return std::make_unique<Recorder>(run);
    };
    run.status = tarvex::cli::RunCli(args, {localeSeparator, false}, in, out, err, recorder);
    run.output = out.str();
    run.errors = err.str();
    return run;
}

// The output as records: RFC 4180 with LF line ends, as the front writes it.
// Nothing when the text does not end with a whole record.
std::optional<std::vector<std::vector<std::string>>> ReadOutput(std::string_view text,
                                                                char delimiter) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                record.back() += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                record.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"' && record.back().empty()) {
            quoted = true;
        } else if (c == delimiter) {
            record.emplace_back();
        } else if (c == '\n') {
            records.push_back(std::move(record));
            record.assign(1, std::string());
        } else {
            record.back() += c;
        }
    }
    if (quoted || record.size() != 1 || !record[0].empty()) return std::nullopt;
    return records;
}

// Where the output's header (`record`) holds each of the seven result
// columns, appended or in the places of the input's own; nothing when it does
// not name each of them once.
std::optional<std::vector<std::size_t>> ResultPlaces(const std::vector<std::string>& record) {
    try {
        const auto columns = tarvex::table::ColumnMap::FromHeader(record);
        std::vector<std::size_t> places;
        for (int c = 0; c < tarvex::table::kResultColumnCount; ++c) {
            const auto index = columns.Index(static_cast<tarvex::table::OutputColumn>(c));
            if (!index) return std::nullopt;
            places.push_back(*index);
        }
        return places;
    } catch (const tarvex::table::HeaderError&) {
        return std::nullopt;
    }
}

// How many columns the front appends to `header`.
std::size_t AppendedCount(const std::vector<std::string>& header) {
    const auto columns = tarvex::table::ColumnMap::FromHeader(header);
    return tarvex::table::OutputColumns(columns, false).appended().size();
}

// The output in UTF-8: it is written in the input's encoding, with the byte
// order mark of UTF-16. Input guessed to be Windows-1251 is written so too,
// even where its first bytes happen to read as a UTF-16 mark ("яю" begins
// the header after a blank line).
std::string DecodeOutput(const Run& run, bool windows1251) {
    using tarvex::table::Encoding;
    const std::string_view raw = run.output;
    const bool guessed1251 =
        run.errors.find("tarvex-calc: reading the input as Windows-1251\n") != std::string::npos;
    Encoding encoding = Encoding::Utf8;
    if (windows1251 || guessed1251) {
        encoding = Encoding::Windows1251;  // whatever the first bytes look like
    } else if (raw.starts_with("\xFF\xFE")) {
        encoding = Encoding::Utf16Le;
    } else if (raw.starts_with("\xFE\xFF")) {
        encoding = Encoding::Utf16Be;
    }
    std::stringbuf source(run.output, std::ios::in);
    tarvex::table::InputDecoder decoder(&source, encoding);
    decoder.Start();
    std::string text;
    char buffer[4096];
    while (const std::size_t n = decoder.Read(buffer, sizeof buffer)) text.append(buffer, n);
    FUZZ_CHECK(tarvex::table::IsValidUtf8(text), "the output is well-formed in its encoding");
    return text;
}

// "tarvex-calc: N of M rows have errors; ..." as the last line.
void CheckSummary(const Run& run) {
    std::size_t failed = 0;
    for (const Row& row : run.rows) failed += row.error.empty() ? 0 : 1;
    if (failed == 0) {
        FUZZ_CHECK(run.errors.find(" of ") == std::string::npos ||
                       run.errors.find(" rows have") == std::string::npos,
                   "no summary without a row error");
        return;
    }
    const std::string rows =
        std::to_string(run.rows.size()) + (run.rows.size() == 1 ? " row " : " rows ");
    const std::string summary = "tarvex-calc: " + std::to_string(failed) + " of " + rows +
                                (failed == 1 ? "has an error; " : "have errors; ");
    const auto last = run.errors.rfind('\n', run.errors.size() - 2);
    const std::string_view line =
        std::string_view(run.errors).substr(last == std::string::npos ? 0 : last + 1);
    if (!line.starts_with(summary)) {
        tarvex::fuzz::PrintEscaped("expected", summary);
        tarvex::fuzz::PrintEscaped("standard error", run.errors);
        FUZZ_CHECK(false, "the last line counts the rows and their errors");
    }
}

void CheckRun(const Run& run, bool strict, bool windows1251) {
    FUZZ_CHECK(run.status == 0 || run.status == 2 || (strict && run.status == 3),
               "the exit status is a documented one");
    if (run.status == 2) {
        FUZZ_CHECK(run.errors.starts_with("tarvex-calc: ") && run.errors.ends_with("\n"),
                   "a failure is told on standard error");
        return;
    }
    CheckSummary(run);
    bool anyError = false;
    for (const Row& row : run.rows) anyError = anyError || !row.error.empty();
    FUZZ_CHECK((run.status == 3) == (strict && anyError),
               "--strict exits 3 exactly when a row has an error");

    const std::string decoded = DecodeOutput(run, windows1251);
    const std::string_view output = decoded;
    // The delimiter is the input's: the one under which the output's first
    // record (which may span lines) names the result columns.
    std::vector<std::vector<std::string>> records;
    std::vector<std::size_t> places;
    for (const char delimiter : {';', '\t', ','}) {
        auto read = ReadOutput(output, delimiter);
        if (!read || read->empty()) continue;
        if (auto found = ResultPlaces(read->front())) {
            records = std::move(*read);
            places = std::move(*found);
            break;
        }
    }
    FUZZ_CHECK(!records.empty(),
               "the output is whole records under a header with the result columns");
    FUZZ_CHECK(records.size() == run.rows.size() + 1, "one output record per row, and the header");
    const std::size_t width = records[0].size();
    FUZZ_CHECK(width >= 4 + 7, "the header holds its columns and the seven results");
    const std::size_t appended = run.rows.empty() ? 0 : AppendedCount(run.header);
    if (!run.rows.empty()) {
        FUZZ_CHECK(run.header.size() + appended == width, "the header is carried through whole");
        for (std::size_t i = 0; i < run.header.size(); ++i) {
            FUZZ_CHECK(records[0][i] == run.header[i], "the header's names are carried through");
        }
    }
    for (std::size_t r = 0; r < run.rows.size(); ++r) {
        const Row& row = run.rows[r];
        const std::vector<std::string>& record = records[r + 1];
        FUZZ_CHECK(record.size() == width, "every record has the header's width");
        FUZZ_CHECK(row.fields.size() + appended == width, "a row has as many fields as the header");
        for (std::size_t i = 0; i < row.fields.size(); ++i) {
            FUZZ_CHECK(record[i] == row.fields[i], "a row's fields are carried through");
        }
        for (std::size_t i = 0; i < 6; ++i) {
            FUZZ_CHECK(record[places[i]] == row.results[i], "the result texts are written");
        }
        FUZZ_CHECK(record[places[6]].empty() == row.error.empty(), "a row's error is written");

        // "'<text>' is not a valid floating point value" quotes a whole field.
        constexpr std::string_view kInvalid = "' is not a valid floating point value";
        if (row.error.starts_with('\'') && row.error.ends_with(kInvalid)) {
            const std::string_view quoted =
                std::string_view(row.error).substr(1, row.error.size() - 1 - kInvalid.size());
            bool whole = false;
            for (const std::string& field : row.fields) {
                whole = whole || tarvex::table::EscapeForMessage(field) == quoted;
            }
            if (!whole) {
                tarvex::fuzz::PrintEscaped("error", row.error);
                FUZZ_CHECK(false, "an error quotes its field whole");
            }
        }
    }
}

std::string ReplaceNul(std::string text) {
    for (char& c : text) {
        if (c == '\0') c = '\x01';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> arguments;
    char32_t localeSeparator = U'.';
    switch (flags & 7) {
        case 0: break;
        case 1: localeSeparator = U','; break;
        case 2: arguments.push_back("--decimal-separator=,"); break;
        case 3: arguments.insert(arguments.end(), {"--decimal-separator", "\u066B"}); break;
        case 4: arguments.push_back("--decimal-separator=;"); break;       // may be the delimiter
        case 5: arguments.push_back("--decimal-separator=\u0451"); break;  // in Windows-1251
        case 6: arguments.push_back("--decimal-separator=\u00B7"); break;
        case 7: arguments.push_back("--decimal-separator=\U0001F4E6"); break;  // not in it
    }
    bool windows1251 = false;
    bool utf16 = false;
    switch ((flags >> 3) & 7) {
        case 1: arguments.push_back("--encoding=auto"); break;
        case 2: arguments.push_back("--encoding=utf-8"); break;
        case 3:
            arguments.push_back("--encoding=windows-1251");
            windows1251 = true;
            break;
        case 4:
            arguments.push_back("--encoding=utf-16");
            utf16 = true;
            break;
        case 5:
            arguments.insert(arguments.end(), {"--encoding", "cp1251"});
            windows1251 = true;
            break;
        case 6: arguments.push_back("--encoding=UTF8"); break;
        default: break;
    }
    const bool strict = (flags & 0x40) != 0;
    if (strict) arguments.push_back("--strict");

    const Run run = RunFront(arguments, localeSeparator, input);
    CheckRun(run, strict, windows1251);

    // The same bytes through a pipe, however it splits them.
    const std::uint32_t seed = static_cast<std::uint32_t>(std::hash<std::string>{}(input)) | 1U;
    for (const std::uint32_t pieceSeed : {seed, seed + 1}) {
        const Run piecewise = RunFront(arguments, localeSeparator, input, pieceSeed);
        FUZZ_CHECK(piecewise.status == run.status, "in pieces: the same exit status");
        FUZZ_CHECK(piecewise.output == run.output, "in pieces: the same output bytes");
        FUZZ_CHECK(piecewise.errors == run.errors, "in pieces: the same messages");
    }

    // NUL is an ordinary byte, except inside the code units of UTF-16.
    const bool maybeUtf16 =
        utf16 || (!windows1251 && (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")));
    if (!maybeUtf16 && input.find('\0') != std::string::npos) {
        const Run other = RunFront(arguments, localeSeparator, ReplaceNul(input));
        FUZZ_CHECK(other.status == run.status, "NUL is an ordinary byte: same exit status");
        FUZZ_CHECK(other.header.size() == run.header.size(),
                   "NUL is an ordinary byte: same columns");
        FUZZ_CHECK(other.rows.size() == run.rows.size(), "NUL is an ordinary byte: same rows");
        for (std::size_t r = 0; r < run.rows.size(); ++r) {
            std::vector<std::string> fields = run.rows[r].fields;
            for (std::string& field : fields) field = ReplaceNul(field);
            FUZZ_CHECK(fields == other.rows[r].fields, "NUL is an ordinary byte: same fields");
            FUZZ_CHECK(run.rows[r].results == other.rows[r].results,
                       "NUL is an ordinary byte: same results");
            FUZZ_CHECK(run.rows[r].error.empty() == other.rows[r].error.empty(),
                       "NUL is an ordinary byte: same errors");
        }
    }
    return 0;
}
