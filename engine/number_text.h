#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

// The engine computes in the x87 80-bit extended format.
static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "long double must be the 80-bit extended format with a 64-bit significand");

// Texts are UTF-8; the decimal separator is one Unicode character, passed in
// by the caller (a comma under a Russian locale).

// Number entry as the window reads its edits. Throws CalcError with
// "'<text>' is not a valid floating point value" or "Floating point overflow".
double ParseNumber(std::string_view text, char32_t decimalSeparator);

// The same without an exception, for callers that meet bad texts often (a
// table of many rows): nullopt with the message CalcError would carry written
// into `error` (its buffer reused).
std::optional<double> TryParseNumber(std::string_view text, char32_t decimalSeparator,
                                     std::string& error);

// Number text: 15 significant digits, no trailing zeros, fixed or "E" form.
std::string FormatNumber(long double value, char32_t decimalSeparator);

// Display rounding of P and of the stacking mass: ten times x exactly, nearest
// integer with halves to even, divided by ten. Throws CalcError
// "Invalid floating point operation" outside the signed 64-bit range.
long double RoundToTenth(double x);

}  // namespace tarvex
