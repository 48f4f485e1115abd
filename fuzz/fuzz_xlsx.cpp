// The workbook reader, and the writer read back by it.
//
// The first byte picks the mode and the decimal separator. With an even byte
// the rest is a workbook's bytes: the reader either refuses it with a
// WorkbookError of one line naming what is wrong, or gives a header and rows
// each exactly the header's width, in increasing sheet rows within the
// sheet's limits, a number cell's text a decimal number with the separator in
// force. With an odd byte the rest is split at 0x1F into cell texts, which
// fill a table of four columns under the required header: written as a
// workbook by the writer, it reads back to exactly the same texts, a text a
// text and a number written as a number.
#include <cstddef>
#include <cstdint>
#include <filesystem>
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
#include "table/text_encoding.h"
#include "table/workbook_reader.h"
#include "table/workbook_writer.h"

namespace {

using tarvex::table::CellKind;
using tarvex::table::InputRow;
using tarvex::table::WorkbookError;
using tarvex::table::WorkbookRowSource;

// Whether `text` is a decimal number with `separator` as its point.
bool IsNumberText(std::string_view text, char32_t separator) {
    const std::string point = tarvex::EncodeUtf8(separator);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (text.substr(i, point.size()) == point) {
        i += point.size();
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == start) return false;
    }
    return i == text.size();
}

void ReadWorkbook(std::string bytes, char32_t separator) {
    tarvex::table::WorkbookLimits limits;
    limits.unpackedBytes = 64 << 20;  // within the fuzzer's memory
    WorkbookRowSource source(std::move(bytes), "", separator, limits);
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
                if (!IsNumberText(row.fields[i], separator)) {
                    tarvex::fuzz::PrintEscaped("number cell", row.fields[i]);
                    FUZZ_CHECK(false, "a number cell reads as a decimal number");
                }
            }
        }
    } catch (const WorkbookError& error) {
        const std::string_view message = error.what();
        FUZZ_CHECK(!message.empty() && message.find('\n') == std::string_view::npos,
                   "a refusal is one line");
    }
}

// A table of fuzzed texts, as a source of rows.
class FuzzedRows final : public tarvex::table::RowSource {
public:
    explicit FuzzedRows(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}
    bool ReadHeader(std::vector<std::string>& header) override {
        header = {"length", "width", "height", "mass"};
        return true;
    }
    bool ReadRow(InputRow& row, std::size_t) override {
        if (next_ == rows_.size()) return false;
        row.fields = rows_[next_++];
        row.kinds.clear();
        row.line = next_ + 1;
        return true;
    }
    std::string EmptyMessage() const override { return {}; }

private:
    std::vector<std::vector<std::string>> rows_;
    std::size_t next_ = 0;
};

void WriteAndReadBack(std::string_view data, char32_t separator) {
    // Texts as a CSV reader hands them on: valid UTF-8, the bytes of any
    // other shown escaped; rows that are all blank are not written.
    std::vector<std::vector<std::string>> rows;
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
            for (const std::string& field : row)
                blank = blank && field.find_first_not_of(" \t") == std::string::npos;
            if (!blank) rows.push_back(row);
            row.clear();
        }
    }

    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("fuzz_xlsx_" + std::to_string(::getpid()) + ".xlsx");
    const std::string name = tarvex::platform::Utf8FromPath(path);
    {
        FuzzedRows source(rows);
        tarvex::table::WorkbookRowSink sink(name, "", separator);
        tarvex::table::ProcessOptions options;
        options.decimalSeparator = separator;
        try {
            tarvex::table::ProcessTable(source, sink, options);
        } catch (const tarvex::table::OutputError& error) {
            // Only a text too long for a cell may stop the writer.
            FUZZ_CHECK(std::string_view(error.what()).find("32767") != std::string_view::npos,
                       "the writer fails only on an overlong text");
            return;
        }
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);

    WorkbookRowSource reader(bytes.str(), "", separator);
    std::vector<std::string> header;
    FUZZ_CHECK(reader.ReadHeader(header), "the written workbook has a header");
    FUZZ_CHECK(header.size() == 4 + 7, "the header and the result columns");
    InputRow read;
    for (const std::vector<std::string>& written : rows) {
        FUZZ_CHECK(reader.ReadRow(read, header.size()), "every row reads back");
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (read.fields[i] != written[i]) {
                tarvex::fuzz::PrintEscaped("written", written[i]);
                tarvex::fuzz::PrintEscaped("read", read.fields[i]);
                FUZZ_CHECK(false, "a cell reads back as written");
            }
            const bool number = tarvex::table::ExactNumberCell(written[i], separator).has_value();
            FUZZ_CHECK((read.kinds[i] == CellKind::Number) == number,
                       "a number stays a number, a text a text");
        }
    }
    FUZZ_CHECK(!reader.ReadRow(read, header.size()), "no row more than written");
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
