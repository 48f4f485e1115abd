#pragma once

#include <array>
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

// Room for any number text: a sign, 15 digits, a separator of up to four
// bytes and "0,000" or "E-4951" around them.
using NumberTextBuffer = std::array<char, 32>;

// The same text written into `buffer`, without allocating; the view points
// into `buffer` (or at a constant for the non-finite texts).
std::string_view FormatNumber(long double value, char32_t decimalSeparator,
                              NumberTextBuffer& buffer);

// The same text for a double: most doubles the engine shows (table cells)
// are the doubles nearest to a number of tenths, which double arithmetic
// confirms more quickly; any other value takes the extended overload.
std::string_view FormatNumber(double value, char32_t decimalSeparator, NumberTextBuffer& buffer);

// The text of tenths / 10 as FormatNumber writes it for the value nearest to
// it: the whole number, then the separator and the tenth unless it is 0.
// For |tenths| < 10^15.
std::string_view FormatTenths(long long tenths, char32_t decimalSeparator, NumberTextBuffer& buffer);

// FormatNumber(RoundToTenth(x), ...), written straight from the count of
// tenths where it can be. Throws as RoundToTenth.
std::string_view FormatRoundedToTenth(double x, char32_t decimalSeparator, NumberTextBuffer& buffer);

// Display rounding of P and of the stacking mass: ten times x exactly, nearest
// integer with halves to even, divided by ten. Throws CalcError
// "Invalid floating point operation" outside the signed 64-bit range.
long double RoundToTenth(double x);

}  // namespace tarvex
