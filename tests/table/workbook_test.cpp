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

// What ReadAll collects from one sheet; both vectors stay empty when the sheet has no header.
struct ReadRows {
    std::vector<std::string> header;
    std::vector<InputRow> rows;
};

// Reads a whole workbook from its bytes. An empty `sheet` leaves the choice to the reader, which
// takes the first visible one; `separator` is the decimal separator that number cells are shown
// with. A WorkbookError is not caught here, so the tests of refusals can check its message.
ReadRows ReadAll(std::string bytes, char32_t separator = U',', std::string sheet = "",
                 const WorkbookLimits& limits = {}) {
    WorkbookRowSource source(std::move(bytes), std::move(sheet), separator, limits);
    ReadRows read;
    if (!source.ReadHeader(read.header)) return read;
    // One row object is filled again and again, and push_back stores a copy of each state. The
    // header's size tells ReadRow how many columns the table has.
    InputRow row;
    while (source.ReadRow(row, read.header.size())) read.rows.push_back(row);
    return read;
}

// The header is in row 2 and starts at column B, so column A gets an empty name. The cell after B2
// has no reference and takes the next column, C; D is skipped and stays empty, and E2 holds its
// text inline.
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
    // String 1 joins its runs "wid" and "th" and drops the phonetic text. In string 2, `_x005F_`
    // is an escaped underscore, so the result is the literal text `_x0041_`; decoding it a second
    // time would wrongly give "A".
    const std::string strings =
        "<si><t>length</t></si><si><r><t>wid</t></r><r><t>th</t></r><rPh><t>ignored</t></rPh>"
        "</si><si><t>_x005F_x0041_</t></si>";
    const ReadRows read = ReadAll(PackWorkbook(WorkbookParts(sheet, strings)));
    EXPECT_EQ(read.header, (std::vector<std::string>{"", "length", "width", "", "note"}));
    ASSERT_EQ(read.rows.size(), 2u);  // the blank rows 3 and 7 are skipped
    EXPECT_EQ(read.rows[0].line, 5u);
    // C5 gives its cached 600 and not its formula. In E5 `_x000D_` becomes a carriage return, and
    // the space at the start of the second run is kept.
    EXPECT_EQ(read.rows[0].fields, (std::vector<std::string>{"", "300", "600", "", "a\r b"}));
    // The blank cells in columns A and D count as text, not as numbers.
    EXPECT_EQ(read.rows[0].kinds,
              (std::vector<CellKind>{CellKind::Text, CellKind::Number, CellKind::Number,
                                     CellKind::Text, CellKind::Text}));
    EXPECT_EQ(read.rows[1].line, 6u);
    // A boolean shows its stored 1, an error cell its error text, and a formula with a string
    // result that string.
    EXPECT_EQ(read.rows[1].fields, (std::vector<std::string>{"", "1", "#DIV/0!", "x", "_x0041_"}));
}

TEST(WorkbookReader, ChoosesTheSheetByName) {
    auto parts =
        WorkbookParts(SheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>first</t></is></c>"
                               "</row>"));
    // The sheet's name leads to its part in two steps: the name gives the id rId3 here, and the
    // relationships below give the target of rId3.
    parts["xl/workbook.xml"] =
        testing_support::kXmlHead + "<workbook xmlns=\"" + testing_support::kMainNamespace +
        "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/>"
        "<sheet name=\"Итоги\" sheetId=\"2\" r:id=\"rId3\"/></sheets></workbook>";
    // The second target begins with a slash, so it counts from the root of the package and not
    // from `xl/`, and its `..` has to be resolved before the part is looked up: it comes to
    // `xl/worksheets/second.xml`.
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
    // Each sheet has one row, which is its header, so the header alone shows which sheet was read.
    EXPECT_EQ(ReadAll(bytes, U',', "Итоги").header, std::vector<std::string>{"second"});
}

