#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::testing_support {

struct ProcessResult {
    int status = -1;  // the exit status; -1 when the program did not end normally
    std::string out;
    std::string err;
};

// A program started with its three standard streams on pipes: posix_spawn and
// poll on POSIX systems, CreateProcessW and threads on Windows.
class ChildProcess {
public:
    // `extraEnv` entries ("NAME=value") are added to this process's environment.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnv = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes to its standard input, which stays open.
    bool Write(std::string_view bytes);
    // Standard output once it holds `lines` line ends, or what came within 30 s.
    std::string ReadOutputLines(std::size_t lines);
    // Feeds `input`, closes standard input and collects both outputs until the
    // program ends (30 s at most without output: a hang ends the test).
    ProcessResult Finish(const std::string& input);

private:
    struct State;
    std::unique_ptr<State> state_;
};

unsigned long ProcessId();

}  // namespace tarvex::testing_support
