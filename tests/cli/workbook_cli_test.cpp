// Workbooks through the command-line front, in-process: the four conversions,
// workbooks saved by other programs, and hostile workbooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run_cli.h"
#include "platform/utf8_path.h"
#include "table/csv_writer.h"
#include "table/workbook_reader.h"
#include "tests/file_helpers.h"
#include "tests/table/case_name.h"
#include "tests/table/workbook_parts.h"

namespace tarvex::cli {
namespace {

namespace fs = std::filesystem;
using testing_support::PackWorkbook;
using testing_support::ReadFile;
using testing_support::RequiredColumnsWorkbook;
using testing_support::SheetXml;
using testing_support::WorkbookParts;

// The build has to define the macro as a string literal; the example table and the saved workbooks
// are read from below this folder.
const std::string kSourceDir = TARVEX_SOURCE_DIR;

// Status and both streams of one run. They are separate because a refused workbook must leave its
// message in err and nothing in out.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// The second argument becomes standard input, which is read when no input file is named. No
// separator option is added here, so a test whose numbers depend on it has to pass it itself.
CliRun RunCalc(std::vector<std::string> args, const std::string& input = "") {
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(views, table::LocaleSeparator{}, in, out, err);
    return {status, out.str(), err.str()};
}

class WorkbookCli : public testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder's name, so tests of this fixture run in
        // parallel do not delete each other's files.
        folder_ = fs::temp_directory_path() /
                  ("tarvex_workbook_cli_" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run may have left, because an old out.csv or out.xlsx could
        // otherwise be compared in place of a new one. A folder that does not exist is no error
        // for remove_all.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Gives a name inside the test's folder without creating the file; the arguments of a run are
    // UTF-8, hence the conversion.
    std::string Path(const std::string& name) const {
        return platform::Utf8FromPath(folder_ / name);
    }

    fs::path folder_;
};

// The header and fields of a workbook's sheet as CSV, ';' delimited, UTF-8
// with a byte order mark: the shape tarvex-calc gives a workbook's table.
std::string SheetAsCsv(const std::string& path) {
    // The comma has to match the --decimal-separator=, of the runs whose output is compared, or
    // the same number would be written with another sign.
    table::WorkbookRowSource source(ReadFile(path), "", U',');
    std::ostringstream out;
    table::CsvWriter writer(out, ';');
    // The mark belongs at the very start, so it goes out before the header.
    writer.ByteOrderMark();
    std::vector<std::string> header;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function has to return a string.
    EXPECT_TRUE(source.ReadHeader(header));
    writer.Record(header);
    table::InputRow row;
    // Rows are read against the header's width until the source reports the end; the one row
    // object is filled anew on each call.
    while (source.ReadRow(row, header.size())) {
        writer.Record(row.fields);
    }
    // Flushed before the string is taken, so that nothing the writer still holds is lost from it.
    writer.Flush();
    return out.str();
}

// CSV -> XLSX -> CSV: the table tarvex-calc writes as a workbook comes back
// as the same bytes it writes as CSV.
TEST_F(WorkbookCli, CsvToWorkbookToCsvGivesTheSameBytes) {
    // SheetAsCsv starts its text with a mark, so the input gets one too and the CSV output is
    // expected to keep it.
    const std::string boxes = "\xEF\xBB\xBF" + ReadFile(kSourceDir + "/examples/boxes.csv");
    // Fields a workbook must carry unchanged: control characters, a NUL,
    // U+FFFF (which XML cannot hold), a literal escape, a quote and line
    // breaks, a number with a trailing zero.
    const std::string tricky = std::string(
                                   "\xEF\xBB\xBFname;length;width;height;mass;note\n"
                                   "\"a\x01\r\n\xEF\xBF\xBF\";300;200;100;9,2;_x0041_\n"
                                   "\"b\"\"\nc\";312,50;0,0001;100;3;") +
                               std::string(1, '\0') + "\n";
    // Two tables, each with and without margins, make four rounds that write over the same two
    // files. The NUL in the second table is appended as a string of its own, because a literal
    // converted to std::string ends at its first NUL.
    for (const std::string& csv : {boxes, tricky}) {
        for (const bool margins : {false, true}) {
            std::vector<std::string> args = {"--decimal-separator=,"};
            if (margins) args.push_back("--margins");
            // Both runs start from the same arguments and differ only in the output name, so a
            // difference in the results can come only from the output format.
            std::vector<std::string> toCsv = args;
            toCsv.push_back("--output=" + Path("out.csv"));
            std::vector<std::string> toWorkbook = args;
            toWorkbook.push_back("--output=" + Path("out.xlsx"));
            // Fatal, because after a failed run the comparison below would read the file of an
            // earlier round or none.
            ASSERT_EQ(RunCalc(toCsv, csv).status, 0);
            ASSERT_EQ(RunCalc(toWorkbook, csv).status, 0);
            EXPECT_EQ(SheetAsCsv(Path("out.xlsx")), ReadFile(Path("out.csv")));
        }
    }
}

// XLSX -> CSV and XLSX -> XLSX: the same table; standard output is the CSV.
TEST_F(WorkbookCli, EveryConversionGivesTheSameTable) {
    const std::string book = kSourceDir + "/tests/table/data/xlsxwriter.xlsx";
    const CliRun toStandardOutput = RunCalc({"--decimal-separator=,", book});
    // Rows with errors do not make the run fail: the status stays 0, and the count of such rows
    // goes to the error stream, apart from the table.
    EXPECT_EQ(toStandardOutput.status, 0);
    EXPECT_EQ(toStandardOutput.err,
              "tarvex-calc: 2 of 9 rows have errors; the first is in sheet row 9\n");
    ASSERT_EQ(RunCalc({"--decimal-separator=,", "--output=" + Path("a.csv"), book}).status, 0);
    EXPECT_EQ(ReadFile(Path("a.csv")), toStandardOutput.out);
    // The extension in capitals must select a workbook as well; SheetAsCsv could not open the file
    // if CSV had been written into it.
    ASSERT_EQ(RunCalc({"--decimal-separator=,", "--output=" + Path("a.XLSX"), book}).status, 0);
    EXPECT_EQ(SheetAsCsv(Path("a.XLSX")), toStandardOutput.out);
    // A workbook on standard input, recognised by its content.
    EXPECT_EQ(RunCalc({"--decimal-separator=,"}, ReadFile(book)).out, toStandardOutput.out);
}

// Only the content tells a workbook: a CSV whose first byte is that of the
// zip signature is read as CSV, from a pipe as from a file.
TEST_F(WorkbookCli, ACsvBeginningLikeAnArchiveIsStillCsv) {
    // The zip signature starts with the letters PK, so "Pname" shares its first byte and differs
    // from the second on. A check of one byte would take this table for an archive.
    const std::string csv = "Pname;length;width;height;mass\nbox;300;200;100;3\n";
    const std::string expected =
        "Pname;length;width;height;mass;force;stack_mass;edge_crush;burst;tear;grade;error\n"
        "box;300;200;100;3;617,4;50,6;2,2;1,1;8;Т-24;\n";
    // This input has no byte order mark, and the expected output has none either.
    EXPECT_EQ(RunCalc({"--decimal-separator=,"}, csv).out, expected);
    testing_support::WriteFile(folder_ / "p.xlsx", csv);  // the name does not count either
    EXPECT_EQ(RunCalc({"--decimal-separator=,", Path("p.xlsx")}).out, expected);
}

// The parameter is a file name without its extension; the test adds the data folder and ".xlsx".
class SavedWorkbook : public testing::TestWithParam<const char*> {};

// Workbooks saved by other programs from workbook_source.csv (see
// tests/table/data/make_workbooks.sh) read as that CSV does.
TEST_P(SavedWorkbook, ReadsAsItsCsv) {
    const std::string data = kSourceDir + "/tests/table/data/";
    // The source table writes its decimals with a point, as in 9.2, so both runs are given the
    // point as separator.
    const CliRun fromCsv = RunCalc({"--decimal-separator=.", data + "workbook_source.csv"});
    const CliRun fromWorkbook =
        RunCalc({"--decimal-separator=.", data + GetParam() + std::string(".xlsx")});
    EXPECT_EQ(fromWorkbook.status, 0);
    EXPECT_EQ(fromWorkbook.out, fromCsv.out);
    // Equal outputs alone would also pass if both runs lost the rows. This pins one row, with
    // Cyrillic text and with 9.2 written in its short form.
    EXPECT_NE(fromCsv.out.find("Девять и две;300;200;100;9.2;"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, SavedWorkbook,
                         testing::Values("libreoffice", "openpyxl", "xlsxwriter"));

// A file to be refused and the words that refuse it.
struct HostileCase {
    const char* name;
    // The bytes of the whole file, built in memory. The ZipBomb case packs 16 << 20, that is
    // 16,777,216, spaces into one cell, which is what drives its ratio past 1000.
    std::string workbook;
    // Options beyond the output name; MissingSheet is the one case that needs one, to ask for a
    // sheet the workbook does not have.
    std::vector<std::string> args;
    // Only the part after "tarvex-calc: standard input: "; the test puts that beginning and the
    // line end around it, so extra text on the error stream fails the comparison.
    std::string message;
};

class HostileWorkbook : public testing::TestWithParam<HostileCase> {};

// One line naming what is wrong, exit status 2, and nothing written: neither
// the output file nor anything on standard output.
TEST_P(HostileWorkbook, IsRefusedWithOneMessageAndNothingWritten) {
    const HostileCase& c = GetParam();
    const fs::path folder = testing_support::NewScratchFolder("tarvex_hostile_workbook");
    // Each case runs three times: to a workbook, to a CSV file and, for the empty name, to
    // standard output. The refusal must be the same whichever writer would have been used.
    for (const char* output : {"out.xlsx", "out.csv", ""}) {
        SCOPED_TRACE(output);
        std::vector<std::string> args = c.args;
        // For the empty name this is just the folder itself, so the path is used only behind the
        // checks for a named output.
        const fs::path path = folder / output;
        if (*output != '\0') args.push_back("--output=" + platform::Utf8FromPath(path));
        // The workbook goes in through standard input, which is why the expected message names
        // that instead of a file.
        const CliRun run = RunCalc(args, c.workbook);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "tarvex-calc: standard input: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        if (*output != '\0') {
            EXPECT_FALSE(fs::exists(path));
        }
    }
    EXPECT_TRUE(fs::is_empty(folder));  // no temporary file left either
    fs::remove_all(folder);
}

// Wraps cells as the first row below the header. ColumnPastTheLimit puts XFE2 into it: 24 · 676 +
// 6 · 26 + 5 = 16385, one column past the limit of 16384.
std::string Row2(const std::string& cells) { return "<row r=\"2\">" + cells + "</row>"; }

// Takes the complete XML of the sheet part, not just its rows, so a case can put a DTD or plain
// text where the worksheet belongs. The other parts stay sound, and the refusal can be traced to
// the sheet.
std::string WithSheet(const std::string& sheetPart) {
    return PackWorkbook(WorkbookParts(sheetPart, testing_support::kRequiredHeaderStrings));
}

// Elements `depth` deep.
std::string Nested(int depth) {
    // All openings come before all closings, so a depth of 2 gives "<x><x></x></x>". The XML is
    // well-formed at any depth, and the 70 levels of DeepXml are refused for their depth alone,
    // the limit being 64.
    std::string nested;
    for (int i = 0; i < depth; ++i) nested += "<x>";
    for (int i = 0; i < depth; ++i) nested += "</x>";
    return nested;
}

std::string Broken(std::string bytes) {
    // A zip archive keeps its directory at the end, so cutting off the second half takes the
    // directory away and the archive cannot be opened at all.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// A stored part with one byte changed, which its checksum catches.
std::string Corrupted() {
    auto parts = WorkbookParts(
        SheetXml(testing_support::kRequiredHeaderRow + Row2("<c r=\"A2\"><v>300</v></c>")),
        testing_support::kRequiredHeaderStrings);
    // The named part is stored without compression, so its text stands readable in the archive's
    // bytes and can be searched below.
    std::string bytes = PackWorkbook(parts, "xl/worksheets/sheet1.xml");
    // Offset 5 in "<v>300</v>" is the last zero, so the cell becomes 301. Length and XML stay
    // valid, and the checksum alone can tell the difference.
    bytes[bytes.find("<v>300</v>") + 5] = '1';  // still well-formed
    return bytes;
}

// The beginning shared by the messages about the sheet's part; each case appends what is wrong
// with it.
const std::string kPart = "the workbook's part 'xl/worksheets/sheet1.xml'";

// A workbook as Java's POI and the ERP exports built on it write one: every
// number with a fraction ("300.0"), the flags and the stack too.
TEST_F(WorkbookCli, WholeNumbersStoredWithAFractionReadAsTyped) {
    // The order is the index that the cells refer to: 0 to 8 are the column names, 9 is the box's
    // name in row 2.
    const std::string strings =
        "<si><t>name</t></si><si><t>length</t></si><si><t>width</t></si><si><t>height</t></si>"
        "<si><t>mass</t></si><si><t>stack</t></si><si><t>board</t></si><si><t>cutouts</t></si>"
        "<si><t>humid</t></si><si><t>Коробка</t></si>";
    std::string header = "<row r=\"1\">";
    // The cells carry no reference of their own, so their place in the row decides the column.
    for (int i = 0; i < 9; ++i) header += "<c t=\"s\"><v>" + std::to_string(i) + "</v></c>";
    header += "</row>";
    const std::string row =
        "<row r=\"2\"><c t=\"s\"><v>9</v></c><c><v>300.0</v></c><c><v>200.0</v></c>"
        "<c><v>100.0</v></c><c><v>3.5</v></c><c><v>8.0</v></c><c><v>1.0</v></c><c><v>1E0</v></c>"
        "<c><v>0.0</v></c></row>";
    const std::string book = PackWorkbook(WorkbookParts(SheetXml(header + row), strings));
    const CliRun fromWorkbook = RunCalc({"--decimal-separator=,"}, book);
    // The same row as a person would type it: 300.0 becomes 300, 1E0 becomes 1 and 3.5 becomes
    // 3,5. The leading mark is there because a workbook's table is written with one, and the
    // outputs are compared whole.
    const CliRun fromCsv =
        RunCalc({"--decimal-separator=,"},
                "\xEF\xBB\xBFname;length;width;height;mass;stack;board;cutouts;humid\n"
                "Коробка;300;200;100;3,5;8;1;1;0\n");
    EXPECT_EQ(fromWorkbook.status, 0);
    EXPECT_EQ(fromWorkbook.err, "");
    EXPECT_EQ(fromWorkbook.out, fromCsv.out);
    // Written back as a workbook: numbers, not the texts "300.0" or "8,0".
    ASSERT_EQ(RunCalc({"--decimal-separator=,", "--output=" + Path("out.xlsx")}, book).status, 0);
    // Reads the written workbook directly instead of through SheetAsCsv, because a CSV text would
    // no longer show whether a cell was a number or a text.
    table::WorkbookRowSource written(ReadFile(Path("out.xlsx")), "", U',');
    std::vector<std::string> names;
    ASSERT_TRUE(written.ReadHeader(names));
    table::InputRow read;
    ASSERT_TRUE(written.ReadRow(read, names.size()));
    EXPECT_EQ(read.fields[1], "300");
    EXPECT_EQ(read.fields[5], "8");
    // Column 0 is the name and therefore text; columns 1 to 8 must be numeric cells. The index is
    // printed to tell which column failed.
    for (std::size_t i = 1; i < 9; ++i) EXPECT_EQ(read.kinds[i], table::CellKind::Number) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileWorkbook,
    testing::Values(
        HostileCase{"BrokenArchive",
                    Broken(RequiredColumnsWorkbook("")),
                    {},
                    "the file is not a readable workbook: its zip archive is broken (Not a zip "
                    "archive)"},
        HostileCase{"CorruptedPart", Corrupted(), {}, kPart + " cannot be unpacked (CRC error)"},
        HostileCase{"ZipBomb",
                    RequiredColumnsWorkbook(Row2("<c r=\"A2\" t=\"inlineStr\"><is><t>" +
                                                 std::string(16 << 20, ' ') + "</t></is></c>")),
                    {},
                    kPart +
                        " unpacks to more than 1000 times its packed size, as a zip bomb does; it "
                        "is not read"},
        HostileCase{"CompoundFile",
                    std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + std::string(504, '\0'),
                    {},
                    "the file is an Excel 97–2003 workbook (.xls) or a password-protected "
                    "workbook, which is not read; save it as an .xlsx workbook without a password"},
        HostileCase{"ByteOrderMarkBeforeTheWorkbook",
                    "\xEF\xBB\xBF" + RequiredColumnsWorkbook(""),
                    {},
                    "the file is a workbook with 3 bytes before its start (a byte order mark or "
                    "blank lines), which is not read; remove them, or save the workbook again"},
        HostileCase{"BlankLinesBeforeTheWorkbook",
                    "\r\n\r\n" + RequiredColumnsWorkbook(""),
                    {},
                    "the file is a workbook with 4 bytes before its start (a byte order mark or "
                    "blank lines), which is not read; remove them, or save the workbook again"},
        HostileCase{"HeaderOfTheFirstVisibleSheet",
                    PackWorkbook(testing_support::HiddenFirstSheetParts(
                        SheetXml(testing_support::kRequiredHeaderRow),
                        SheetXml("<row r=\"1\"><c t=\"s\"><v>0</v></c></row>"),
                        testing_support::kRequiredHeaderStrings)),
                    {},
                    "sheet 'Видимый': the header lacks the required columns width, height, mass"},
        HostileCase{"DeepXml",
                    RequiredColumnsWorkbook(Row2("<c r=\"A2\">" + Nested(70) + "</c>")),
                    {},
                    kPart + " nests its XML elements more than 64 deep"},
        HostileCase{"EntityDeclaration",
                    WithSheet("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><worksheet>&b;"
                              "</worksheet>"),
                    {},
                    kPart + " holds a document type declaration (DTD), which a workbook never has; "
                            "it is not read"},
        HostileCase{"ExternalEntity",
                    WithSheet("<?xml version=\"1.0\"?><!DOCTYPE w SYSTEM \"file:///etc/passwd\">"
                              "<worksheet/>"),
                    {},
                    kPart + " holds a document type declaration (DTD), which a workbook never has; "
                            "it is not read"},
        HostileCase{"UndeclaredEntity",
                    WithSheet("<worksheet>&passwd;</worksheet>"),
                    {},
                    kPart + " is not well-formed XML (line 1: undefined entity)"},
        HostileCase{"SharedStringOutOfRange",
                    RequiredColumnsWorkbook(Row2("<c r=\"B2\" t=\"s\"><v>4</v></c>")),
                    {},
                    "cell B2 of sheet 'Лист1' refers to shared string 4, but the workbook has 4 "
                    "(0 to 3)"},
        HostileCase{"MissingSheet",
                    RequiredColumnsWorkbook(""),
                    {"--sheet=Итоги"},
                    "the workbook has no sheet named 'Итоги'; its sheets are 'Лист1'"},
        HostileCase{"MissingPart",
                    [] {
                        // Built in a lambda called on the spot, because a part has to be taken out
                        // between making the set and packing it.
                        auto parts = WorkbookParts(SheetXml(""));
                        // Only the sheet's own part goes; the rest of the workbook still leads to
                        // it, so the reader looks for it by this name and reports it.
                        parts.erase("xl/worksheets/sheet1.xml");
                        return PackWorkbook(parts);
                    }(),
                    {},
                    "the workbook has no part 'xl/worksheets/sheet1.xml'"},
        HostileCase{"ColumnPastTheLimit",
                    RequiredColumnsWorkbook(Row2("<c r=\"XFE2\"><v>1</v></c>")),
                    {},
                    "sheet 'Лист1' has a cell 'XFE2' past the sheet's limits (16384 columns, "
                    "1048576 rows)"},
        HostileCase{"RowPastTheLimit",
                    RequiredColumnsWorkbook("<row r=\"1048577\"><c><v>1</v></c></row>"),
                    {},
                    "sheet 'Лист1' has a row 1048577 past the sheet's limit of 1048576 rows"},
        HostileCase{"RowsOutOfOrder",
                    RequiredColumnsWorkbook("<row r=\"3\"/><row r=\"2\"/>"),
                    {},
                    "row 2 of sheet 'Лист1' comes after row 3; rows must be in order"},
        HostileCase{"NumberCellWithText",
                    RequiredColumnsWorkbook(Row2("<c r=\"A2\"><v>12 kg</v></c>")),
                    {},
                    "cell A2 of sheet 'Лист1' holds '12 kg' where a number belongs"},
        HostileCase{"NotXml",
                    WithSheet("not xml <<<"),
                    {},
                    kPart + " is not well-formed XML (line 1: syntax error)"},
        HostileCase{"EmptySheet",
                    WithSheet(SheetXml("")),
                    {},
                    "the sheet 'Лист1' is empty; a first row with the column names is expected"}),
    CaseName<HostileCase>);

}  // namespace
}  // namespace tarvex::cli
