// The workbook reader and writer, in-process.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "table/csv_rows.h"
#include "table/row_processor.h"
#include "table/workbook_reader.h"
#include "table/workbook_writer.h"
#include "tests/file_helpers.h"
#include "tests/table/case_name.h"
#include "tests/table/workbook_parts.h"

namespace tarvex::table {
namespace {

using testing_support::PackWorkbook;
using testing_support::RequiredColumnsWorkbook;
using testing_support::SheetXml;
using testing_support::WorkbookParts;

struct ReadRows {
    std::vector<std::string> header;
    std::vector<InputRow> rows;
};

ReadRows ReadAll(std::string bytes, char32_t separator = U',', std::string sheet = "",
                 const WorkbookLimits& limits = {}) {
    WorkbookRowSource source(std::move(bytes), std::move(sheet), separator, limits);
    ReadRows read;
    if (!source.ReadHeader(read.header)) return read;
    InputRow row;
    while (source.ReadRow(row, read.header.size())) read.rows.push_back(row);
    return read;
}

TEST(WorkbookReader, ReadsEveryKindOfCellWhereItsReferencePutsIt) {
    // A prefixed namespace, rich and phonetic text, an escaped CR, skipped rows
    // and columns, a cell without a reference, formulas by their cached value.
    const std::string sheet =
        testing_support::kXmlHead + "<x:worksheet xmlns:x=\"" + testing_support::kMainNamespace +
        "\"><x:sheetData>"
        "<x:row r=\"2\"><x:c r=\"B2\" t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c>"
        "<x:c r=\"E2\" t=\"inlineStr\"><x:is><x:t>note</x:t></x:is></x:c></x:row>"
        "<x:row r=\"3\"/>"
        "<x:row r=\"5\"><x:c r=\"B5\"><x:v>300</x:v></x:c><x:c r=\"C5\" t=\"n\"><x:f>B5*2</x:f>"
        "<x:v>600</x:v></x:c><x:c r=\"E5\" t=\"inlineStr\"><x:is><x:r><x:t>a_x000D_</x:t></x:r>"
        "<x:r><x:t xml:space=\"preserve\"> b</x:t></x:r></x:is></x:c></x:row>"
        "<x:row r=\"6\"><x:c r=\"B6\" t=\"b\"><x:v>1</x:v></x:c><x:c r=\"C6\" t=\"e\">"
        "<x:v>#DIV/0!</x:v></x:c><x:c r=\"D6\" t=\"str\"><x:f>\"x\"</x:f><x:v>x</x:v></x:c>"
        "<x:c r=\"E6\" t=\"s\"><x:v>2</x:v></x:c></x:row>"
        "<x:row r=\"7\"><x:c r=\"B7\"/><x:c r=\"D7\" t=\"inlineStr\"><x:is><x:t> </x:t></x:is>"
        "</x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    const std::string strings =
        "<si><t>length</t></si><si><r><t>wid</t></r><r><t>th</t></r><rPh><t>ignored</t></rPh>"
        "</si><si><t>_x005F_x0041_</t></si>";
    const ReadRows read = ReadAll(PackWorkbook(WorkbookParts(sheet, strings)));
    EXPECT_EQ(read.header, (std::vector<std::string>{"", "length", "width", "", "note"}));
    ASSERT_EQ(read.rows.size(), 2u);  // the blank rows 3 and 7 are skipped
    EXPECT_EQ(read.rows[0].line, 5u);
    EXPECT_EQ(read.rows[0].fields, (std::vector<std::string>{"", "300", "600", "", "a\r b"}));
    EXPECT_EQ(read.rows[0].kinds,
              (std::vector<CellKind>{CellKind::Text, CellKind::Number, CellKind::Number,
                                     CellKind::Text, CellKind::Text}));
    EXPECT_EQ(read.rows[1].line, 6u);
    EXPECT_EQ(read.rows[1].fields, (std::vector<std::string>{"", "1", "#DIV/0!", "x", "_x0041_"}));
}

TEST(WorkbookReader, ChoosesTheSheetByName) {
    auto parts =
        WorkbookParts(SheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>first</t></is></c>"
                               "</row>"));
    parts["xl/workbook.xml"] =
        testing_support::kXmlHead + "<workbook xmlns=\"" + testing_support::kMainNamespace +
        "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/>"
        "<sheet name=\"Итоги\" sheetId=\"2\" r:id=\"rId3\"/></sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        testing_support::kXmlHead +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        testing_support::kRelationshipTypes +
        "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId3\" Type=\"" +
        testing_support::kRelationshipTypes +
        "worksheet\" Target=\"/xl/worksheets/../worksheets/second.xml\"/></Relationships>";
    parts["xl/worksheets/second.xml"] =
        SheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>second</t></is></c></row>");
    const std::string bytes = PackWorkbook(parts);
    EXPECT_EQ(ReadAll(bytes).header, std::vector<std::string>{"first"});
    EXPECT_EQ(ReadAll(bytes, U',', "Итоги").header, std::vector<std::string>{"second"});
}

TEST(WorkbookReader, LimitsOfSizeStopTheReading) {
    WorkbookLimits limits;
    limits.unpackedBytes = 4096;
    const std::string bytes =
        RequiredColumnsWorkbook("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" +
                                std::string(5000, 'x') + "</t></is></c></row>");
    try {
        ReadAll(bytes, U',', "", limits);
        FAIL() << "no WorkbookError";
    } catch (const WorkbookError& error) {
        EXPECT_STREQ(error.what(), "the workbook unpacks to more than 0 MiB; it is not read");
    }
}

struct NumberTextCase {
    const char* name;
    std::string stored;
    std::string text;
};

class NumberCellTextTest : public testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberCellTextTest, IsTheNumberAsTyped) {
    EXPECT_EQ(NumberCellText(GetParam().stored, U','), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberCellTextTest,
    testing::Values(NumberTextCase{"Whole", "300", "300"},
                    NumberTextCase{"Fraction", "312.5", "312,5"},
                    // Sixteen and seventeen digits of a typed number: the number as typed.
                    NumberTextCase{"SixteenDigitsOfNinePointTwo", "9.199999999999999", "9,2"},
                    NumberTextCase{"SeventeenDigitsOfATenth", "0.10000000000000001", "0,1"},
                    NumberTextCase{"RoundsUpToAPowerOfTen", "9.9999999999999995", "10"},
                    NumberTextCase{"Negative", "-2.4500000000000002", "-2,45"},
                    NumberTextCase{"ExponentKept", "1.0000000000000001E-5", "1E-5"},
                    // Another double than any 15-digit text: the stored text stays.
                    NumberTextCase{"ComputedSum", "0.30000000000000004", "0,30000000000000004"},
                    NumberTextCase{"LongWhole", "123456789012345678", "123456789012345678"},
                    NumberTextCase{"SmallExponent", "1E-05", "1E-05"}),
    CaseName<NumberTextCase>);

struct ExactCase {
    const char* name;
    std::string text;
    bool number;
};

class ExactNumberCellTest : public testing::TestWithParam<ExactCase> {};

// The writer's promise: a text it writes as a number comes back from the
// library's "%.16G" as exactly that text.
TEST_P(ExactNumberCellTest, WritesANumberOnlyWhereItReadsBackTheSame) {
    const ExactCase& c = GetParam();
    const std::optional<double> value = ExactNumberCell(c.text, U',');
    ASSERT_EQ(value.has_value(), c.number);
    if (!value) return;
    char stored[64];
    std::snprintf(stored, sizeof stored, "%.16G", *value);
    EXPECT_EQ(NumberCellText(stored, U','), c.text) << stored;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactNumberCellTest,
    testing::Values(ExactCase{"Whole", "300", true}, ExactCase{"Fraction", "312,5", true},
                    ExactCase{"NinePointTwo", "9,2", true}, ExactCase{"Negative", "-0,5", true},
                    ExactCase{"FifteenDigits", "123456789012,345", true},
                    ExactCase{"TenThousandth", "0,0001", true},
                    ExactCase{"SixteenDigits", "1234567890123456", false},
                    ExactCase{"HundredThousandth", "0,00001", false},
                    ExactCase{"TrailingZero", "312,50", false},
                    ExactCase{"LeadingZero", "007", false}, ExactCase{"Exponent", "1E-3", false},
                    ExactCase{"Point", "312.5", false}, ExactCase{"Spaces", " 300", false},
                    ExactCase{"Word", "Т-24", false}),
    CaseName<ExactCase>);

// Calculates `csv` (',' as the separator, margins on) into a workbook at `path`.
void WriteWorkbook(const std::filesystem::path& path, const std::string& csv) {
    std::istringstream in(csv);
    CsvRowSource source(in, Encoding::Auto);
    WorkbookRowSink sink(platform::Utf8FromPath(path), "", U',');
    ProcessOptions options;
    options.decimalSeparator = U',';
    options.margins = true;
    ProcessTable(source, sink, options);
}

// A table written as a workbook reads back to the same fields, the results
// as they were written.
TEST(WorkbookWriter, WritesWhatTheReaderReadsBack) {
    const std::filesystem::path folder =
        testing_support::NewScratchFolder("tarvex_workbook_writer");
    const std::filesystem::path path = folder / "table.xlsx";
    const std::string csv =
        "name;length;width;height;mass;stack\n"
        "\"a\x01_x0041_\";300;200;100;9,2;8\n"
        "b;312,50;1E3;100;3;x\n";
    WriteWorkbook(path, csv);
    const ReadRows read = ReadAll(testing_support::ReadFile(path));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.header.size(), 6u + 7u + 5u);
    EXPECT_EQ(read.rows[0].fields,
              (std::vector<std::string>{"a\x01_x0041_", "300", "200", "100", "9,2", "8", "1893,4",
                                        "155,3", "4,4", "1,1", "8", "Т-24", "", "8", "10", "+9,1 %",
                                        "0 %", "+4,5 %"}));
    EXPECT_EQ(read.rows[0].kinds[1], CellKind::Number);
    EXPECT_EQ(read.rows[0].kinds[6], CellKind::Number);
    EXPECT_EQ(read.rows[0].kinds[11], CellKind::Text);
    // Texts that would not come back the same as numbers stay texts.
    EXPECT_EQ(read.rows[1].fields[1], "312,50");
    EXPECT_EQ(read.rows[1].kinds[1], CellKind::Text);
    EXPECT_EQ(read.rows[1].fields[2], "1E3");
    EXPECT_EQ(read.rows[1].fields[12],
              "'x' is not a valid stack value (a whole number from 0 to 100)");
}

