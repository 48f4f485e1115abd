#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvex::reference {

// digits * 10^decimalExponent rounded to the nearest extended value by the C
// library; nullopt beyond the extended range.
std::optional<long double> DecimalDigitsToExtended(std::string_view digits, long long decimalExponent,
                                                   bool negative);
// Number entry and number text by their rules, without the engine's paths.
double ParseNumber(std::string_view text, char32_t decimalSeparator);
std::string FormatNumber(long double value, char32_t decimalSeparator);

}  // namespace tarvex::reference
