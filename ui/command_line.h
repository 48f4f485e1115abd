#pragma once

#include <optional>

namespace tarvex::ui {

// Answers `--version` and `--help` on standard output. It runs before any Qt
// object exists, so both work without a display. Gives the exit status when
// the program is to end here, nothing when the window is to start (a table
// file named there is found by TableFileArgument).
std::optional<int> AnswerCommandLine(int argc, char* argv[]);

}  // namespace tarvex::ui
