#pragma once

#include <array>
#include <cmath>

namespace tarvex {

// Nearest integer with an exact half going to the even integer, computed
// explicitly so that no global rounding mode is involved. The argument must be
// finite; the result is an integer-valued extended number.
inline long double RoundHalfEven(long double value) {
    const long double whole = std::trunc(value);
    const long double fraction = std::fabs(value - whole);  // exact
    const long double away = value < 0 ? whole - 1.0L : whole + 1.0L;
    if (fraction > 0.5L) return away;
    if (fraction < 0.5L) return whole;
    return std::fmod(whole, 2.0L) == 0 ? whole : away;
}

// 10^k is exact in the extended format for k <= 27 (5^27 < 2^64), so a
// whole number of up to 19 digits times or over one of these rounds once.
inline constexpr int kMaxExactPowerOfTen = 27;

inline constexpr std::array<long double, kMaxExactPowerOfTen + 1> kPowersOfTen = [] {
    std::array<long double, kMaxExactPowerOfTen + 1> powers{};
    long double value = 1.0L;
    for (auto& power : powers) {
        power = value;
        value *= 10.0L;
    }
    return powers;
}();

}  // namespace tarvex
