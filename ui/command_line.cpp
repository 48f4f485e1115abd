/*
 * Answers the two informational options with plain C output. AnswerCommandLine looks for an exact
 * match and hands the text to Print, whose result becomes the exit status: 0 when written, 1 when
 * not. Without a match nothing is printed and the caller goes on.
 */
#include "ui/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app_info.h"

namespace tarvex::ui {

namespace {

constexpr std::string_view kHelp =
    "Usage: tarvex [--help | --version] [FILE]\n"
    "\n"
    "Тарвекс calculates, by GOST 9142-2014, the compression force a box of\n"
    "corrugated fibreboard must resist, the cargo mass it withstands in a stack,\n"
    "the edge crush, bursting strength and tear resistance its board needs, and\n"
    "the board grade; it writes a one-page PDF report. It runs in a window, in\n"
    "Russian.\n"
    "\n"
    "FILE, a table of boxes (CSV or an XLSX workbook, as tarvex-calc(1) reads\n"
    "it), opens in the table window \"Таблица ящиков\" once the main window is\n"
    "up. Any other argument is ignored.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

int Print(std::string_view text) {
    // stdout may only buffer the text here, so a full count proves little until the flush below
    // succeeds too.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // A full disk or a closed pipe must not look like success.
    if (std::fflush(stdout) != 0 || !written) {
        std::fputs("tarvex: cannot write to standard output\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char* argv[]) {
    // Starts past the program's name; the first match wins, so "--help --version" prints only the
    // help.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version") {
            // The temporary string lives until Print returns, so the view into it stays valid.
            return Print("tarvex " + std::string(kVersion) + "\n");
        }
        if (arg == "--help") {
            return Print(kHelp);
        }
    }
    return std::nullopt;
}

}  // namespace tarvex::ui
