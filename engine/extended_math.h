#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tarvex {

// From 2^63 on, every extended value is a whole number (64-bit significand).
inline constexpr long double kWholeFromMagnitude = 0x1p63L;

// Nearest integer with an exact half going to the even integer. Adding 2^63
// leaves no bits for a fraction, so the addition itself rounds to the nearest
// integer, halves to even, and subtracting 2^63 again is exact. This avoids
// std::trunc and integer conversions, which switch the x87 control word
// twice a call and so cost more than the rest of a table lookup. A zero keeps
// the argument's sign; a value that is not finite comes back as it is.
inline long double RoundHalfEven(long double value) {
    if (!(std::fabs(value) < kWholeFromMagnitude)) return value;
    const long double rounded = value < 0 ? (value - kWholeFromMagnitude) + kWholeFromMagnitude
                                          : (value + kWholeFromMagnitude) - kWholeFromMagnitude;
    return std::copysign(rounded, value);
}

// The integer part, toward zero, in the same way.
inline long double Truncate(long double value) {
    const long double nearest = RoundHalfEven(value);
    if (!(std::fabs(nearest) > std::fabs(value))) return nearest;
    return std::copysign(nearest < 0 ? nearest + 1.0L : nearest - 1.0L, value);
}

// A whole number within the int range, as an int. Converted through double
// (exact for it), whose conversion needs no switch of the control word.
inline int WholeToInt(long double whole) { return static_cast<int>(static_cast<double>(whole)); }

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

// integer * 10^exponent for |exponent| <= kMaxExactPowerOfTen: both exact,
// so the one multiplication or division rounds once, to the nearest value.
inline long double ScaleByPowerOfTen(std::uint64_t integer, int exponent) {
    const auto whole = static_cast<long double>(integer);
    return exponent >= 0 ? whole * kPowersOfTen[static_cast<std::size_t>(exponent)]
                         : whole / kPowersOfTen[static_cast<std::size_t>(-exponent)];
}

}  // namespace tarvex
