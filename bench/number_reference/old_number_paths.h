#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvex::reference {

// The former big-integer paths, byte for byte what the engine used to do.
std::optional<long double> DecimalDigitsToExtended(std::string_view digits, long decimalExponent,
                                                   bool negative);
double ParseNumber(std::string_view text, char32_t decimalSeparator);
std::string FormatNumber(long double value, char32_t decimalSeparator);

}  // namespace tarvex::reference