TEST(WorkbookReader, LimitsOfSizeStopTheReading) {
    WorkbookLimits limits;
    // Far less than the 5000 characters of the one cell below, so the sheet alone exceeds it
    // however well it packs.
    limits.unpackedBytes = 4096;
    const std::string bytes =
        RequiredColumnsWorkbook("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" +
                                std::string(5000, 'x') + "</t></is></c></row>");
    // Caught by hand rather than with EXPECT_THROW, because the message matters too.
    try {
        ReadAll(bytes, U',', "", limits);
        FAIL() << "no WorkbookError";
    } catch (const WorkbookError& error) {
        // The message gives the limit in whole MiB, and 4096 bytes come to 0.
        EXPECT_STREQ(error.what(), "the workbook unpacks to more than 0 MiB; it is not read");
    }
}

// `stored` is the text in the file, with a point; `text` is what a user should see, with a decimal
// comma.
struct NumberTextCase {
    const char* name;
    std::string stored;
    std::string text;
};

class NumberCellTextTest : public testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberCellTextTest, IsTheNumberAsTyped) {
    EXPECT_EQ(NumberCellText(GetParam().stored, U','), GetParam().text);
}

// The text with up to 15 digits wins only if it names the same double. 9.199999999999999 parses to
// the same double as 9.2, so it shows as 9,2; 0.30000000000000004 is a different double from 0.3,
// so its digits stay and only the point is changed.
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
                    NumberTextCase{"SmallExponent", "1E-05", "1E-05"},
                    // A whole number stored with a fraction or an exponent: its digits.
                    NumberTextCase{"WholeWithPointZero", "8.0", "8"},
                    NumberTextCase{"WholeWithZeros", "300.00", "300"},
                    NumberTextCase{"WholeInExponentForm", "8E0", "8"},
                    NumberTextCase{"WholeNegative", "-2.0", "-2"},
                    NumberTextCase{"NegativeZero", "-0.0", "0"},
                    NumberTextCase{"WholeAfterRounding", "299.99999999999999", "300"},
                    NumberTextCase{"WholeBeyondExactDoubles", "1e+20", "1e+20"},
                    NumberTextCase{"ExponentFraction", "1E-3", "1E-3"}),
    CaseName<NumberTextCase>);

// `kind` defaults to a number, since a date is read as a day number; a date that has no day number
// keeps its text and is marked as text.
struct DateCase {
    const char* name;
    std::string stored;
    std::string text;  // empty: refused
    CellKind kind = CellKind::Number;
};

class DateCellTest : public testing::TestWithParam<DateCase> {};

// ISO 8601 dates (t="d") read as the day numbers of the 1900 date system,
// which counts 1900-01-01 as day 1 and has a 29 February 1900.
TEST_P(DateCellTest, ReadsAsTheDayNumber) {
    const DateCase& c = GetParam();
    // The cell is A2, below the header "length", so the result is the first field of the first
    // row.
    const std::string bytes = RequiredColumnsWorkbook("<row r=\"2\"><c r=\"A2\" t=\"d\"><v>" +
                                                      c.stored + "</v></c></row>");
    // A refused date must be reported with its cell, its sheet and the text found there. The
    // return below keeps such a case away from the checks for readable dates.
    if (c.text.empty()) {
        try {
            ReadAll(bytes);
            FAIL() << "no WorkbookError";
        } catch (const WorkbookError& error) {
            EXPECT_EQ(error.what(),
                      "cell A2 of sheet 'Лист1' holds '" + c.stored + "' where a date belongs");
        }
        return;
    }
    const ReadRows read = ReadAll(bytes);
    // Must stop the test on failure, as the lines below index the first row.
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0].fields[0], c.text);
    EXPECT_EQ(read.rows[0].kinds[0], c.kind);
}

