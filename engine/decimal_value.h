#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvex {

// The digits-to-value rule shared by number entry and clipboard import: the
// number wholeDigits.fractionDigits (ASCII '0'..'9' only; either part may be
// empty, both empty is 0) times ten to the power `exponent`, rounded once to
// the nearest extended value, ties to even, whatever the number of digits.
// Returns nullopt when the value lies beyond the extended range; values below
// half the smallest extended denormal give a zero of the requested sign.
std::optional<long double> DecimalDigitsToExtended(std::string_view wholeDigits,
                                                   std::string_view fractionDigits,
                                                   std::int64_t exponent, bool negative);

// From 2^1024 - 2^970 (halfway between the largest double and 2^1024) on,
// round-to-nearest gives infinity: an extended magnitude from here on has no
// finite nearest double.
inline constexpr long double kDoubleOverflowThreshold = 0x1.fffffffffffff8p+1023L;

// Rounds an extended value to the nearest double. Throws CalcError
// "Floating point overflow" when it has no finite nearest double.
double ExtendedToDouble(long double value);

namespace detail {

// The same rule without the exact-integer fast path, in big integers: the
// plain path that tests and fuzzers check the fast path against. `digits`
// read as one integer times 10^decimalExponent.
std::optional<long double> ExactDecimalToExtended(std::string_view digits,
                                                  std::int64_t decimalExponent, bool negative);

}  // namespace detail

}  // namespace tarvex
