#include "platform/process.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/windows_text.h"

namespace tarvex::platform {

void UseBinaryStandardStreams() {
    for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    // Only a console has a code page; in a pipe or a file the bytes stay as written.
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleCP(CP_UTF8);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr) {
        if (argc > 1) arguments.assign(argv + 1, argv + argc);
        return arguments;
    }
    for (int i = 1; i < count; ++i) arguments.push_back(detail::Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace tarvex::platform
