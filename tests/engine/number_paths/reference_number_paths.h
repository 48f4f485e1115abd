#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex::reference {

// digits * 10^decimalExponent rounded to the nearest extended value by the C
// library; nullopt beyond the extended range.
std::optional<long double> DecimalDigitsToExtended(std::string_view digits,
                                                   long long decimalExponent, bool negative);
// Number entry and number text by their rules, without the engine's paths.
double ParseNumber(std::string_view text, char32_t decimalSeparator);
std::string FormatNumber(long double value, char32_t decimalSeparator);

// Whole rounding, halves to even, by its definition through std::trunc and
// std::fmod (which switch the x87 control word, as the engine's path does not).
inline long double RoundHalfEven(long double value) {
    const long double whole = std::trunc(value);
    const long double fraction = std::fabs(value - whole);
    const long double away = value < 0 ? whole - 1.0L : whole + 1.0L;
    if (fraction > 0.5L) return away;
    if (fraction < 0.5L) return whole;
    return std::fmod(whole, 2.0L) == 0 ? whole : away;
}

}  // namespace tarvex::reference
