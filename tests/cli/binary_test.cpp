// The real tarvex-calc program, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/table/case_name.h"
#include "tests/cli/child_process.h"
#include "tests/file_helpers.h"

namespace {

using tarvex::testing_support::ChildProcess;
using tarvex::testing_support::ProcessResult;
using tarvex::testing_support::ReadFile;

// Both paths are macros that must be defined when this is compiled. The tests start the program at
// the first as a child process and judge it by exit status, standard output and standard error;
// the example table and its recorded output are found under the second.
const std::string kProgram = TARVEX_CALC_PATH;
const std::string kSourceDir = TARVEX_SOURCE_DIR;

using Result = ProcessResult;

// Hands over the whole input at once and waits for the result. Tests that write in pieces, or read
// while the input is still open, use ChildProcess directly. `extraEnv` takes entries of the form
// "NAME=value".
ProcessResult RunProgram(const std::vector<std::string>& args, const std::string& input = "",
                         const std::vector<std::string>& extraEnv = {}) {
    ChildProcess p(kProgram, args, extraEnv);
    return p.Finish(input);
}

TEST(TarvexCalc, ExampleFileGivesTheRecordedOutput) {
    const Result r = RunProgram({"--decimal-separator=,", kSourceDir + "/examples/boxes.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tarvex-calc: 7 of 15 rows have errors; the first is on line 10\n");
    // The whole output is compared, so an intended change of format or of a computed value needs
    // the recorded file renewed as well.
    EXPECT_EQ(r.out, ReadFile(kSourceDir + "/tests/cli/data/boxes_expected.csv"));
    // The window's start values, first data row.
    const std::size_t start = r.out.find('\n') + 1;
    const std::string firstRow = r.out.substr(start, r.out.find('\n', start) - start);
    // The leading and closing semicolons pin whole fields: a force of 1617,4 would not match
    // ";617,4;".
    EXPECT_NE(firstRow.find(";617,4;50,6;2,2;1,1;8;Т-24;"), std::string::npos);
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    // Only the beginning is matched; the message may go on after it.
    std::string errStart;
};

class TarvexCalcFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(TarvexCalcFailure, ExitsWithTwoAndOneLineOnStandardError) {
    const FailureCase& c = GetParam();
    const Result r = RunProgram(c.args, c.input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.errStart)) << r.err;
    // The first line feed must also be the last character: for "abc\n" both sides are 3. An empty
    // text would pass here, as npos equals 0 - 1, but the check of its start has already failed
    // then.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// The second case names no file, so its table goes through standard input and the message has to
// say so.
INSTANTIATE_TEST_SUITE_P(
    Cases, TarvexCalcFailure,
    testing::Values(
        FailureCase{"NoSuchFile",
                    {"/nonexistent/boxes.csv"},
                    "",
                    "tarvex-calc: cannot open '/nonexistent/boxes.csv': No such file or directory"},
        FailureCase{"MissingRequiredColumn",
                    {},
                    "length;width;mass\n1;2;3\n",
                    "tarvex-calc: standard input: the header lacks the required column height"},
        FailureCase{
            "BadOption", {"--separator=,"}, "", "tarvex-calc: unknown option '--separator=,'"}),
    CaseName<FailureCase>);

TEST(TarvexCalc, HelpExitsWithZero) {
    const Result r = RunProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: tarvex-calc")) << r.out;
}

TEST(TarvexCalc, ReadsStandardInputAndDefaultsToTheLocaleSeparator) {
#ifdef _WIN32
    // The skip returns from the test body, so none of the runs below happen on Windows.
    GTEST_SKIP() << "Windows takes the separator from the user's regional setting, not from "
                    "LC_ALL; the installer's check runs the program under a Russian setting";
#endif
    const std::string input = "length;width;height;mass\n300;200;100;3\n";
    Result r = RunProgram({"-"}, input, {"LC_ALL=C"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "length;width;height;mass;force;stack_mass;edge_crush;burst;tear;grade;error\n"
              "300;200;100;3;617.4;50.6;2.2;1.1;8;Т-24;\n");

    // A Russian locale built on the fly; skipped where its sources are missing.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("tarvex_cli_locale_" + std::to_string(tarvex::testing_support::ProcessId()));
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    std::filesystem::create_directories(dir);
    const std::string build =
        "localedef -i ru_RU -f UTF-8 '" + (dir / "ru_RU.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        // Removed before the skip, which leaves the test at once.
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "localedef cannot build ru_RU.UTF-8 here";
    }
    // LOCPATH points the C library at the folder just built, so it may be removed only after the
    // program has ended.
    r = RunProgram({}, input, {"LOCPATH=" + dir.string(), "LC_ALL=ru_RU.UTF-8"});
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\n300;200;100;3;617,4;50,6;2,2;1,1;8;Т-24;\n"), std::string::npos)
        << r.out;

    // A locale that does not exist is no failure: the program warns, falls back to the point and
    // still exits with 0.
    r = RunProgram({}, input, {"LC_ALL=xx_XX.UTF-8"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("not installed"), std::string::npos);
    EXPECT_NE(r.out.find(";617.4;"), std::string::npos);
}

// With the encoding named, or a byte order mark, nothing is left to guess.
// (Under --encoding=auto the guess reads 64 KiB or to the end first.)
TEST(TarvexCalc, AnswersEachRowBeforeTheInputEnds) {
    ChildProcess p(kProgram, {"--decimal-separator=,", "--encoding=utf-8"});
    const std::string head = "length;width;height;mass\n300;200;100;3\n";
    ASSERT_TRUE(p.Write(head));
    // Standard input stays open: the row's line must come anyway.
    const std::string out = p.ReadOutputLines(2);
    EXPECT_NE(out.find("300;200;100;3;617,4;"), std::string::npos)
        << "no row while the input is open: " << out;
    const ProcessResult r = p.Finish("");
    EXPECT_EQ(r.status, 0);
}

// A file and a folder with Cyrillic names, given on the command line.
TEST(TarvexCalc, ReadsAFileWithACyrillicName) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() /
        fs::path(u8"tarvex_Ящики_" +
                 std::u8string(reinterpret_cast<const char8_t*>(
                     std::to_string(tarvex::testing_support::ProcessId()).c_str())));
    fs::create_directories(folder);
    const fs::path file = folder / fs::path(u8"ящики.csv");
    // Overwriting covers a folder left behind by an earlier run that had the same process id.
    fs::copy_file(kSourceDir + "/examples/boxes.csv", file, fs::copy_options::overwrite_existing);
    // The argument list holds plain strings, so the UTF-8 bytes are copied over one by one,
    // unchanged.
    const std::u8string name = file.u8string();
    const Result r = RunProgram({"--decimal-separator=,", std::string(name.begin(), name.end())});
    fs::remove_all(folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ReadFile(kSourceDir + "/tests/cli/data/boxes_expected.csv"));
}

// The pipe: the Windows-1251 row comes 0.3 s after the ASCII header.
TEST(TarvexCalc, GuessesTheEncodingFromTheBytesAloneOnAPipe) {
    ChildProcess p(kProgram, {"--decimal-separator=,"});
    ASSERT_TRUE(p.Write("name;length;width;height;mass\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // These bytes cannot be UTF-8: F2 would need a continuation byte (80 to BF) after it, and F0
    // is none.
    const Result r = p.Finish("\xF2\xF0\xE5\xF5;300;200;100;3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tarvex-calc: reading the input as Windows-1251\n");
    // The output keeps the input's encoding: the name returns byte for byte, and the grade's
    // Cyrillic letter is the single byte D2.
    EXPECT_EQ(r.out,
              "name;length;width;height;mass;force;stack_mass;edge_crush;burst;tear;grade;error\n"
              "\xF2\xF0\xE5\xF5;300;200;100;3;617,4;50,6;2,2;1,1;8;\xD2-24;\n");
}

}  // namespace
