// Arguments, exit statuses and messages of the command-line front, in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "table/decimal_separator.h"
#include "app_info.h"
#include "cli/run_cli.h"
#include "table/text_encoding.h"
#include "tests/table/case_name.h"

namespace tarvex::cli {
namespace {

using namespace tarvex::table;

// One valid row, so a run fails only because of what a test passes besides it; RunWith takes it as
// the default input.
constexpr const char* kStartInput = "length;width;height;mass\n300;200;100;3\n";

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// The arguments are views, so strings built by a test must live until the call returns. No report
// or note factory is passed. In locale the first member is the separator, and true in the second
// means that the locale is not installed.
CliRun RunWith(std::vector<std::string_view> args, const std::string& input = kStartInput,
               LocaleSeparator locale = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, locale, in, out, err);
    return {status, out.str(), err.str()};
}

// Returns the first data row without its line break. With no line break at all, npos + 1 wraps to
// 0 and the whole text comes back, so a failed comparison shows what was printed.
std::string SecondLine(const std::string& text) {
    const std::size_t start = text.find('\n') + 1;
    return text.substr(start, text.find('\n', start) - start);
}

struct UsageCase {
    const char* name;
    std::vector<std::string_view> args;
    // The variable middle of the message; the test adds the program name in front and the pointer
    // to --help behind.
    std::string message;
};

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

// The input is valid, so the empty output shows that arguments are checked before the table is
// begun.
TEST_P(UsageErrorTest, ExitsWithTwoAndOneLine) {
    const UsageCase& c = GetParam();
    const CliRun run = RunWith(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tarvex-calc: " + c.message + " (see tarvex-calc --help)\n");
}

// Control characters and broken bytes are echoed as \x escapes, since a raw ESC would act on the
// terminal; other refused characters appear as they are. An abbreviation is reported under its
// full name: "--str=yes" gives "--strict takes no value". In "-hx" the letters are taken one by
// one, and the unknown x outweighs the valid h, so no help is printed. After "--" the word
// "--strict" is a file name, which makes it the second file.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    testing::Values(
        UsageCase{"UnknownOption", {"--bogus"}, "unknown option '--bogus'"},
        UsageCase{"UnknownShortOption", {"-x", "file.csv"}, "unknown option '-x'"},
        UsageCase{"SeparatorWithoutValue",
                  {"--decimal-separator"},
                  "--decimal-separator needs one character, for example --decimal-separator=,"},
        UsageCase{"SeparatorEmpty",
                  {"--decimal-separator="},
                  "--decimal-separator needs one character, for example --decimal-separator=,"},
        UsageCase{"SeparatorTwoCharacters",
                  {"--decimal-separator=,,"},
                  "--decimal-separator=,,: the separator must be exactly one character"},
        UsageCase{"SeparatorBrokenUtf8Escaped",
                  {"--decimal-separator=\xD0"},
                  "--decimal-separator=\\xD0: the separator must be exactly one character"},
        UsageCase{"SeparatorDigit",
                  {"--decimal-separator=5"},
                  "'5' cannot serve as the decimal separator"},
        UsageCase{"SeparatorExponentLetter",
                  {"--decimal-separator", "E"},
                  "'E' cannot serve as the decimal separator"},
        UsageCase{"SeparatorQuote",
                  {"--decimal-separator=\""},
                  "'\"' cannot serve as the decimal separator"},
        UsageCase{"SeparatorNoBreakSpace",
                  {"--decimal-separator=\u00A0"},
                  "'\u00A0' cannot serve as the decimal separator"},
        UsageCase{"SeparatorZeroWidthSpace",
                  {"--decimal-separator=\u200B"},
                  "'\u200B' cannot serve as the decimal separator"},
        UsageCase{"SeparatorByteOrderMark",
                  {"--decimal-separator=\uFEFF"},
                  "'\uFEFF' cannot serve as the decimal separator"},
        UsageCase{"SeparatorEscapeShownEscaped",
                  {"--decimal-separator=\x1B"},
                  "'\\x1B' cannot serve as the decimal separator"},
        UsageCase{"UnknownOptionShownEscaped", {"--\x1B[31m"}, "unknown option '--\\x1B[31m'"},
        UsageCase{"UnknownEncoding",
                  {"--encoding=koi8-r"},
                  "unknown encoding 'koi8-r'; --encoding takes auto, utf-8, windows-1251 or "
                  "utf-16"},
        UsageCase{"EncodingWithoutValue",
                  {"--encoding"},
                  "--encoding needs one of auto, utf-8, windows-1251, utf-16"},
        UsageCase{"FlagGivenAValue", {"--strict=yes"}, "--strict takes no value"},
        UsageCase{"AbbreviatedFlagGivenAValue", {"--str=yes"}, "--strict takes no value"},
        UsageCase{"HelpGivenAValue", {"--help=all"}, "--help takes no value"},
        UsageCase{"UnknownLetterAfterH", {"-hx"}, "unknown option '-x'"},
        UsageCase{"OptionAfterDoubleDashIsAFile",
                  {"a.csv", "--", "--strict"},
                  "only one input file can be given"},
        UsageCase{"MarginsGivenAValue", {"--margins=1"}, "--margins takes no value"},
        UsageCase{"ReportDirWithoutValue",
                  {"--report-dir"},
                  "--report-dir needs a folder, for example --report-dir=reports"},
        UsageCase{"TwoFiles", {"a.csv", "b.csv"}, "only one input file can be given"}),
    CaseName<UsageCase>);

