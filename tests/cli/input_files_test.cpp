// Whole input files through the command-line front, in-process: the bytes in,
// the bytes out, standard error and the exit status. The files are the ones
// spreadsheets write (Windows-1251, UTF-16, CR line ends, rows of bare
// delimiters) and ones built to mislead the reader. Each goes in whole and
// through a pipe in random pieces, with the same bytes out.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "table/decimal_separator.h"
#include "cli/run_cli.h"
#include "tests/table/case_name.h"
#include "tests/table/piecewise_input.h"

namespace tarvex::cli {
namespace {

using namespace tarvex::table;

// UTF-16 bytes of `text` in either order; char16_t keeps a lone surrogate.
std::string Utf16(std::u16string_view text, bool littleEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        // Each code unit becomes two bytes: Я, U+042F, gives 2F 04 in little-endian order and 04
        // 2F in big-endian order. Pairs are not checked, so the lone 0xD83D goes out as D8 3D,
        // which its case expects to see reported as \xD8\x3D.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// Windows-1251 bytes of the few Cyrillic words the cases use.
const std::string kBox1251 = "\xDF\xF9\xE8\xEA";  // "Ящик"
// The first letter is Cyrillic, one byte here and two in the UTF-8 cases, so a grade written in
// the wrong encoding does not match.
const std::string kGrade1251 = "\xD2-24";         // "Т-24"

const std::string kHeader = "length;width;height;mass";
// Seven columns that follow the input's own. A good row adds six results and an empty error, hence
// the delimiter that ends kStartTexts; a failed row adds seven delimiters and then the message.
const std::string kResultNames = ";force;stack_mass;edge_crush;burst;tear;grade;error";
const std::string kStartRow = "300;200;100;3";
// The results for kStartRow with a decimal point. Cases that ask for a decimal comma spell theirs
// out, as in 617,4.
const std::string kStartTexts = ";617.4;50.6;2.2;1.1;8;Т-24;";
// 70000 bytes in one field exceed 65536, so the bad byte in the row after it comes too late to
// change the encoding: only that row gets an error. In Windows1251RowAfterAnAsciiHeader such bytes
// come early and the whole input is read as Windows-1251 instead.
const std::string kFiller(70000, 'a');  // pushes a later row past the 64 KiB looked at first

struct FileCase {
    const char* name;
    // These view string literals, which last as long as the program; a view of a temporary
    // std::string would dangle by the time the test runs.
    std::vector<std::string_view> args;
    // Not a C string, because some cases hold NUL bytes. Their literals come with a length, as in
    // std::string("name\0;", 6), or the text would stop at the NUL.
    std::string input;
    std::string out;
    std::string err;
    // 0 even when rows fail, 3 when rows fail under --strict, and 2 when the table is refused as a
    // whole and out stays empty.
    int status;
};

struct Outcome {
    std::string out;
    std::string err;
    int status;
    // Lets two runs be compared in one step: output, messages and status must all agree.
    bool operator==(const Outcome&) const = default;
};

// Takes a stream buffer, so that text held in memory and PiecewiseInput reach RunCli by the same
// path. The output streams are created here, so each run starts with empty ones.
Outcome RunFrom(const std::vector<std::string_view>& args, std::streambuf& input) {
    std::istream in(&input);
    std::ostringstream out;
    std::ostringstream err;
    // With this default LocaleSeparator the cases expect a decimal point unless
    // --decimal-separator says otherwise.
    const int status = RunCli(args, LocaleSeparator{}, in, out, err);
    return {out.str(), err.str(), status};
}

Outcome RunWhole(const std::vector<std::string_view>& args, const std::string& input) {
    std::stringbuf whole(input, std::ios::in);
    return RunFrom(args, whole);
}

class InputFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(InputFileTest, GivesTheExpectedBytesMessagesAndStatus) {
    const FileCase& c = GetParam();
    const Outcome seen = RunWhole(c.args, c.input);
    // Compared one by one, so that a failure shows which of the three differs.
    EXPECT_EQ(seen.out, c.out);
    EXPECT_EQ(seen.err, c.err);
    EXPECT_EQ(seen.status, c.status);
}

TEST_P(InputFileTest, SameBytesWhenTheInputArrivesInPieces) {
    const FileCase& c = GetParam();
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        // Even seeds pass 3 and odd seeds pass 200, ten runs of each. The result is held against
        // the case's expected values and not against a whole run, so this test does not depend on
        // the one above.
        PiecewiseInput pieces(c.input, seed, seed % 2 == 0 ? 3 : 200);
        EXPECT_EQ(RunFrom(c.args, pieces), (Outcome{c.out, c.err, c.status})) << "seed " << seed;
    }
}

// Output lines end in LF here, whether the input used CR, LF or both. A guessed Windows-1251 is
// announced on err, a named one is not. A failed row keeps its place and its fields, with
// undecodable bytes shown as \xNN. In the strict case the empty line is no row, hence 2 of 3. In
// TooManyColumns 5000 delimiters make 5000 empty names before the four real ones, which gives
// 5004. The literal with 30\0 is split because the digit 0 after it would join the octal escape.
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
                 "tarvex-calc: reading the input as Windows-1251\n",
                 0},
        FileCase{
            "Windows1251NamedAndItsOneUndefinedByte",
            {"--encoding=windows-1251"},
            "name;" + kHeader + "\n" + kBox1251 + ";" + kStartRow + "\n\x98;" + kStartRow + "\n",
            "name;" + kHeader + kResultNames + "\n" + kBox1251 + ";" + kStartRow +
                ";617.4;50.6;2.2;1.1;8;" + kGrade1251 + ";\n\\x98;" + kStartRow +
                ";;;;;;;the row is not valid Windows-1251\n",
            "tarvex-calc: 1 of 2 rows has an error; it is on line 3\n",
            0},
        // A spreadsheet's "Unicode text": UTF-16LE with its mark, tab-delimited, CRLF.
        FileCase{
            "Utf16LittleEndianTabs",
            {},
            Utf16(u"\uFEFFname\tlength\twidth\theight\tmass\r\nЯщик\t300\t200\t100\t3\r\n", true),
            Utf16(u"\uFEFFname\tlength\twidth\theight\tmass\tforce\tstack_mass\tedge_crush\t"
                  u"burst\ttear\tgrade\terror\nЯщик\t300\t200\t100\t3\t617.4\t50.6\t2.2\t1.1\t"
                  u"8\tТ-24\t\n",
                  true),
            "",
            0},
        // What does not decode is shown as the input's own bytes.
        FileCase{"Utf16BigEndianWithALoneSurrogate",
                 {},
                 Utf16(u"\uFEFFlength;width;height;mass\n300;200;100;3\n\xD83D;200;100;3\n", false),
                 Utf16(u"\uFEFFlength;width;height;mass;force;stack_mass;edge_crush;burst;tear;"
                       u"grade;error\n300;200;100;3;617.4;50.6;2.2;1.1;8;Т-24;\n"
                       u"\\xD8\\x3D;200;100;3;;;;;;;the row is not valid UTF-16\n",
                       false),
                 "tarvex-calc: 1 of 2 rows has an error; it is on line 3\n",
                 0},
        FileCase{"Utf16LittleEndianWithAnOddLastByte",
                 {},
                 Utf16(u"\uFEFFlength;width;height;mass\nx;200;100;3", true) + "\x41",
                 Utf16(u"\uFEFFlength;width;height;mass;force;stack_mass;edge_crush;burst;tear;"
                       u"grade;error\nx;200;100;3\\x41;;;;;;;the row is not valid UTF-16\n",
                       true),
                 "tarvex-calc: 1 of 1 row has an error; it is on line 2\n",
                 0},
        // The guess reads the same bytes however they arrive; here the
        // header alone is ASCII.
        FileCase{"Windows1251RowAfterAnAsciiHeader",
                 {"--decimal-separator=,"},
                 "name;length;width;height;mass\n\xF2\xF0\xE5\xF5;300;200;100;3\n",
                 "name;length;width;height;mass;force;stack_mass;edge_crush;burst;tear;grade;"
                 "error\n\xF2\xF0\xE5\xF5;300;200;100;3;617,4;50,6;2,2;1,1;8;" +
                     kGrade1251 + ";\n",
                 "tarvex-calc: reading the input as Windows-1251\n",
                 0},
        // Older exports end lines with CR alone.
        FileCase{"CrOnlyLineEnds",
                 {},
                 kHeader + "\r" + kStartRow + "\r" + kStartRow + "\r",
                 kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n" + kStartRow +
                     kStartTexts + "\n",
                 "",
                 0},
        FileCase{"RowsOfBareDelimitersSkipped",
                 {},
                 ";;;\r\n" + kHeader + "\n;;;\n" + kStartRow + "\n;;;\r\n ; ;\t;\n;;;;;;\n",
                 kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n",
                 "",
                 0},
        FileCase{"ByteOrderMarkAfterEmptyLines",
                 {},
                 "\n\r\n\xEF\xBB\xBF" + kHeader + "\n" + kStartRow + "\n",
                 "\xEF\xBB\xBF" + kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n",
                 "",
                 0},
        // The mark goes before the line is split: the quote after it opens a field.
        FileCase{"ByteOrderMarkAfterAnEmptyLineBeforeAQuotedName",
                 {},
                 "\n\xEF\xBB\xBF\"length\";width;height;mass\n" + kStartRow + "\n",
                 "\xEF\xBB\xBF" + kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n",
                 "",
                 0},
        FileCase{
            "ByteOrderMarkAfterAnEmptyLineBeforeAQuotedNote",
            {},
            "\r\n\xEF\xBB\xBF\"name\";" + kHeader + "\nx;" + kStartRow + "\n",
            "\xEF\xBB\xBFname;" + kHeader + kResultNames + "\nx;" + kStartRow + kStartTexts + "\n",
            "",
            0},
        // Bytes on both sides of a closing quote are decoded apart: D0 and 90
        // do not join into "А".
        FileCase{
            "UndecodableBytesAroundAClosingQuote",
            {},
            "\xEF\xBB\xBF" + kHeader + ";note\n" + kStartRow + ";\"\xD0\"\x90\n",
            "\xEF\xBB\xBF" + kHeader + ";note" + kResultNames + "\n" + kStartRow +
                ";\\xD0\\x90;;;;;;;\"the row is not valid UTF-8; try --encoding=windows-1251\"\n",
            "tarvex-calc: 1 of 1 row has an error; it is on line 2\n",
            0},
        // Extra fields that are empty or blank are dropped; others are not.
        FileCase{"ExtraFieldsEmptyOrBlank",
                 {},
                 kHeader + "\n" + kStartRow + "; \n" + kStartRow + ";;\t; \n" + kStartRow + "; x\n",
                 kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n" + kStartRow +
                     kStartTexts + "\n" + kStartRow +
                     ";;;;;;;the row has 5 fields but the header has 4\n",
                 "tarvex-calc: 1 of 3 rows has an error; it is on line 4\n",
                 0},
        // The delimiter not yet chosen must not match a NUL.
        FileCase{
            "NulBeforeTheFirstDelimiterOfTheHeader",
            {},
            std::string("name\0;", 6) + kHeader + "\n" + std::string("A\0;", 3) + kStartRow + "\n",
            std::string("name\0;", 6) + kHeader + kResultNames + "\n" + std::string("A\0;", 3) +
                kStartRow + kStartTexts + "\n",
            "",
            0},
        FileCase{"NulInsideANumberKeepsTheWholeMessage",
                 {},
                 kHeader + "\n" +
                     std::string("30\0"
                                 "0;200;100;3\n",
                                 15),
                 kHeader + kResultNames + "\n" +
                     std::string("30\0"
                                 "0;200;100;3",
                                 14) +
                     ";;;;;;;'30\\x000' is not a valid floating point value\n",
                 "tarvex-calc: 1 of 1 row has an error; it is on line 2\n",
                 0},
        FileCase{"EscapeSequenceShownEscaped",
                 {},
                 kHeader + "\n\x1B[2J;200;100;3\n",
                 kHeader + kResultNames +
                     "\n\x1B[2J;200;100;3;;;;;;;'\\x1B[2J' is not a valid "
                     "floating point value\n",
                 "tarvex-calc: 1 of 1 row has an error; it is on line 2\n",
                 0},
        FileCase{
            "BadByteLateInAUtf8File",
            {},
            "note;" + kHeader + "\n" + kFiller + ";" + kStartRow + "\nЯ\xFF;" + kStartRow + "\n",
            "note;" + kHeader + kResultNames + "\n" + kFiller + ";" + kStartRow + kStartTexts +
                "\nЯ\\xFF;" + kStartRow +
                ";;;;;;;\"the row is not valid UTF-8; try --encoding=windows-1251\"\n",
            "tarvex-calc: 1 of 2 rows has an error; it is on line 3\n",
            0},
        FileCase{"StrictExitsWithThreeWhenRowsFail",
                 {"--strict"},
                 kHeader + "\n" + kStartRow + "\nx;1;1;1\n\ny;1;1;1\n",
                 kHeader + kResultNames + "\n" + kStartRow + kStartTexts +
                     "\nx;1;1;1;;;;;;;'x' is not a valid floating point value\n"
                     "y;1;1;1;;;;;;;'y' is not a valid floating point value\n",
                 "tarvex-calc: 2 of 3 rows have errors; the first is on line 3\n",
                 3},
        FileCase{"StrictExitsWithZeroWhenNoRowFails",
                 {"--strict"},
                 kHeader + "\n" + kStartRow + "\n",
                 kHeader + kResultNames + "\n" + kStartRow + kStartTexts + "\n",
                 "",
                 0},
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

// The pipe: the header first, the Windows-1251 row a moment later.
// Wherever the pipe splits the bytes, the guess and the output are the same.
TEST(InputInPieces, EncodingGuessDoesNotDependOnWhereTheInputIsSplit) {
    // The 30 header bytes are ASCII and say nothing about the encoding. In UTF-8 the row's first
    // byte, F2, would open a sequence that F0 cannot continue, so the guess has to take in the row
    // even when only the header has arrived.
    const std::string input = "name;length;width;height;mass\n\xF2\xF0\xE5\xF5;300;200;100;3\n";
    const std::vector<std::string_view> args = {"--decimal-separator=,"};
    const Outcome whole = RunWhole(args, input);
    // Windows1251RowAfterAnAsciiHeader checks the exact output for this input. Here the message
    // shows that the guess was made, and the whole run is the measure for the splits.
    EXPECT_EQ(whole.err, "tarvex-calc: reading the input as Windows-1251\n");
    // The input has 49 bytes, so the splits run from 1 to 48. Split 30 parts the header from the
    // row, and 31 to 33 fall inside the Cyrillic word; 0 and 49 would leave a single piece.
    for (std::size_t split = 1; split < input.size(); ++split) {
        // Braces make a vector with split as its one element; parentheses would make split zeros.
        PiecewiseInput pieces(input, std::vector<std::size_t>{split});
        EXPECT_EQ(RunFrom(args, pieces), whole) << "split after byte " << split;
    }
}

// Random tables of the tokens that matter to the reader (delimiters, quotes,
// line ends, marks, Cyrillic in both encodings, undecodable bytes, NUL), each
// run whole and in random pieces: every output byte, every message and the
// exit status must agree.
TEST(InputInPieces, RandomTablesGiveTheSameBytesWholeAndInPieces) {
    // The semicolon and LF are listed twice, so each is drawn twice as often as another token and
    // tables get more columns and rows. D0 and 90 are undecodable apart but form one UTF-8 letter
    // when drawn in that order, and E2 82 is a three-byte sequence cut short. The NUL is built as
    // std::string(1, '\0') because the literal "\0" would convert to an empty string.
    static const std::vector<std::string> kTokens = {
        ";",           ";",
        ",",           "\t",
        "\"",          "\"\"",
        "\n",          "\n",
        "\r\n",        "\r",
        " ",           "300",
        "200",         "3,5",
        "2.5",         "0",
        "1",           "x",
        "Ящик",        "\xDF\xF9\xE8\xEA",
        "\xD0",        "\x90",
        "\x98",        "\xEF\xBB\xBF",
        "\xFF\xFE",    std::string(1, '\0'),
        "\xD8",        "length;width;height;mass",
        "name;",       "stack",
        "Пятислойный", "\xE2\x82",
    };
    // The options need not suit the table: a run that is refused is compared like any other. The
    // empty list leaves the encoding to the guess.
    static const std::vector<std::vector<std::string_view>> kOptions = {
        {},
        {"--decimal-separator=,"},
        {"--encoding=utf-8"},
        {"--encoding=windows-1251"},
        {"--encoding=utf-16"},
        {"--strict", "--decimal-separator=,"},
    };
    // For a given seed mt19937 yields the same numbers with every standard library. Remainders are
    // used instead of the library's distributions, whose results may differ, so a round number
    // names the same table everywhere.
    std::mt19937 random(20);
    for (int round = 0; round < 400; ++round) {
        std::string input;
        // Three rounds in four begin with a proper header, so that rows are reached. The others
        // begin with whatever is drawn, which puts the reading of the header itself to the test.
        if (random() % 4 != 0)
            input = random() % 2 == 0 ? "length;width;height;mass\n"
                                      : "name;length;width;height;mass\n";
        // 0 to 59 tokens; with 0 the input can be a header alone or nothing at all.
        const std::size_t tokens = random() % 60;
        for (std::size_t i = 0; i < tokens; ++i) input += kTokens[random() % kTokens.size()];
        // Now and then past the 64 KiB that the guess looks at.
        if (random() % 25 == 0)
            input += std::string(66000, 'a') + kTokens[random() % kTokens.size()];
        const std::vector<std::string_view>& args = kOptions[random() % kOptions.size()];
        // A random table has no expected result written down, so the whole run is the measure for
        // the runs in pieces.
        const Outcome whole = RunWhole(args, input);
        // Two ways of cutting each table, which makes 800 runs in pieces over the 400 rounds. The
        // seeds come from the same generator, so they repeat from one test run to the next.
        for (const std::uint32_t seed : {random(), random()}) {
            PiecewiseInput pieces(input, seed, seed % 2 == 0 ? 4 : 100);
            const Outcome piecewise = RunFrom(args, pieces);
            // Ends the test at the first difference; the round and the seed are enough to find the
            // table and its pieces again.
            ASSERT_EQ(piecewise, whole) << "round " << round << ", seed " << seed;
        }
    }
}

}  // namespace
}  // namespace tarvex::cli
