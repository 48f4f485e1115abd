#include <cmath>
#include <cstdint>
#include <string>

#include "engine/big_unsigned.h"
#include "engine/number_text.h"
#include "engine/utf8.h"

// The number text is built from the exact decimal expansion of the extended
// value (a dyadic rational), so the 15-digit rounding below sees the true
// 16th digit and never a rounded-off approximation of it.

namespace tarvex {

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

}  // namespace tarvex
