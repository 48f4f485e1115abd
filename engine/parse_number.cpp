#include <string>

#include "engine/calc_types.h"
#include "engine/decimal_value.h"
#include "engine/number_text.h"
#include "engine/utf8.h"

// Number entry as the window reads its edits. The digits are collected here
// and valued by DecimalDigitsToExtended; no C library conversion is used, so
// the process locale plays no part.

namespace tarvex {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The largest exponent read so far that still takes another digit: digits are
// read while the exponent is below 500, so three-digit exponents always read
// and a longer one stops (and makes the text invalid) once it reaches 500.
constexpr long kExponentDigitLimit = 500;

[[noreturn]] void ThrowNotANumber(std::string_view text) {
    throw CalcError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

double ParseNumber(std::string_view text, char32_t decimalSeparator) {
    const std::string separator = EncodeUtf8(decimalSeparator);
    const std::size_t size = text.size();
    std::size_t pos = 0;

    while (pos < size && text[pos] == ' ') ++pos;  // U+0020 only

    bool negative = false;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    const std::size_t mantissaStart = pos;
    std::string digits;
    while (pos < size && IsDigit(text[pos])) digits += text[pos++];
    long fractionDigits = 0;
    if (text.substr(pos, separator.size()) == separator) {
        pos += separator.size();
        while (pos < size && IsDigit(text[pos])) {
            digits += text[pos++];
            ++fractionDigits;
        }
    }
    // An empty text or a sign alone is not a number; the separator alone is 0.
    if (pos == mantissaStart) ThrowNotANumber(text);

    long exponent = 0;
    if (pos < size && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool exponentNegative = false;
        if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
            exponentNegative = text[pos] == '-';
            ++pos;
        }
        while (pos < size && IsDigit(text[pos]) && exponent < kExponentDigitLimit) {
            exponent = exponent * 10 + (text[pos++] - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }

    while (pos < size && text[pos] == ' ') ++pos;
    if (pos != size) ThrowNotANumber(text);

    const auto value = DecimalDigitsToExtended(digits, exponent - fractionDigits, negative);
    if (!value) ThrowNotANumber(text);  // beyond the extended range
    return ExtendedToDouble(*value);    // "Floating point overflow" beyond the double range
}

}  // namespace tarvex
