#include "table/workbook_writer.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/number_text.h"
#include "engine/utf8.h"
#include "platform/classic_numbers.h"
#include "platform/private_folder.h"
#include "platform/utf8_path.h"
#include "table/columns.h"
#include "table/output_columns.h"
#include "table/output_file.h"
#include "table/table_errors.h"
#include "table/table_rules.h"
#include "table/workbook_reader.h"

namespace tarvex::table {

namespace {

namespace fs = std::filesystem;

static_assert(LXW_ROW_MAX == kSheetRows, "the library's sheet is the format's");
// The one sheet the library writes.
constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";
// How much of the finished file is copied to the target at a time.
constexpr std::size_t kCopyChunkBytes = 64 * 1024;
// Column widths in characters: a little room beside the longest text, and a
// bound, so that one long note does not make a column wider than the screen.
constexpr double kWidthPadding = 2;
constexpr std::size_t kMaxWidth = 60;
// The fill of a row with an error: a light red.
constexpr lxw_color_t kErrorFill = 0xFFC7CE;

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Whether `text` holds, at `i`, what the cell must hold escaped: NUL, which a
// cell cannot hold; U+FFFE and U+FFFF, which XML cannot; and a literal
// "_x", which a reader would take for the start of an escape. The library
// escapes the other control characters itself.
std::size_t EscapedLength(std::string_view text, std::size_t i) {
    if (text[i] == '\0') return 1;
    if (text[i] == '_' && i + 1 < text.size() && text[i + 1] == 'x') return 1;
    if (text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() &&
        (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
        return 3;
    }
    return 0;
}

// The text as a cell holds it, in Office's own escapes where it must be (see
// EscapedLength): "_x0000_", "_x005F_" for the underscore, "_xFFFF_".
const char* CellText(const std::string& text, std::string& scratch) {
    std::size_t i = 0;
    while (i < text.size() && EscapedLength(text, i) == 0) ++i;
    if (i == text.size()) return text.c_str();
    scratch.assign(text, 0, i);
    while (i < text.size()) {
        const std::size_t length = EscapedLength(text, i);
        if (length == 0) {
            scratch += text[i++];
        } else if (text[i] == '\0') {
            scratch += "_x0000_";
        } else if (text[i] == '_') {
            scratch += "_x005F_";
        } else {
            scratch += text[i + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
        }
        i += length;
    }
    return scratch.c_str();
}

// A private folder for the library's files, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        if (error) throw OutputError("cannot make a temporary folder: " + error.message());
        path_ = platform::MakePrivateFolder(base, "tarvex-", error);
        if (error) {
            throw OutputError("cannot make a temporary folder in '" + platform::Utf8FromPath(base) +
                              "': " + error.message());
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The double a workbook's number cell stands for: the reader's text (see
// NumberCellText) with '.' for the separator; nothing once it reads as none
// (edited in the table window, say).
std::optional<double> NumberCellValue(std::string_view text, char32_t decimalSeparator) {
    std::string plain(text.starts_with('+') ? text.substr(1) : text);
    const std::string separator = EncodeUtf8(decimalSeparator);
    if (const std::size_t point = plain.find(separator); point != std::string::npos) {
        plain.replace(point, separator.size(), ".");
    }
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return value;
}

// The library prints a number with 16 significant digits ("%.16G"), which
// names most doubles but not all: 308.00000000000006 would come back as
// another. The shortest text that names such a double, with '.'; nothing
// where the library's own names it.
std::optional<std::string> TextBeyondSixteenDigits(double value) {
    char buffer[64];
    const auto printed =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    double back = 0;
    std::from_chars(buffer, printed.ptr, back);
    if (back == value) return std::nullopt;
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, shortest.ptr);
}

// A number cell whose text the library cannot print, and the text it takes.
struct CellText17 {
    std::string cell;  // "F12"
    std::string text;
};

// Puts the texts of `numbers` (in the order written) in place of those the
// library printed, in the sheet of the finished workbook at `path`; the sheet
// is taken into memory for it, which only such numbers cost. `target` names
// the file in messages.
void PutExactNumbers(const std::string& path, const std::vector<CellText17>& numbers,
                     const std::string& target) {
    const auto failure = [&](const std::string& why) {
        return OutputError("cannot write '" + target + "': its sheet cannot be rewritten (" + why +
                           ")");
    };
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &code);
    if (archive == nullptr) throw failure("the library's workbook does not open");
    const auto fail = [&](const std::string& why) {
        zip_discard(archive);
        throw failure(why);
    };
    const zip_int64_t index = zip_name_locate(archive, kSheetPart, 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        fail(zip_strerror(archive));
    }
    std::string xml(static_cast<std::size_t>(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    const zip_int64_t read = file != nullptr ? zip_fread(file, xml.data(), xml.size()) : -1;
    if (file != nullptr) zip_fclose(file);
    if (read != static_cast<zip_int64_t>(xml.size())) fail(zip_strerror(archive));

    std::string sheet;
    sheet.reserve(xml.size() + numbers.size() * 2);
    std::size_t pos = 0;
    for (const CellText17& number : numbers) {
        const std::size_t cell = xml.find("<c r=\"" + number.cell + "\"", pos);
        const std::size_t value = xml.find("<v>", cell);
        const std::size_t end = xml.find("</v>", value);
        if (cell == std::string::npos || value == std::string::npos || end == std::string::npos) {
            fail("no cell " + number.cell);
        }
        sheet.append(xml, pos, value + 3 - pos);
        sheet += number.text;
        pos = end;
    }
    sheet.append(xml, pos);
    zip_source_t* source = zip_source_buffer(archive, sheet.data(), sheet.size(), 0);
    if (source == nullptr ||
        zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) != 0) {
        zip_source_free(source);
        fail(zip_strerror(archive));
    }
    if (zip_close(archive) != 0) fail(zip_strerror(archive));
}

}  // namespace

std::optional<double> ExactNumberCell(std::string_view text, char32_t decimalSeparator) {
    // The library writes a number as "%.16G" of its double, and the reader
    // takes that text back to 15 digits where it stands for the same double
    // (see NumberCellText): a plain decimal of at most 15 significant digits,
    // in the range "%G" writes without an exponent, comes back as it went.
    constexpr std::size_t kMaxLeadingFractionZeros = 3;  // 0.0001 still has no exponent
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t integerStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const std::size_t integerDigits = i - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == '0')) return std::nullopt;
    const bool zeroInteger = text[integerStart] == '0';
    std::size_t significant = zeroInteger ? 0 : integerDigits;
    if (i < text.size()) {
        const std::string separator = EncodeUtf8(decimalSeparator);
        if (text.substr(i, separator.size()) != separator) return std::nullopt;
        i += separator.size();
        const std::size_t fractionStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i != text.size() || i == fractionStart || text[i - 1] == '0') return std::nullopt;
        std::size_t leadingZeros = 0;
        if (zeroInteger) {
            while (text[fractionStart + leadingZeros] == '0') ++leadingZeros;
            if (leadingZeros > kMaxLeadingFractionZeros) return std::nullopt;
        }
        significant += i - fractionStart - leadingZeros;
    }
    if (significant > kTypedDigits) return std::nullopt;
    std::string error;
    return TryParseNumber(text, decimalSeparator, error);
}

struct WorkbookRowSink::State {
    std::string path;
    std::string sheetName;
    char32_t separator;
    OutputFile file;
    ScratchFolder scratch;
    std::string scratchPath;
    std::string workbookPath;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* errorFill = nullptr;
    std::optional<OutputColumns> outputs;
    std::size_t fieldColumns = 0;
    std::vector<bool> numberColumns;  // the known input columns, where a CSV's number may stand
    std::vector<std::size_t> widths;  // in characters, per column
    lxw_row_t row = 0;                // the next row to write
    std::string scratchText;
    std::vector<CellText17> exactNumbers;