// The window runs in the user's locale (Qt sets it on Unix), and a Russian
// one prints numbers with a comma: the workbook must still hold "617.4".
TEST(WorkbookWriter, WritesNumbersWithAPointInACommaLocale) {
#ifdef _WIN32
    GTEST_SKIP() << "the C runtime's locale is left alone on Windows";
#else
    const std::filesystem::path folder = testing_support::NewScratchFolder("tarvex_comma_locale");
    const std::string build =
        "localedef -i ru_RU -f UTF-8 '" + (folder / "ru_RU.UTF-8").string() + "' >/dev/null 2>&1";
    const char* const oldLocpath = std::getenv("LOCPATH");
    const std::string restoreLocpath = oldLocpath != nullptr ? oldLocpath : "";
    ::setenv("LOCPATH", folder.c_str(), 1);
    if (std::system(build.c_str()) != 0 || std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "no Russian locale can be built here";
    }
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 617.4);
    EXPECT_STREQ(printed, "617,4");  // the locale is in force
    WriteWorkbook(folder / "table.xlsx",
                  "name;length;width;height;mass;stack\nbox;300;200;100;3;8\n");
    std::setlocale(LC_NUMERIC, "C");
    if (oldLocpath != nullptr) {
        ::setenv("LOCPATH", restoreLocpath.c_str(), 1);
    } else {
        ::unsetenv("LOCPATH");
    }
    const ReadRows read = ReadAll(testing_support::ReadFile(folder / "table.xlsx"));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0].fields[6], "617,4");
    EXPECT_EQ(read.rows[0].kinds[6], CellKind::Number);
#endif
}

}  // namespace
}  // namespace tarvex::table
