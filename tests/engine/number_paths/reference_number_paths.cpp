// The reference the number-path check compares the engine with, written
// independently of the engine's own paths: digits to a value through the C
// library's strtold (the engine's former path; correctly rounded in glibc),
// number entry's text rules spelled out once more, and number text from the
// exact decimal expansion in big integers.
#include "tests/engine/number_paths/reference_number_paths.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/big_unsigned.h"
#include "engine/calc_types.h"
#include "engine/decimal_value.h"
#include "engine/utf8.h"

namespace tarvex::reference {

std::optional<long double> DecimalDigitsToExtended(std::string_view digits,
                                                   long long decimalExponent, bool negative) {
    const std::string text = (digits.empty() ? std::string("0") : std::string(digits)) + "e" +
                             std::to_string(decimalExponent);
    const long double magnitude = std::strtold(text.c_str(), nullptr);
    if (std::isinf(magnitude)) return std::nullopt;  // past the largest extended value
    return negative ? -magnitude : magnitude;
}

// ---- ParseNumber
namespace {

bool IsDigitP(char c) { return c >= '0' && c <= '9'; }

// The largest exponent read so far that still takes another digit: digits are
// read while the exponent is below 500, so three-digit exponents always read
// and a longer one stops (and makes the text invalid) once it reaches 500.
constexpr long long kExponentDigitLimit = 500;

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
    while (pos < size && IsDigitP(text[pos])) digits += text[pos++];
    long long fractionDigits = 0;
    if (text.substr(pos, separator.size()) == separator) {
        pos += separator.size();
        while (pos < size && IsDigitP(text[pos])) {
            digits += text[pos++];
            ++fractionDigits;
        }
    }
    // An empty text or a sign alone is not a number; the separator alone is 0.
    if (pos == mantissaStart) ThrowNotANumber(text);

    long long exponent = 0;
    if (pos < size && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool exponentNegative = false;
        if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
            exponentNegative = text[pos] == '-';
            ++pos;
        }
        while (pos < size && IsDigitP(text[pos]) && exponent < kExponentDigitLimit) {
            exponent = exponent * 10 + (text[pos++] - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }

    while (pos < size && text[pos] == ' ') ++pos;
    if (pos != size) ThrowNotANumber(text);

    const auto value = DecimalDigitsToExtended(digits, exponent - fractionDigits, negative);
    if (!value) ThrowNotANumber(text);        // beyond the extended range
    return tarvex::ExtendedToDouble(*value);  // "Floating point overflow" beyond the double range
}

// ---- FormatNumber
namespace {

constexpr std::size_t kSignificantDigits = 15;

struct ExactDecimal {
    std::string digits;  // no leading zeros
    long exponent = 0;   // magnitude = 0.digits * 10^exponent
};

// Exact decimal expansion of a finite, non-zero magnitude.
ExactDecimal ExpandExactly(long double magnitude) {
    int binaryExponent = 0;
    const long double fraction = std::frexp(magnitude, &binaryExponent);  // [0.5, 1)
    auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    long exponent2 = binaryExponent - 64;  // magnitude = significand * 2^exponent2
    while ((significand & 1u) == 0) {
        significand >>= 1;
        ++exponent2;
    }
    BigUnsigned integer(significand);
    ExactDecimal result;
    if (exponent2 >= 0) {
        integer.ShiftLeft(static_cast<std::uint64_t>(exponent2));
        result.digits = integer.ToDecimal();
        result.exponent = static_cast<long>(result.digits.size());
    } else {
        // significand / 2^k = significand * 5^k / 10^k
        integer.MultiplyByPowerOfFive(static_cast<std::uint64_t>(-exponent2));
        result.digits = integer.ToDecimal();
        result.exponent = static_cast<long>(result.digits.size()) + exponent2;
    }
    return result;
}

}  // namespace

std::string FormatNumber(long double value, char32_t decimalSeparator) {
    if (std::isnan(value)) return "NAN";  // never produced by the engine's own results
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // either sign

    ExactDecimal exact = ExpandExactly(std::fabs(value));

    // 15 significant digits; a 16th digit of 5 or more rounds up (the digits
    // after it do not count).
    std::string digits = exact.digits.substr(0, kSignificantDigits + 1);
    digits.resize(kSignificantDigits + 1, '0');
    const bool roundUp = digits[kSignificantDigits] >= '5';
    digits.resize(kSignificantDigits);
    long exponent = exact.exponent;
    if (roundUp) {
        std::size_t i = kSignificantDigits;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');  // 999... became 1000...
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[i - 1];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);

    const std::string separator = EncodeUtf8(decimalSeparator);
    const auto count = static_cast<long>(digits.size());
    std::string text = value < 0 ? "-" : "";
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += '0';
            text += separator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += digits;
        } else if (count <= exponent) {
            text += digits;
            text.append(static_cast<std::size_t>(exponent - count), '0');
        } else {
            text.append(digits, 0, static_cast<std::size_t>(exponent));
            text += separator;
            text.append(digits, static_cast<std::size_t>(exponent));
        }
    } else {
        text += digits[0];
        if (count > 1) {
            text += separator;
            text.append(digits, 1);
        }
        text += 'E';
        const long power = exponent - 1;
        if (power < 0) text += '-';
        long magnitude = power < 0 ? -power : power;
        std::string powerDigits;
        do {
            powerDigits.insert(powerDigits.begin(), static_cast<char>('0' + magnitude % 10));
            magnitude /= 10;
        } while (magnitude != 0);
        text += powerDigits;
    }
    return text;
}

}  // namespace tarvex::reference
