// The workbook reader, and the writer read back by it.
//
// The first byte picks the mode and the decimal separator. With an even byte
// the rest is a workbook's bytes: the reader either refuses it with a
// WorkbookError of one line naming what is wrong, or gives a header and rows
// each exactly the header's width, in increasing sheet rows within the
// sheet's limits, a number cell's text a decimal number with the separator in
// force (a whole number as plain digits); its number cells, written back by
// the writer, read back as number cells of the same doubles. With an odd byte
// the rest is split at 0x1F into cell texts, which fill a table of four
// columns under the required header: written as a workbook by the writer, it
// reads back to exactly the same texts, a text a text, and a number a number
// where the text is one as the README words it.
//
// The oracles parse numbers with the standard library's from_chars and
// to_chars, not with the reader's or the writer's own code.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "engine/utf8.h"
#include "fuzz/fuzz_support.h"
#include "platform/utf8_path.h"
#include "table/decimal_separator.h"
#include "table/row_processor.h"
#include "table/table_rules.h"
#include "table/text_encoding.h"
#include "table/workbook_reader.h"
#include "table/workbook_writer.h"

namespace {

using tarvex::table::CellKind;
using tarvex::table::InputRow;
using tarvex::table::WorkbookError;
using tarvex::table::WorkbookRowSource;

// The double `text` names, `separator` as its point, read by the standard
// library; nothing when it is not a number's text (from_chars takes no '+'
// sign, a workbook's stored text may have one).
std::optional<double> ValueOf(std::string_view text, char32_t separator) {
    std::string plain(text.starts_with('+') ? text.substr(1) : text);
    const std::string point = tarvex::EncodeUtf8(separator);
    if (const std::size_t at = plain.find(point); at != std::string::npos) {
        plain.replace(at, point.size(), ".");
    }
    if (plain.empty() || plain.find_first_of("0123456789") == std::string::npos) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = plain.data() + plain.size();
    const auto [stop, error] = std::from_chars(plain.data(), end, value);
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
        return std::nullopt;
    }
    if (plain.find_first_not_of("+-0123456789.eE") != std::string::npos) return std::nullopt;
    // Past the doubles either way: a decimal number still, but no double.
    if (error == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
    return value;
}

// Whether a whole number below 2^53 is written as plain digits.
bool WholeAsDigits(std::string_view text, double value) {
    if (!(std::fabs(value) < 9007199254740992.0) || value != std::trunc(value)) return true;
    return text.find_first_not_of("-0123456789") == std::string_view::npos;
}

// A table of texts and kinds, as a source of rows under the required header.
class FuzzedRows final : public tarvex::table::RowSource {
public:
    explicit FuzzedRows(std::vector<InputRow> rows) : rows_(std::move(rows)) {}
    bool ReadHeader(std::vector<std::string>& header) override {
        header = {"length", "width", "height", "mass"};
        return true;
    }
    bool ReadRow(InputRow& row, std::size_t) override {
        if (next_ == rows_.size()) return false;
        row = rows_[next_++];
        row.line = next_ + 1;
        return true;
    }
    std::string EmptyMessage(tarvex::table::Language) const override { return {}; }

private:
    std::vector<InputRow> rows_;
    std::size_t next_ = 0;
};

// `rows` written as a workbook by the writer and read back; nothing when the
// writer refused them for a text too long for a cell.
std::optional<std::vector<InputRow>> WriteAndRead(std::vector<InputRow> rows,
                                                   char32_t separator) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("fuzz_xlsx_" + std::to_string(::getpid()) + ".xlsx");
    const std::string name = tarvex::platform::Utf8FromPath(path);
    const std::size_t count = rows.size();
    {
        FuzzedRows source(std::move(rows));
        tarvex::table::WorkbookRowSink sink(name, "", separator);
        tarvex::table::ProcessOptions options;
        options.decimalSeparator = separator;
        try {
            tarvex::table::ProcessTable(source, sink, options);
        } catch (const tarvex::table::OutputError& error) {
            // Only a text too long for a cell may stop the writer.
            FUZZ_CHECK(std::string_view(error.what()).find("32767") != std::string_view::npos,
                       "the writer fails only on an overlong text");
            return std::nullopt;
        }
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    in.close();
    std::filesystem::remove(path);

    WorkbookRowSource reader(bytes.str(), "", separator);
    std::vector<std::string> header;
    FUZZ_CHECK(reader.ReadHeader(header), "the written workbook has a header");
    FUZZ_CHECK(header.size() == 4 + 7, "the header and the result columns");
    std::vector<InputRow> read(count);
    for (InputRow& row : read) {
        FUZZ_CHECK(reader.ReadRow(row, header.size()), "every row reads back");
    }
    InputRow more;
    FUZZ_CHECK(!reader.ReadRow(more, header.size()), "no row more than written");
    return read;
}

void CheckNumbersWrittenBack(std::vector<InputRow> rows, char32_t separator);

void ReadWorkbook(std::string bytes, char32_t separator) {
    tarvex::table::WorkbookLimits limits;
    limits.unpackedBytes = 64 << 20;  // within the fuzzer's memory
    WorkbookRowSource source(std::move(bytes), "", separator, limits);
    std::vector<InputRow> numbers;
    try {
        std::vector<std::string> header;
        if (!source.ReadHeader(header)) return;
        FUZZ_CHECK(header.size() <= 4096, "the header is within 4096 columns");
        InputRow row;
        std::size_t last = 0;
        while (source.ReadRow(row, header.size())) {
            FUZZ_CHECK(row.fields.size() == header.size(), "a row has the header's width");
            FUZZ_CHECK(row.kinds.size() == header.size(), "every field has its kind");
            FUZZ_CHECK(row.line > last && row.line <= 1048576, "rows in order within the sheet");
            last = row.line;
            for (std::size_t i = 0; i < row.fields.size(); ++i) {
                if (row.kinds[i] != CellKind::Number) continue;
                const std::optional<double> value = ValueOf(row.fields[i], separator);
                if (!value || !WholeAsDigits(row.fields[i], *value)) {
                    tarvex::fuzz::PrintEscaped("number cell", row.fields[i]);
                    FUZZ_CHECK(value, "a number cell reads as a decimal number");
                    FUZZ_CHECK(false, "a whole number cell reads as its digits");
                }
            }
            // The first four cells, written back: the same doubles in number cells.
            if (numbers.size() < 64 && header.size() >= 4) {
                InputRow kept;
                kept.fields.assign(row.fields.begin(), row.fields.begin() + 4);
                kept.kinds.assign(row.kinds.begin(), row.kinds.begin() + 4);
                numbers.push_back(std::move(kept));
            }
        }
    } catch (const WorkbookError& error) {
        const std::string_view message = error.what();
        FUZZ_CHECK(!message.empty() && message.find('\n') == std::string_view::npos,
                   "a refusal is one line");
    }
    CheckNumbersWrittenBack(std::move(numbers), separator);
}

// A text the README promises to write as a number: a plain decimal of at
// most 15 significant digits, without leading or trailing zeros, in the
// range a cell prints without an exponent; checked through the standard
// library's own shortest text of its value.
bool PromisedNumber(std::string_view text, char32_t separator) {
    const std::optional<double> value = ValueOf(text, separator);
    if (!value || text.starts_with('+')) return false;
    const double size = std::fabs(*value);
    if (size != 0 && (size < 1e-4 || size >= 1e15)) return false;
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed);
    std::string shortest(buffer, end.ptr);
    if (const std::size_t at = shortest.find('.'); at != std::string::npos) {
        shortest.replace(at, 1, tarvex::EncodeUtf8(separator));
    }
    if (shortest != text) return false;
    const std::size_t first = shortest.find_first_of("123456789");
    std::size_t significant = 0;
    for (std::size_t i = first; i < shortest.size() && first != std::string::npos; ++i) {
        significant += shortest[i] >= '0' && shortest[i] <= '9';
    }
    return significant <= tarvex::table::kTypedDigits;
}

