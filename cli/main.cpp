// tarvex-calc: the calculation of the window, row by row over a CSV table.
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "cli/decimal_separator.h"
#include "cli/fd_output.h"
#include "cli/pdf_reports.h"
#include "cli/run_cli.h"

int main(int argc, char** argv) {
    // Plain file buffers: faster, and a read returns what a pipe has so far,
    // so results stream out as rows come in.
    std::ios::sync_with_stdio(false);

    const tarvex::cli::LocaleSeparator locale = tarvex::cli::ReadLocaleDecimalSeparator();
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    tarvex::cli::FileDescriptorOutput standardOutputBuffer(STDOUT_FILENO);
    std::ostream standardOutput(&standardOutputBuffer);
    try {
        return tarvex::cli::RunCli(args, locale, std::cin, standardOutput, std::cerr,
                                   tarvex::cli::MakePdfRowReporter);
    } catch (const std::exception& error) {
        std::cerr << tarvex::cli::kProgramName << ": " << error.what() << '\n';
        return tarvex::cli::kExitFailure;
    }
}