    State(const std::string& target, std::string name, char32_t decimalSeparator)
        : path(target), sheetName(std::move(name)), separator(decimalSeparator), file(target) {
        scratchPath = platform::Utf8FromPath(scratch.path());
        workbookPath = platform::Utf8FromPath(scratch.path() / "table.xlsx");
        // Rows go out as they are written, so memory stays flat; texts are
        // then written in the cells themselves.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = scratchPath.data();
        workbook = workbook_new_opt(workbookPath.c_str(), &options);
        if (workbook == nullptr) Fail(LXW_ERROR_CREATING_XLSX_FILE);
        bold = workbook_add_format(workbook);
        format_set_bold(bold);
        errorFill = workbook_add_format(workbook);
        format_set_bg_color(errorFill, kErrorFill);
    }
    ~State() {
        const platform::ClassicNumbers classic;
        if (workbook != nullptr) workbook_close(workbook);
    }

    [[noreturn]] void Fail(lxw_error error) const {
        throw OutputError("cannot write '" + path + "': " + lxw_strerror(error));
    }

    void Check(lxw_error error, lxw_col_t column) const {
        if (error == LXW_NO_ERROR) return;
        if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            throw OutputError("cannot write '" + path + "': the cell " + ColumnLetters(column + 1) +
                              std::to_string(row + 1) +
                              " holds more than 32767 characters, more than a workbook cell "
                              "can hold");
        }
        Fail(error);
    }

