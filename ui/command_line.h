#pragma once

#include <optional>

namespace tarvex::ui {

// Answers `--version` and `--help` on standard output. It runs before any Qt
// object exists, so both work without a display. Gives the exit status when
// the program is to end here, nothing when the window is to start; every
// other argument is ignored, as the window program takes none.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);

}  // namespace tarvex::ui