// The time of day is the fraction of a day: 10:30 is 10.5 / 24 = 0.4375, and a time without a date
// has day 0. 28 February 1900 is day 59 and 1 March is day 61, because day 60 is the false leap
// day. Hour 24 is refused rather than carried into the next day.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateCellTest,
    testing::Values(DateCase{"Midnight", "2024-01-15T00:00:00", "45306"},
                    DateCase{"DateOnly", "2023-12-31", "45291"},
                    DateCase{"Noon", "2024-01-15T12:00:00Z", "45306,5"},
                    // The shortest text naming the double, as a spreadsheet stores it.
                    DateCase{"TenOClock", "2024-01-15T10:00:00", "45306,416666666664"},
                    DateCase{"HalfASecond", "2024-01-15T00:00:00.5", "45306,000005787035"},
                    DateCase{"TimeOnly", "10:30", "0,4375"}, DateCase{"DayOne", "1900-01-01", "1"},
                    DateCase{"LastDayBeforeTheFalseLeapDay", "1900-02-28", "59"},
                    DateCase{"FirstDayAfterIt", "1900-03-01", "61"},
                    DateCase{"BeforeDayOneStaysText", "1899-12-31", "1899-12-31", CellKind::Text},
                    DateCase{"NoSuchDay", "2023-02-29", ""},
                    DateCase{"NoSuchHour", "2024-01-15T24:00:00", ""},
                    DateCase{"NotADate", "15.01.2024", ""}),
    CaseName<DateCase>);