    void RecordWidth(lxw_col_t column, std::string_view text) {
        if (column >= widths.size()) widths.resize(column + 1, 0);
        widths[column] = std::max(widths[column], CharacterCount(text));
    }

    void Text(lxw_col_t column, const std::string& text, lxw_format* format) {
        RecordWidth(column, text);
        if (text.empty()) {
            if (format != nullptr) Check(worksheet_write_blank(sheet, row, column, format), column);
            return;
        }
        Check(worksheet_write_string(sheet, row, column, CellText(text, scratchText), format),
              column);
    }

    // A workbook's number cell as a number holding the same double, whatever
    // its text; a text where that no longer reads as a number.
    void Number(lxw_col_t column, const std::string& text, lxw_format* format) {
        const std::optional<double> value = NumberCellValue(text, separator);
        if (!value) {
            Text(column, text, format);
            return;
        }
        RecordWidth(column, text);
        Check(worksheet_write_number(sheet, row, column, *value, format), column);
        if (std::optional<std::string> exact = TextBeyondSixteenDigits(*value)) {
            exactNumbers.push_back(
                {ColumnLetters(column + 1) + std::to_string(row + 1), *std::move(exact)});
        }
    }

    // A number where the text is one that reads back the same, else a text.
    void Value(lxw_col_t column, const std::string& text, lxw_format* format) {
        if (const std::optional<double> value = ExactNumberCell(text, separator)) {
            RecordWidth(column, text);
            Check(worksheet_write_number(sheet, row, column, *value, format), column);
        } else {
            Text(column, text, format);
        }
    }
};

WorkbookRowSink::WorkbookRowSink(const std::string& path, std::string sheet,
                                 char32_t decimalSeparator)
    : state_(std::make_unique<State>(path, std::move(sheet), decimalSeparator)) {}

WorkbookRowSink::~WorkbookRowSink() = default;

void WorkbookRowSink::Open(const RowSource& source) {
    if (state_->sheetName.empty()) state_->sheetName = source.sheetName();
}

// The library prints its numbers with printf: every call that may write
// runs under the "C" locale's numbers.