void CheckNumbersWrittenBack(std::vector<InputRow> rows, char32_t separator) {
    if (rows.empty()) return;
    const std::vector<InputRow> written = rows;
    const std::optional<std::vector<InputRow>> read = WriteAndRead(std::move(rows), separator);
    if (!read) return;
    for (std::size_t r = 0; r < written.size(); ++r) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (written[r].kinds[i] != CellKind::Number) continue;
            const std::optional<double> before = ValueOf(written[r].fields[i], separator);
            if (!before || !std::isfinite(*before)) continue;  // not a double: written as a text
            const std::optional<double> after = ValueOf((*read)[r].fields[i], separator);
            if ((*read)[r].kinds[i] != CellKind::Number || !after ||
                std::memcmp(&*before, &*after, sizeof(double)) != 0) {
                tarvex::fuzz::PrintEscaped("number cell", written[r].fields[i]);
                tarvex::fuzz::PrintEscaped("read back", (*read)[r].fields[i]);
                FUZZ_CHECK(false, "a number cell is written back as the same double");
            }
        }
    }
}

void WriteAndReadBack(std::string_view data, char32_t separator) {
    // Texts as a CSV reader hands them on: valid UTF-8, the bytes of any
    // other shown escaped; rows that are all blank are not written.
    std::vector<InputRow> rows;
    std::vector<std::string> row;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= data.size(); ++i) {
        if (i < data.size() && data[i] != '\x1F') continue;
        std::string text(data.substr(start, i - start));
        if (!tarvex::table::IsValidUtf8(text)) text = tarvex::table::EscapeForMessage(text);
        row.push_back(std::move(text));
        start = i + 1;
        if (row.size() == 4 || i == data.size()) {
            row.resize(4);
            bool blank = true;
            for (const std::string& field : row) blank = blank && tarvex::table::IsBlankText(field);
            if (!blank) {
                InputRow source;
                source.fields = row;
                rows.push_back(std::move(source));
            }
            row.clear();
        }
    }
    const std::vector<InputRow> written = rows;
    const std::optional<std::vector<InputRow>> read = WriteAndRead(std::move(rows), separator);
    if (!read) return;
    for (std::size_t r = 0; r < written.size(); ++r) {
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string& text = written[r].fields[i];
            if ((*read)[r].fields[i] != text) {
                tarvex::fuzz::PrintEscaped("written", text);
                tarvex::fuzz::PrintEscaped("read", (*read)[r].fields[i]);
                FUZZ_CHECK(false, "a cell reads back as written");
            }
            const bool number = (*read)[r].kinds[i] == CellKind::Number;
            if (number != PromisedNumber(text, separator)) {
                tarvex::fuzz::PrintEscaped("written", text);
                FUZZ_CHECK(false, "a number stays a number, a text a text");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool write = (data[0] & 1) != 0;
    char32_t separator = tarvex::fuzz::TakeSeparator(data, size);
    // The writer's texts come from a table whose numbers the separator reads;
    // one a number could hold otherwise is refused before any row.
    if (!tarvex::table::IsUsableDecimalSeparator(separator)) separator = U',';
    const std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (write) {
        WriteAndReadBack(rest, separator);
    } else {
        ReadWorkbook(std::string(rest), separator);
    }
    return 0;
}
