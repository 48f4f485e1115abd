#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/extended_math.h"

namespace tarvex {

namespace detail {

// The digits-to-value rule below without its fast path, in big integers: the
// plain path, which tests and fuzzers also check the fast path against.
std::optional<long double> ExactDecimalToExtended(std::string_view wholeDigits,
                                                  std::string_view fractionDigits,
                                                  std::int64_t exponent, bool negative);

}  // namespace detail

// The digits-to-value rule shared by number entry and clipboard import: the
// number wholeDigits.fractionDigits (ASCII '0'..'9' only; either part may be
// empty, both empty is 0) times ten to the power `exponent`, rounded once to
// the nearest extended value, ties to even, whatever the number of digits.
// Returns nullopt when the value lies beyond the extended range; values below
// half the smallest extended denormal give a zero of the requested sign.
inline std::optional<long double> DecimalDigitsToExtended(std::string_view wholeDigits,
                                                          std::string_view fractionDigits,
                                                          std::int64_t exponent, bool negative) {
    // Fast path, for almost every number typed: up to 19 digits are an exact
    // integer (10^19 < 2^64) and the power of ten is exact, so one extended
    // operation rounds once, to the exact path's value, without big integers.
    // Inline, because number entry takes it for every text of a table.
    constexpr std::size_t kMaxExactDigits = 19;
    const std::int64_t scale = exponent - static_cast<std::int64_t>(fractionDigits.size());
    if (wholeDigits.size() + fractionDigits.size() > kMaxExactDigits ||
        scale < -kMaxExactPowerOfTen || scale > kMaxExactPowerOfTen) {
        return detail::ExactDecimalToExtended(wholeDigits, fractionDigits, exponent, negative);
    }
    std::uint64_t integer = 0;
    for (const char digit : wholeDigits)
        integer = integer * 10u + static_cast<std::uint64_t>(digit - '0');
    for (const char digit : fractionDigits)
        integer = integer * 10u + static_cast<std::uint64_t>(digit - '0');
    const long double magnitude = ScaleByPowerOfTen(integer, static_cast<int>(scale));
    return negative ? -magnitude : magnitude;
}

// From 2^1024 - 2^970 (halfway between the largest double and 2^1024) on,
// round-to-nearest gives infinity: an extended magnitude from here on has no
// finite nearest double.
inline constexpr long double kDoubleOverflowThreshold = 0x1.fffffffffffff8p+1023L;

// Rounds an extended value to the nearest double. Throws CalcError
// "Floating point overflow" when it has no finite nearest double.
double ExtendedToDouble(long double value);

}  // namespace tarvex
