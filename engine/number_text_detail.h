#pragma once

#include <string>

// The engine's number text without its shortcut, for the tests and fuzzers
// that check the shortcut against it. Not for the engine's callers.

namespace tarvex::detail {

std::string FormatNumberPlainly(long double value, char32_t decimalSeparator);

}  // namespace tarvex::detail
