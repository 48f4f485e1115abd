// tarvex-calc: the calculation of the window, row by row over a CSV table.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "table/decimal_separator.h"
#include "cli/fd_output.h"
#include "cli/report_factory.h"
#include "cli/run_cli.h"
#include "platform/extended_precision.h"
#include "platform/process.h"

// Standard output's descriptor, 1 on every system.
constexpr int kStandardOutput = 1;

int main(int argc, char** argv) {
    tarvex::platform::EnsureExtendedPrecision();
    tarvex::platform::UseBinaryStandardStreams();
    // Plain file buffers: faster, and a read returns what a pipe has so far,
    // so results stream out as rows come in.
    std::ios::sync_with_stdio(false);

    const tarvex::table::LocaleSeparator locale = tarvex::table::ReadLocaleDecimalSeparator();
    const std::vector<std::string> arguments = tarvex::platform::Utf8Arguments(argc, argv);
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    tarvex::cli::FileDescriptorOutput standardOutputBuffer(kStandardOutput);
    std::ostream standardOutput(&standardOutputBuffer);
    try {
        return tarvex::cli::RunCli(args, locale, std::cin, standardOutput, std::cerr,
                                   tarvex::cli::ReportFactory(), tarvex::cli::NoteFactory());
    } catch (const std::exception& error) {
        std::cerr << tarvex::cli::kProgramName << ": " << error.what() << '\n';
        return tarvex::cli::kExitFailure;
    }
}