void WorkbookRowSink::Header(const std::vector<std::string>& header, const OutputColumns& outputs) {
    const platform::ClassicNumbers classic;
    State& s = *state_;
    if (s.sheetName.empty()) s.sheetName = kDefaultSheetName;
    if (const lxw_error error = workbook_validate_sheet_name(s.workbook, s.sheetName.c_str());
        error != LXW_NO_ERROR) {
        s.Fail(error);
    }
    s.sheet = workbook_add_worksheet(s.workbook, s.sheetName.c_str());
    if (s.sheet == nullptr) s.Fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    s.outputs = outputs;
    s.fieldColumns = header.size();
    s.numberColumns.assign(header.size(), false);
    const ColumnMap columns = ColumnMap::FromHeader(header);
    for (int column = 0; column < kColumnCount; ++column) {
        if (const std::optional<std::size_t> index = columns.Index(static_cast<Column>(column))) {
            s.numberColumns[*index] = true;
        }
    }
    for (const auto& [index, column] : outputs.inPlace()) {
        s.numberColumns[index] = IsNumberColumn(column);
    }
    lxw_col_t column = 0;
    for (const std::string& name : header) s.Text(column++, name, s.bold);
    for (const std::string& name : outputs.AppendedNames()) s.Text(column++, name, s.bold);
    worksheet_freeze_panes(s.sheet, 1, 0);
    s.row = 1;
}

void WorkbookRowSink::Row(const InputRow& row, const RowOutcome& outcome,
                          const RowMarginTexts& margins) {
    const platform::ClassicNumbers classic;
    State& s = *state_;
    if (s.row >= LXW_ROW_MAX) {
        throw OutputError("cannot write '" + s.path + "': the table has more rows than a sheet " +
                          "holds (" + std::to_string(LXW_ROW_MAX - 1) + " besides the header)");
    }
    lxw_format* const format = outcome.error.empty() ? nullptr : s.errorFill;
    lxw_col_t column = 0;
    for (std::size_t i = 0; i < row.fields.size(); ++i, ++column) {
        if (row.kinds.empty()) {
            // A CSV's text: a number in the known columns where it reads back the same.
            if (s.numberColumns[i]) {
                s.Value(column, row.fields[i], format);
            } else {
                s.Text(column, row.fields[i], format);
            }
        } else if (row.kinds[i] == CellKind::Number) {
            s.Number(column, row.fields[i], format);
        } else {
            s.Text(column, row.fields[i], format);
        }
    }
    for (const OutputColumn output : s.outputs->appended()) {
        const std::string& text = OutputText(output, outcome, margins);
        if (IsNumberColumn(output)) {
            s.Value(column++, text, format);
        } else {
            s.Text(column++, text, format);
        }
    }
    ++s.row;
}

void WorkbookRowSink::Finish() {
    const platform::ClassicNumbers classic;
    State& s = *state_;
    for (lxw_col_t column = 0; column < s.widths.size(); ++column) {
        const double width =
            static_cast<double>(std::min(s.widths[column], kMaxWidth)) + kWidthPadding;
        s.Check(worksheet_set_column(s.sheet, column, column, width, nullptr), column);
    }
    if (!s.widths.empty()) {
        s.Check(worksheet_autofilter(s.sheet, 0, 0, s.row - 1,
                                     static_cast<lxw_col_t>(s.widths.size() - 1)),
                0);
    }
    lxw_workbook* workbook = s.workbook;
    s.workbook = nullptr;
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) s.Fail(error);
    if (!s.exactNumbers.empty()) PutExactNumbers(s.workbookPath, s.exactNumbers, s.path);

    std::ifstream in(platform::PathFromUtf8(s.workbookPath), std::ios::binary);
    if (!in) s.Fail(LXW_ERROR_CREATING_XLSX_FILE);
    std::array<char, kCopyChunkBytes> chunk{};
    while (in) {
        in.read(chunk.data(), chunk.size());
        const auto n = static_cast<std::size_t>(in.gcount());
        if (n > 0) s.file.Write(std::string_view(chunk.data(), n));
    }
    if (in.bad()) s.Fail(LXW_ERROR_CREATING_XLSX_FILE);
    s.file.Commit();
}

}  // namespace tarvex::table