// Covers sequences of one, two and four bytes.
TEST(DecodeSingleCharacter, AcceptsOneWellFormedCharacterOnly) {
    EXPECT_EQ(DecodeSingleCharacter(","), U',');
    EXPECT_EQ(DecodeSingleCharacter("٫"), U'٫');
    EXPECT_EQ(DecodeSingleCharacter("\xF0\x9F\x98\x80"), U'\U0001F600');
    // Empty, two characters, overlong, a surrogate, past U+10FFFF, a lone
    // continuation byte, a character cut short.
    for (std::string_view bad :
         {"", ",.", "\xC0\xAC", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xD0"}) {
        // The overlong pair is a comma spread over two bytes (0xAC & 0x3F = 0x2C), so a decoder
        // without the length check would accept it as the separator.
        EXPECT_FALSE(DecodeSingleCharacter(bad)) << bad;
    }
}

TEST(RunCli, HelpAndVersionGoToStandardOutput) {
    CliRun run = RunWith({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: tarvex-calc [OPTION]... [FILE]\n"));
    // Looks for key terms alone, so the wording of the help can change as long as these topics
    // stay.
    for (const char* topic : {"--encoding=NAME", "windows-1251", "utf-16", "--strict", "--margins",
                              "status 3", "4096 columns", "lone CR"}) {
        EXPECT_NE(run.out.find(topic), std::string::npos) << topic;
    }
    EXPECT_EQ(run.err, "");

    run = RunWith({"--version"});
    EXPECT_EQ(run.status, 0);
    // Built from kVersion, so a new version number needs no change here.
    EXPECT_EQ(run.out, std::string("tarvex-calc ") + tarvex::kVersion + "\n");
}

TEST(RunCli, OptionValuesAfterEqualsOrAsTheNextArgument) {
    // The row ends in a semicolon because the error column comes last and is empty for a good row.
    const std::string expected = "300;200;100;3;617,4;50,6;2,2;1,1;8;Т-24;";
    EXPECT_EQ(SecondLine(RunWith({"--decimal-separator=,"}).out), expected);
    EXPECT_EQ(SecondLine(RunWith({"--decimal-separator", ",", "--encoding", "utf-8"}).out),
              expected);
    // The encoding name is accepted in capitals, and "-" stands for standard input.
    EXPECT_EQ(SecondLine(RunWith({"--encoding=UTF-8", "--decimal-separator=,", "-"}).out),
              expected);
    // An unambiguous beginning of a long name; "--" ends the options.
    EXPECT_EQ(SecondLine(RunWith({"--enc", "utf-8", "--decimal=,", "--", "-"}).out), expected);
}

TEST(RunCli, SeparatorComesFromOptionOrLocale) {
    EXPECT_EQ(SecondLine(RunWith({}, kStartInput, {U',', false}).out),
              "300;200;100;3;617,4;50,6;2,2;1,1;8;Т-24;");
    // The option wins over the locale's comma, in the output as well as in reading numbers.
    EXPECT_EQ(SecondLine(RunWith({"--decimal-separator=."}, kStartInput, {U',', false}).out),
              "300;200;100;3;617.4;50.6;2.2;1.1;8;Т-24;");
    // Options are also recognised after the file argument.
    EXPECT_EQ(SecondLine(RunWith({"-", "--decimal-separator=,"}).out),
              "300;200;100;3;617,4;50,6;2,2;1,1;8;Т-24;");
}

// The rows cover the different ways in which the five added columns are filled, worded or left
// empty.
TEST(RunCli, MarginsAppendTheLimitsOfTheReportedGrade) {
    const std::string input =
        "length;width;height;mass;stack;board;product_load\n"
        "300;200;100;3;8;0;0\n"       // the start values: 25 boxes, 10 kg
        "380;250;180;18,5;8;1;1\n"    // the product bears the load
        "600;400;400;20;10;1;0\n"     // beyond the edge crush table: no grade
        "300;0;100;3;8;0;0\n"         // an error
        "300;200;100;12,75;1;0;0\n";  // one box: the mass is bounded by burst and tear
    // The separator serves input and output alike: the masses "18,5" and "12,75" are read with it.
    const CliRun run = RunWith({"--margins", "--decimal-separator=,"}, input);
    EXPECT_EQ(run.status, 0);
    // A margin is the share by which the grade exceeds the need: a burst of 1,1 with +9,1 %
    // corresponds to about 1,2. Without a grade the five columns stay empty, though the row has no
    // error. The row with a width of 0 keeps its force and stack mass and loses what would come
    // after them. A single box has nothing on top, so its force is 0.
    EXPECT_EQ(run.out,
              "length;width;height;mass;stack;board;product_load;force;stack_mass;edge_crush;"
              "burst;tear;grade;error;max_stack;max_mass;burst_margin;tear_margin;"
              "edge_crush_margin\n"
              // As the margins dialog shows the reported grade.
              "300;200;100;3;8;0;0;617,4;50,6;2,2;1,1;8;Т-24;;25;10;+9,1 %;0 %;+109,1 %\n"
              "380;250;180;18,5;8;1;1;не проводится;не проводится;не требуется;1,1;8;П-32;;100;"
              "не ограничена;+27,3 %;+25 %;не требуется\n"
              "600;400;400;20;10;1;0;5292;433,9;экспериментально;0,9;6;экспериментально;;;;;;\n"
              "300;0;100;3;8;0;0;617,4;50,6;;;;;Floating point division by zero;;;;;\n"
              "300;200;100;12,75;1;0;0;0;0;2,2;1,3;10;Т-26;;8;13,5;+15,4 %;0 %;+181,8 %\n");
    // The mass and the margins are written with the separator in force.
    EXPECT_EQ(SecondLine(RunWith({"--margins", "--decimal-separator=."},
                                 "length;width;height;mass;stack\n380;280;300;12;10\n")
                             .out),
              "380;280;300;12;10;3175.2;260.4;6.8;0.7;4;Т-27;;10;12.75;+142.9 %;+175 %;+2.9 %");
}

TEST(RunCli, WarnsWhenTheLocaleIsMissingAndNoSeparatorIsGiven) {
    // The flag alone brings the warning; the run goes on with the separator given beside it.
    const CliRun run = RunWith({}, kStartInput, {U'.', true});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "tarvex-calc: the locale named by the environment is not installed; numbers use "
              "'.' as the decimal separator\n");
    // With the option given, the locale's separator is not used, so there is nothing to warn
    // about.
    EXPECT_EQ(RunWith({"--decimal-separator=,"}, kStartInput, {U'.', true}).err, "");
}

// Gives a test real files to name on the command line; the in-process runs above get by with
// string streams.
class RunCliFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tarvex_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed can repeat between runs, so a folder with this name may be left from an earlier
        // one.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(RunCliFiles, ReadsTheNamedFileNotStandardInput) {
    const std::string path = (dir_ / "boxes.csv").string();
    std::ofstream(path) << "length;width;height;mass\n300;200;100;3\n";
    // Standard input holds a text without the required columns, so reading it by mistake would end
    // in status 2.
    const CliRun run = RunWith({"--decimal-separator=,", path}, "garbage\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(SecondLine(run.out), "300;200;100;3;617,4;50,6;2,2;1,1;8;Т-24;");
}

TEST_F(RunCliFiles, FailuresOfTheInputExitWithTwo) {
    const std::string missing = (dir_ / "missing.csv").string();
    CliRun run = RunWith({missing});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tarvex-calc: cannot open '" + missing + "': No such file or directory\n");

    // A folder can be opened like a file and fails at the first read, hence "cannot read" here and
    // "cannot open" above.
    run = RunWith({dir_.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tarvex-calc: cannot read '" + dir_.string() + "': Is a directory\n");

    const std::string noMass = (dir_ / "nomass.csv").string();
    std::ofstream(noMass) << "length;width;height\n300;200;100\n";
    run = RunWith({noMass});
    EXPECT_EQ(run.status, 2);
    // The columns are checked before the output header is written, so a refused table leaves no
    // half-made one behind.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "tarvex-calc: '" + noMass + "': the header lacks the required column mass\n");

    // An empty input is told apart from a header that lacks columns, and the source is named in
    // words instead of a quoted path.
    run = RunWith({}, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "tarvex-calc: standard input: the input is empty; a header line with the column "
              "names is expected\n");
}

}  // namespace
}  // namespace tarvex::cli
