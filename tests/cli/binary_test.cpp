// The real tarvex-calc program, end to end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/case_name.h"

extern char** environ;

namespace {

const std::string kProgram = TARVEX_CALC_PATH;
const std::string kSourceDir = TARVEX_SOURCE_DIR;

struct Process {
    pid_t pid = -1;
    int in = -1;   // the child's standard input
    int out = -1;  // its standard output
    int err = -1;  // its standard error
};

// Starts the program with `args`; `extraEnv` entries ("NAME=value") are added
// to this process's environment.
Process Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::vector<std::string> argStore = {kProgram};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) envStore.emplace_back(*e);
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    Process p;
    if (posix_spawn(&p.pid, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    p.in = inPipe[1];
    p.out = outPipe[0];
    p.err = errPipe[0];
    return p;
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Feeds `input`, collects both outputs until the program ends.
Result Finish(Process& p, const std::string& input) {
    Result r;
    std::size_t written = 0;
    if (input.empty()) {
        close(p.in);
        p.in = -1;
    }
    signal(SIGPIPE, SIG_IGN);
    while (p.out >= 0 || p.err >= 0) {
        std::vector<pollfd> fds;
        if (p.in >= 0) fds.push_back({p.in, POLLOUT, 0});
        if (p.out >= 0) fds.push_back({p.out, POLLIN, 0});
        if (p.err >= 0) fds.push_back({p.err, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 30000) <= 0) break;  // a hang ends the test
        for (const pollfd& f : fds) {
            if (f.revents == 0) continue;
            if (f.fd == p.in) {
                const ssize_t n = write(p.in, input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                if (n < 0 || written == input.size()) {
                    close(p.in);
                    p.in = -1;
                }
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(f.fd, buffer, sizeof buffer);
            int& fd = f.fd == p.out ? p.out : p.err;
            std::string& text = f.fd == p.out ? r.out : r.err;
            if (n <= 0) {
                close(fd);
                fd = -1;
            } else {
                text.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    if (p.in >= 0) close(p.in);
    int status = 0;
    waitpid(p.pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Result RunProgram(const std::vector<std::string>& args, const std::string& input = "",
                  const std::vector<std::string>& extraEnv = {}) {
    Process p = Start(args, extraEnv);
    return Finish(p, input);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TarvexCalc, ExampleFileGivesTheRecordedOutput) {
    const Result r = RunProgram({"--decimal-separator=,", kSourceDir + "/examples/boxes.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tarvex-calc: 7 of 15 rows have errors; the first is on line 10\n");
    EXPECT_EQ(r.out, ReadFile(kSourceDir + "/tests/cli/data/boxes_expected.csv"));
    // The window's start values, first data row.
    const std::size_t start = r.out.find('\n') + 1;
    const std::string firstRow = r.out.substr(start, r.out.find('\n', start) - start);
    EXPECT_NE(firstRow.find(";617,4;50,6;2,2;1,1;8;Т-24;"), std::string::npos);
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string errStart;
};

class TarvexCalcFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(TarvexCalcFailure, ExitsWithTwoAndOneLineOnStandardError) {
    const FailureCase& c = GetParam();
    const Result r = RunProgram(c.args, c.input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.errStart)) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TarvexCalcFailure,
    testing::Values(
        FailureCase{"NoSuchFile", {"/nonexistent/boxes.csv"}, "",
                    "tarvex-calc: cannot open '/nonexistent/boxes.csv': No such file or directory"},
        FailureCase{"MissingRequiredColumn", {}, "length;width;mass\n1;2;3\n",
                    "tarvex-calc: standard input: the header lacks the required column height"},
        FailureCase{"BadOption", {"--separator=,"}, "",
                    "tarvex-calc: unknown option '--separator=,'"}),
    CaseName<FailureCase>);

TEST(TarvexCalc, HelpExitsWithZero) {
    const Result r = RunProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: tarvex-calc")) << r.out;
}

TEST(TarvexCalc, ReadsStandardInputAndDefaultsToTheLocaleSeparator) {
    const std::string input = "length;width;height;mass\n300;200;100;3\n";
    Result r = RunProgram({"-"}, input, {"LC_ALL=C"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "length;width;height;mass;force;stack_mass;edge_crush;burst;tear;grade;error\n"
                     "300;200;100;3;617.4;50.6;2.2;1.1;8;Т-24;\n");

    // A Russian locale built on the fly; skipped where its sources are missing.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarvex_cli_locale_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string build = "localedef -i ru_RU -f UTF-8 '" + (dir / "ru_RU.UTF-8").string() +
                              "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "localedef cannot build ru_RU.UTF-8 here";
    }
    r = RunProgram({}, input, {"LOCPATH=" + dir.string(), "LC_ALL=ru_RU.UTF-8"});
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\n300;200;100;3;617,4;50,6;2,2;1,1;8;Т-24;\n"), std::string::npos)
        << r.out;

    r = RunProgram({}, input, {"LC_ALL=xx_XX.UTF-8"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("not installed"), std::string::npos);
    EXPECT_NE(r.out.find(";617.4;"), std::string::npos);
}

// With the encoding named, or a byte order mark, nothing is left to guess.
// (Under --encoding=auto the guess reads 64 KiB or to the end first.)
TEST(TarvexCalc, AnswersEachRowBeforeTheInputEnds) {
    Process p = Start({"--decimal-separator=,", "--encoding=utf-8"});
    const std::string head = "length;width;height;mass\n300;200;100;3\n";
    ASSERT_EQ(write(p.in, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    // Standard input stays open: the row's line must come anyway.
    std::string out;
    while (std::count(out.begin(), out.end(), '\n') < 2) {
        pollfd f{p.out, POLLIN, 0};
        ASSERT_GT(poll(&f, 1, 30000), 0) << "no output while the input is open: " << out;
        char buffer[4096];
        const ssize_t n = read(p.out, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_NE(out.find("300;200;100;3;617,4;"), std::string::npos);
    const Result r = Finish(p, "");
    EXPECT_EQ(r.status, 0);
}

// The pipe: the Windows-1251 row comes 0.3 s after the ASCII header.
TEST(TarvexCalc, GuessesTheEncodingFromTheBytesAloneOnAPipe) {
    Process p = Start({"--decimal-separator=,"});
    const std::string head = "name;length;width;height;mass\n";
    ASSERT_EQ(write(p.in, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    usleep(300000);
    const Result r = Finish(p, "\xF2\xF0\xE5\xF5;300;200;100;3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tarvex-calc: reading the input as Windows-1251\n");
    EXPECT_EQ(r.out, "name;length;width;height;mass;force;stack_mass;edge_crush;burst;tear;grade;error\n"
                     "\xF2\xF0\xE5\xF5;300;200;100;3;617,4;50,6;2,2;1,1;8;\xD2-24;\n");
}

}  // namespace
