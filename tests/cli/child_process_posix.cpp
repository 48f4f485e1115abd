/*
 * Starts a program with posix_spawn, its standard streams joined to three pipes, and talks to it
 * through the pipe ends this process keeps. After the constructor, Write and ReadOutputLines can
 * hold a dialogue with the child; Finish comes last, closing the child's input and serving the
 * pipes from one poll loop. A descriptor or pid of -1 in State is already closed or waited for,
 * which keeps the destructor from releasing it twice.
 */
#include "tests/cli/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace tarvex::testing_support {

struct ChildProcess::State {
    pid_t pid = -1;
    int in = -1;           // the child's standard input
    int out = -1;          // its standard output
    int err = -1;          // its standard error
    std::string outSoFar;  // read by ReadOutputLines, not yet handed out by Finish
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnv)
    : state_(std::make_unique<State>()) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // After dup2 the child needs none of these six descriptors. A copy of inPipe[1] left open in
    // it would keep its own standard input from ever reaching the end.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::vector<std::string> argStore = {program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once argStore is complete, because a growing vector moves its
    // strings and could leave earlier pointers dangling. envStore follows the same order.
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) envStore.emplace_back(*e);
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    if (posix_spawn(&state_->pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
        0) {
        std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    // With these two write ends still open here, reading out or err would never return 0 after the
    // child ends, and Finish waits for exactly that.
    close(outPipe[1]);
    close(errPipe[1]);
    state_->in = inPipe[1];
    state_->out = outPipe[0];
    state_->err = errPipe[0];
    // Without this, writing to a child that has ended would kill the whole test process; with it
    // write returns -1 and Write returns false.
    signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    for (int fd : {state_->in, state_->out, state_->err}) {
        if (fd >= 0) close(fd);
    }
    // After Finish pid is -1, so a number the system may have given to another process is not
    // signalled.
    if (state_->pid > 0) {
        kill(state_->pid, SIGKILL);
        waitpid(state_->pid, nullptr, 0);
    }
}

bool ChildProcess::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(state_->in, bytes.data(), bytes.size());
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string ChildProcess::ReadOutputLines(std::size_t lines) {
    std::string& out = state_->outSoFar;
    while (static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) < lines) {
        pollfd f{state_->out, POLLIN, 0};
        if (poll(&f, 1, 30000) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(state_->out, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    // A copy: the text stays in outSoFar, so a later call counts the same line ends again and
    // Finish still returns the output from its first byte.
    return out;
}

ProcessResult ChildProcess::Finish(const std::string& input) {
    State& p = *state_;
    ProcessResult r;
    r.out = std::move(p.outSoFar);
    std::size_t written = 0;
    if (input.empty()) {
        close(p.in);
        p.in = -1;
    }
    while (p.out >= 0 || p.err >= 0) {
        std::vector<pollfd> fds;
        if (p.in >= 0) fds.push_back({p.in, POLLOUT, 0});
        if (p.out >= 0) fds.push_back({p.out, POLLIN, 0});
        if (p.err >= 0) fds.push_back({p.err, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 30000) <= 0) break;  // a hang ends the test
        for (const pollfd& f : fds) {
            // Other events than POLLIN count too: a closed pipe may report only POLLHUP, and the
            // read below then returns 0 and retires the descriptor.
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
    if (p.in >= 0) {
        close(p.in);
        p.in = -1;
    }
    int status = 0;
    waitpid(p.pid, &status, 0);
    p.pid = -1;
    // A child killed by a signal has no exit status and gives -1; one that calls exit(3) gives 3.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

}  // namespace tarvex::testing_support
