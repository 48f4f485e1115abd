// Whole input files through the command-line front, in-process: the bytes in,
// the bytes out, standard error and the exit status. The files are the ones
// spreadsheets write (Windows-1251, UTF-16, CR line ends, rows of bare
// delimiters) and ones built to mislead the reader.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/decimal_separator.h"
#include "cli/run_cli.h"
#include "tests/cli/case_name.h"

namespace tarvex::cli {
namespace {

// UTF-16 bytes of `text` in either order; char16_t keeps a lone surrogate.
std::string Utf16(std::u16string_view text, bool littleEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// Windows-1251 bytes of the few Cyrillic words the cases use.
const std::string kBox1251 = "\xDF\xF9\xE8\xEA";  // "Ящик"
const std::string kGrade1251 = "\xD2-24";          // "Т-24"

const std::string kHeader = "length;width;height;mass";
const std::string kResultNames = ";force;stack_mass;edge_crush;burst;tear;grade;error";
const std::string kStartRow = "300;200;100;3";
const std::string kStartTexts = ";617.4;50.6;2.2;1.1;8;Т-24;";
const std::string kFiller(70000, 'a');  // pushes a later row past the 64 KiB looked at first

struct FileCase {
    const char* name;
    std::vector<std::string_view> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

class InputFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(InputFileTest, GivesTheExpectedBytesMessagesAndStatus) {
    const FileCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(c.args, LocaleSeparator{}, in, out, err);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Files, InputFileTest,
    testing::Values(
        // A spreadsheet's plain "CSV" under a Russian system.
        FileCase{"Windows1251Guessed",
                 {"--decimal-separator=,"},
                 "name;length;width;height;mass\r\n" + kBox1251 + ";300;200;100;3,0\r\n",
                 "name;length;width;height;mass;force;stack_mass;edge_crush;burst;tear;grade;"
                 "error\n" +
                     kBox1251 + ";300;200;100;3,0;617,4;50,6;2,2;1,1;8;" + kGrade1251 + ";\n",
                 "tarvex-calc: reading the input as Windows-1251\n", 0},
        FileCase{"Windows1251NamedAndItsOneUndefinedByte",
                 {"--encoding=windows-1251"},
                 "name;" + kHeader + "\n" + kBox1251 + ";" + kStartRow + "\n\x98;" + kStartRow +
                     "\n",
                 "name;" + kHeader + kResultNames + "\n" + kBox1251 + ";" + kStartRow +
                     ";617.4;50.6;2.2;1.1;8;" + kGrade1251 + ";\n\\x98;" + kStartRow +
                     ";;;;;;;the row is not valid Windows-1251\n",
                 "tarvex-calc: 1 of 2 rows has an error; it is on line 3\n", 0},
        // A spreadsheet's "Unicode text": UTF-16LE with its mark, tab-delimited, CRLF.
        FileCase{"Utf16LittleEndianTabs",
                 {},
                 Utf16(u"\uFEFFname\tlength\twidth\theight\tmass\r\nЯщик\t300\t200\t100\t3\r\n",
                       true),
                 Utf16(u"\uFEFFname\tlength\twidth\theight\tmass\tforce\tstack_mass\tedge_crush\t"
                       u"burst\ttear\tgrade\terror\nЯщик\t300\t200\t100\t3\t617.4\t50.6\t2.2\t1.1\t"
                       u"8\tТ-24\t\n",
                       true),
                 "", 0},
        FileCase{"Utf16BigEndianWithALoneSurrogate",
                 {},
                 Utf16(u"\uFEFFlength;width;height;mass\n300;200;100;3\n\xD800;200;100;3\n", false),
                 Utf16(u"\uFEFFlength;width;height;mass;force;stack_mass;edge_crush;burst;tear;"
                       u"grade;error\n300;200;100;3;617.4;50.6;2.2;1.1;8;Т-24;\n"
                       u"\\xED\\xA0\\x80;200;100;3;;;;;;;the row is not valid UTF-16\n",
                       false),
                 "tarvex-calc: 1 of 2 rows has an error; it is on line 3\n", 0},
        // Older exports end lines with CR alone.
        FileCase{"CrOnlyLineEnds",
                 {},
                 kHeader + "\r" + kStartRow + "\r" + kStartRow + "\r",
                 kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n" + kStartRow +
                     kStartTexts + "\n",
                 "", 0},
        FileCase{"RowsOfBareDelimitersSkipped",
                 {},
                 ";;;\r\n" + kHeader + "\n;;;\n" + kStartRow + "\n;;;\r\n ; ;\t;\n;;;;;;\n",
                 kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n", "", 0},
        FileCase{"ByteOrderMarkAfterEmptyLines",
                 {},
                 "\n\r\n\xEF\xBB\xBF" + kHeader + "\n" + kStartRow + "\n",
                 "\xEF\xBB\xBF" + kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n",
                 "", 0},
        // The delimiter not yet chosen must not match a NUL.
        FileCase{"NulBeforeTheFirstDelimiterOfTheHeader",
                 {},
                 std::string("name\0;", 6) + kHeader + "\n" + std::string("A\0;", 3) + kStartRow +
                     "\n",
                 std::string("name\0;", 6) + kHeader + kResultNames + "\n" +
                     std::string("A\0;", 3) + kStartRow + kStartTexts + "\n",
                 "", 0},
        FileCase{"NulInsideANumberKeepsTheWholeMessage",
                 {},
                 kHeader + "\n" + std::string("30\0" "0;200;100;3\n", 15),
                 kHeader + kResultNames + "\n" + std::string("30\0" "0;200;100;3", 14) +
                     ";;;;;;;'30\\x000' is not a valid floating point value\n",
                 "tarvex-calc: 1 of 1 row has an error; it is on line 2\n", 0},
        FileCase{"EscapeSequenceShownEscaped",
                 {},
                 kHeader + "\n\x1B[2J;200;100;3\n",
                 kHeader + kResultNames + "\n\x1B[2J;200;100;3;;;;;;;'\\x1B[2J' is not a valid "
                 "floating point value\n",
                 "tarvex-calc: 1 of 1 row has an error; it is on line 2\n", 0},
        FileCase{"BadByteLateInAUtf8File",
                 {},
                 "note;" + kHeader + "\n" + kFiller + ";" + kStartRow + "\nЯ\xFF;" + kStartRow +
                     "\n",
                 "note;" + kHeader + kResultNames + "\n" + kFiller + ";" + kStartRow +
                     kStartTexts + "\nЯ\\xFF;" + kStartRow +
                     ";;;;;;;\"the row is not valid UTF-8; try --encoding=windows-1251\"\n",
                 "tarvex-calc: 1 of 2 rows has an error; it is on line 3\n", 0},
        FileCase{"StrictExitsWithThreeWhenRowsFail",
                 {"--strict"},
                 kHeader + "\n" + kStartRow + "\nx;1;1;1\n\ny;1;1;1\n",
                 kHeader + kResultNames + "\n" + kStartRow + kStartTexts +
                     "\nx;1;1;1;;;;;;;'x' is not a valid floating point value\n"
                     "y;1;1;1;;;;;;;'y' is not a valid floating point value\n",
                 "tarvex-calc: 2 of 3 rows have errors; the first is on line 3\n", 3},
        FileCase{"StrictExitsWithZeroWhenNoRowFails",
                 {"--strict"},
                 kHeader + "\n" + kStartRow + "\n",
                 kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n", "", 0},
        FileCase{"SeparatorThatIsTheDelimiter",
                 {"--decimal-separator", ","},
                 "length,width,height,mass\n300,200,100,3\n",
                 "",
                 "tarvex-calc: standard input: the decimal separator ',' is also the header's "
                 "delimiter ',', so numbers would split into columns; give another separator "
                 "with --decimal-separator or delimit the table otherwise\n",
                 2},
        FileCase{"SeparatorThatWindows1251Lacks",
                 {"--decimal-separator=٫"},
                 "name;" + kHeader + "\n" + kBox1251 + ";" + kStartRow + "\n",
                 "",
                 "tarvex-calc: reading the input as Windows-1251\n"
                 "tarvex-calc: standard input: the decimal separator '٫' cannot be written in "
                 "Windows-1251, the encoding of the input\n",
                 2},
        FileCase{"TooManyColumns",
                 {},
                 std::string(5000, ';') + kHeader + "\n" + kStartRow + "\n",
                 "",
                 "tarvex-calc: standard input: the header has 5004 columns; at most 4096 are "
                 "allowed\n",
                 2}),
    CaseName<FileCase>);

}  // namespace
}  // namespace tarvex::cli