TEST(WorkbookReader, RefusesCellsRepeatedOrOutOfOrder) {
    // In the last case the two cells without references take A2 and B2, so the explicit B2 repeats
    // a place that was only implied.
    for (const auto& [cells, message] : std::vector<std::pair<std::string, std::string>>{
             {"<c r=\"B2\"><v>1</v></c><c r=\"B2\"><v>2</v></c>",
              "cell B2 of sheet 'Лист1' is given twice"},
             {"<c r=\"C2\"><v>1</v></c><c r=\"A2\"><v>2</v></c>",
              "cell A2 of sheet 'Лист1' comes after cell C2; cells must be in order"},
             {"<c><v>1</v></c><c><v>2</v></c><c r=\"B2\"><v>2</v></c>",
              "cell B2 of sheet 'Лист1' is given twice"}}) {
        try {
            ReadAll(RequiredColumnsWorkbook("<row r=\"2\">" + cells + "</row>"));
            // ADD_FAILURE and not FAIL, which would return from the test and leave the remaining
            // cases untried.
            ADD_FAILURE() << "no WorkbookError for " << cells;
        } catch (const WorkbookError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

// Sheets of repeated rows pack some 250 times; a zip bomb's run of one byte
// about 1000 times.
TEST(WorkbookReader, ASheetOfRepeatedRowsIsNoZipBomb) {
    std::string rows;
    // The cells have a style but no value, so these rows are blank and are not returned, yet they
    // make the sheet large and very repetitive.
    for (int i = 0; i < 10000; ++i) {
        rows +=
            "<row s=\"1\" customFormat=\"1\"><c s=\"1\"/><c s=\"1\"/><c s=\"1\"/>"
            "<c s=\"1\"/><c s=\"1\"/><c s=\"1\"/><c s=\"1\"/><c s=\"1\"/></row>";
    }
    rows += "<row><c><v>300</v></c></row>";
    const ReadRows read = ReadAll(RequiredColumnsWorkbook(rows));
    ASSERT_EQ(read.rows.size(), 1u);
    // Rows without a number still count: the header is row 1, the 10000 blank rows are 2 to 10001,
    // and the value is in row 10002.
    EXPECT_EQ(read.rows[0].line, 10002u);
}

TEST(WorkbookReader, ReadsTheFirstVisibleSheet) {
    const auto sheet = [](const std::string& text) {
        return SheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>");
    };
    const std::string bytes =
        PackWorkbook(testing_support::HiddenFirstSheetParts(sheet("hidden"), sheet("visible")));
    // Uses the source directly instead of ReadAll, which doesn't pass on the name of the sheet
    // that was chosen.
    WorkbookRowSource source(bytes, "", U',');
    std::vector<std::string> header;
    ASSERT_TRUE(source.ReadHeader(header));
    EXPECT_EQ(header, std::vector<std::string>{"visible"});
    EXPECT_EQ(source.sheetName(), "Видимый");
    // Being hidden only keeps a sheet from being the default; asked for by name, it is read.
    EXPECT_EQ(ReadAll(bytes, U',', "Скрытый").header, std::vector<std::string>{"hidden"});
}

// `number` tells whether the text may become a number cell; where it is false, ExactNumberCell
// must return nothing.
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
    // A text that stays a text has no stored number to read back.
    if (!value) return;
    char stored[64];
    // Imitates what the library puts in the file. For "9,2" it prints 9.199999999999999, and
    // NumberCellText has to turn that back into "9,2".
    std::snprintf(stored, sizeof stored, "%.16G", *value);
    EXPECT_EQ(NumberCellText(stored, U','), c.text) << stored;
}

// The refused texts would change on the way: "312,50" would lose its zero and "007" its zeros,
// while 0,00001 would be printed as 1E-05. 0,0001 is the smallest power of ten that "%.16G" still
// prints without an exponent. "312.5" is refused because the separator in use is the comma.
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
    // The CSV's fields are separated by semicolons, which leaves the comma free for decimals.
    CsvRowSource source(in, Encoding::Auto);
    // The separator is given twice, to the sink and in the options, and the two must agree: one
    // serves the writing of cells, the other the processing.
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
    // The first name holds a control character and a text that looks like an escape; both must
    // come back unchanged. The second row mixes numbers in unusual forms with an invalid stack
    // value.
    const std::string csv =
        "name;length;width;height;mass;stack\n"
        "\"a\x01_x0041_\";300;200;100;9,2;8\n"
        "b;312,50;1E3;100;3;x\n";
    WriteWorkbook(path, csv);
    const ReadRows read = ReadAll(testing_support::ReadFile(path));
    // Removed before the assertions, since a failed ASSERT leaves the function and would leave the
    // folder behind.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(read.rows.size(), 2u);
    // The 6 columns of the input, 7 of results and 5 that the margins add.
    EXPECT_EQ(read.header.size(), 6u + 7u + 5u);
    EXPECT_EQ(read.rows[0].fields,
              (std::vector<std::string>{"a\x01_x0041_", "300", "200", "100", "9,2", "8", "1893,4",
                                        "155,3", "4,4", "1,1", "8", "Т-24", "", "8", "10", "+9,1 %",
                                        "0 %", "+4,5 %"}));
    // Column 1 is an input number, column 6 the first result, and column 11 a result that is a
    // word.
    EXPECT_EQ(read.rows[0].kinds[1], CellKind::Number);
    EXPECT_EQ(read.rows[0].kinds[6], CellKind::Number);
    EXPECT_EQ(read.rows[0].kinds[11], CellKind::Text);
    // Texts that would not come back the same as numbers stay texts.
    EXPECT_EQ(read.rows[1].fields[1], "312,50");
    EXPECT_EQ(read.rows[1].kinds[1], CellKind::Text);
    // Kept as typed; as a number cell it would come back as 1000.
    EXPECT_EQ(read.rows[1].fields[2], "1E3");
    // Column 12 is the last of the 7 result columns and holds the row's error; it is empty for the
    // valid row above.
    EXPECT_EQ(read.rows[1].fields[12],
              "'x' is not a valid stack value (a whole number from 0 to 100)");
}

// A workbook's number cells go back as number cells holding the same double,
// whatever text the file stored them with; the library's own "%.16G" names
// only the first two rows' doubles.
TEST(WorkbookWriter, WritesAWorkbooksNumbersAsTheSameDoubles) {
    // Four values a row, one for each required column. They are chosen for their stored forms, not
    // as sensible measures: what counts is how the input cells are copied, not what is calculated
    // from them.
    const std::vector<std::vector<std::string>> stored = {
        {"1E-3", "5.0000000000000001E-3", "1e+20", "300.0"},
        {"308.00000000000006", "0.30000000000000004", "-1.0000000000000002", "2.5"},
        {"9.9999999999999995E-8", "1", "2", "3"}};
    std::string rows;
    for (std::size_t r = 0; r < stored.size(); ++r) {
        // Neither rows nor cells have references here, so they fall into place by order, directly
        // below the header.
        rows += "<row>";
        for (const std::string& text : stored[r]) rows += "<c><v>" + text + "</v></c>";
        rows += "</row>";
    }
    const std::filesystem::path folder = testing_support::NewScratchFolder("tarvex_same_double");
    const std::filesystem::path path = folder / "table.xlsx";
    {
        // The block ends the lives of the source and the sink before the file is read back.
        WorkbookRowSource source(RequiredColumnsWorkbook(rows), "", U',');
        WorkbookRowSink sink(platform::Utf8FromPath(path), "", U',');
        ProcessOptions options;
        options.decimalSeparator = U',';
        ProcessTable(source, sink, options);
    }
    // Read with a point as the separator so that strtod below can parse the fields; it would stop
    // at a comma.
    const ReadRows read = ReadAll(testing_support::ReadFile(path), U'.');
    std::filesystem::remove_all(folder);
    ASSERT_EQ(read.rows.size(), stored.size());
    for (std::size_t r = 0; r < stored.size(); ++r) {
        // Runs over the stored values only, leaving out whatever columns the processing adds after
        // them.
        for (std::size_t i = 0; i < stored[r].size(); ++i) {
            SCOPED_TRACE(stored[r][i]);
            EXPECT_EQ(read.rows[r].kinds[i], CellKind::Number);
            // Compares doubles and not texts, as the text may rightly change: 300.0 reads back as
            // 300.
            EXPECT_EQ(std::strtod(read.rows[r].fields[i].c_str(), nullptr),
                      std::strtod(stored[r][i].c_str(), nullptr));
        }
    }
}

// The window runs in the user's locale (Qt sets it on Unix), and a Russian
// one prints numbers with a comma: the workbook must still hold "617.4".
TEST(WorkbookWriter, WritesNumbersWithAPointInACommaLocale) {
#ifdef _WIN32
    GTEST_SKIP() << "the C runtime's locale is left alone on Windows";
#else
    const std::filesystem::path folder = testing_support::NewScratchFolder("tarvex_comma_locale");
    // Compiles the locale into the scratch folder, so the test doesn't depend on which locales are
    // installed. LOCPATH makes the C library look there.
    const std::string build =
        "localedef -i ru_RU -f UTF-8 '" + (folder / "ru_RU.UTF-8").string() + "' >/dev/null 2>&1";
    const char* const oldLocpath = std::getenv("LOCPATH");
    // A copy, because changing the environment may invalidate the pointer from getenv; after that,
    // the pointer is only compared with null.
    const std::string restoreLocpath = oldLocpath != nullptr ? oldLocpath : "";
    ::setenv("LOCPATH", folder.c_str(), 1);
    // Only the category for numbers is switched, and a null from setlocale means the locale could
    // not be loaded.
    if (std::system(build.c_str()) != 0 || std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "no Russian locale can be built here";
    }
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 617.4);
    // Without this check the test could pass with a point simply because the locale had no effect.
    EXPECT_STREQ(printed, "617,4");  // the locale is in force
    WriteWorkbook(folder / "table.xlsx",
                  "name;length;width;height;mass;stack\nbox;300;200;100;3;8\n");
    // The locale belongs to the whole process, so it is set back before the file is read and
    // before other tests run.
    std::setlocale(LC_NUMERIC, "C");
    // An unset variable and an empty one are different things, so one that was not there before is
    // removed again.
    if (oldLocpath != nullptr) {
        ::setenv("LOCPATH", restoreLocpath.c_str(), 1);
    } else {
        ::unsetenv("LOCPATH");
    }
    const ReadRows read = ReadAll(testing_support::ReadFile(folder / "table.xlsx"));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(read.rows.size(), 1u);
    // The comma here comes from the separator given to the reader, not from the locale, which is
    // "C" again by now.
    EXPECT_EQ(read.rows[0].fields[6], "617,4");
    // The kind shows that the cell was stored as a number and not as a text that happens to look
    // the same.
    EXPECT_EQ(read.rows[0].kinds[6], CellKind::Number);
#endif
}

}  // namespace
}  // namespace tarvex::table
