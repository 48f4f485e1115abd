#pragma once

#include <optional>
#include <string_view>

namespace tarvex {

// The digits-to-value rule shared by number entry and clipboard import: the
// whole digit string (integer and fraction digits, ASCII '0'..'9' only) read
// as one integer, times ten to the power decimalExponent, evaluated in the
// extended format. Returns nullopt when the value lies beyond the extended
// range. An empty digit string is 0.
// The result is the extended number nearest to the exact decimal value (ties
// to even), whatever the number of digits; values below half the smallest
// extended denormal give a zero of the requested sign. Allocates only for
// digit strings of some hundreds of digits.
std::optional<long double> DecimalDigitsToExtended(std::string_view digits, long decimalExponent,
                                                   bool negative);

// From 2^1024 - 2^970 (halfway between the largest double and 2^1024) on,
// round-to-nearest gives infinity: an extended magnitude from here on has no
// finite nearest double.
inline constexpr long double kDoubleOverflowThreshold = 0x1.fffffffffffff8p+1023L;

// Rounds an extended value to the nearest double. Throws CalcError
// "Floating point overflow" when it has no finite nearest double.
double ExtendedToDouble(long double value);

}  // namespace tarvex
