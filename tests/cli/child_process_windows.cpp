/*
 * Starts a program with CreateProcessW, its standard streams on pipes, and drains both outputs
 * from the start on two reader threads. The readers append to the texts in State under its mutex,
 * where ReadOutputLines looks at them. Finish comes last: it closes the child's input, waits for
 * the process, joins the readers and only then takes the texts. If that wait fails, the destructor
 * terminates the child and releases the rest.
 */
#include "tests/cli/child_process.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tarvex::testing_support {

namespace {

std::wstring Wide(std::string_view utf8) {
    // MultiByteToWideChar fails on a length of 0, so empty text returns early. The first call
    // below only measures, the second converts.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// One argument as the C runtime splits the command line again.
std::wstring Quoted(const std::wstring& arg) {
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: each is doubled and one more escapes the
        // quote, so x\"y becomes "x\\\"y". Before other characters they stay single.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

void ReadAll(HANDLE pipe, std::string& text, std::mutex& mutex) {
    char buffer[4096];
    DWORD n = 0;
    // ReadFile blocks without the lock, so ReadOutputLines can look at the text meanwhile. The
    // loop ends when the last write end of the pipe closes.
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        const std::lock_guard lock(mutex);
        text.append(buffer, n);
    }
}

}  // namespace

struct ChildProcess::State {
    PROCESS_INFORMATION process{};
    HANDLE in = nullptr;
    HANDLE out = nullptr;
    HANDLE err = nullptr;
    std::mutex mutex;
    std::string outText;
    std::string errText;
    std::thread outReader;
    std::thread errReader;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnv)
    : state_(std::make_unique<State>()) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn, childOut, childErr;
    if (!CreatePipe(&childIn, &state_->in, &inherit, 0) ||
        !CreatePipe(&state_->out, &childOut, &inherit, 0) ||
        !CreatePipe(&state_->err, &childErr, &inherit, 0)) {
        std::abort();
    }
    // Only the child's ends are inherited.
    for (HANDLE own : {state_->in, state_->out, state_->err}) {
        // A child holding a copy of in would keep its own input from ending when Finish closes the
        // handle here.
        SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
    }
    std::wstring commandLine = Quoted(Wide(program));
    for (const std::string& arg : args) commandLine += L" " + Quoted(Wide(arg));

    std::wstring environment;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // The block is a run of NUL-terminated entries closed by an empty one: A=1, NUL, B=2, NUL,
        // NUL. The last NUL is added after extraEnv, or the added entries would lie beyond the
        // end.
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
            environment.append(entry).push_back(L'\0');
        }
        FreeEnvironmentStringsW(block);
    }
    for (const std::string& entry : extraEnv) environment.append(Wide(entry)).push_back(L'\0');
    environment.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = childErr;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), nullptr,
                        &startup, &state_->process)) {
        std::abort();
    }
    CloseHandle(childIn);
    // While this process held childOut or childErr, ReadAll would see no end of output and its
    // thread could not be joined.
    CloseHandle(childOut);
    CloseHandle(childErr);
    state_->outReader =
        std::thread(ReadAll, state_->out, std::ref(state_->outText), std::ref(state_->mutex));
    state_->errReader =
        std::thread(ReadAll, state_->err, std::ref(state_->errText), std::ref(state_->mutex));
}

ChildProcess::~ChildProcess() {
    State& p = *state_;
    if (p.process.hProcess != nullptr) {
        // The child goes first: its end closes its write ends, so the readers run out of data and
        // can be joined, and only then are the handles they read from closed.
        TerminateProcess(p.process.hProcess, 1);
        WaitForSingleObject(p.process.hProcess, INFINITE);
    }
    if (p.in != nullptr) CloseHandle(p.in);
    if (p.outReader.joinable()) p.outReader.join();
    if (p.errReader.joinable()) p.errReader.join();
    for (HANDLE h : {p.out, p.err, p.process.hProcess, p.process.hThread}) {
        if (h != nullptr) CloseHandle(h);
    }
}

bool ChildProcess::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!WriteFile(state_->in, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) ||
            n == 0) {
            return false;
        }
        bytes.remove_prefix(n);
    }
    return true;
}

std::string ChildProcess::ReadOutputLines(std::size_t lines) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        {
            // Held for the count and for the copy that return makes, and released before the sleep
            // so that the readers can append.
            const std::lock_guard lock(state_->mutex);
            const std::string& out = state_->outText;
            if (static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) >= lines ||
                std::chrono::steady_clock::now() > deadline) {
                return out;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ProcessResult ChildProcess::Finish(const std::string& input) {
    State& p = *state_;
    // Written on a thread of its own, so a child that writes before it reads
    // cannot block the writing.
    std::thread writer([&] {
        Write(input);
        CloseHandle(p.in);
        p.in = nullptr;
    });
    writer.join();
    ProcessResult r;
    // On a timeout the result keeps status -1 and empty texts.
    if (WaitForSingleObject(p.process.hProcess, 30000) != WAIT_OBJECT_0) return r;
    // Joining after the process has ended collects what was still in the pipes and lets the texts
    // be moved without the lock.
    p.outReader.join();
    p.errReader.join();
    DWORD code = 0;
    GetExitCodeProcess(p.process.hProcess, &code);
    CloseHandle(p.process.hProcess);
    CloseHandle(p.process.hThread);
    // With hProcess null the destructor neither terminates the process nor closes its handles
    // again.
    p.process = {};
    r.status = static_cast<int>(code);
    r.out = std::move(p.outText);
    r.err = std::move(p.errText);
    return r;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

}  // namespace tarvex::testing_support
