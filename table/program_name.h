#pragma once

#include <string_view>

namespace tarvex::table {

// The command-line program's name: its messages begin with it, the notices
// the table layer writes on its standard error included.
inline constexpr std::string_view kProgramName = "tarvex-calc";

}  // namespace tarvex::table
