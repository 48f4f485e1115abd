// The number-entry and number-text paths as they were before they went
// through the C library: the big-integer conversion both ways. Kept only so
// check_number_paths can compare the engine's paths against them.
#include "bench/number_reference/old_number_paths.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "bench/number_reference/big_unsigned.h"
#include "engine/calc_types.h"
#include "engine/decimal_value.h"
#include "engine/utf8.h"

namespace tarvex::reference {

namespace {

constexpr int kExtendedMaxExponent = 16384;   // every finite value is below 2^16384
constexpr int kExtendedLowestUnit = -16445;   // weight of the last bit of the smallest denormal
constexpr std::uint64_t kSignificandBits = 64;

// Every midpoint between two neighbouring extended values (denormals included)
// has fewer than 11,520 significant decimal digits, so digits after the first
// 11,600 only matter through whether any of them is non-zero: they are
// replaced by a single non-zero digit (a sticky digit) without changing the
// rounded result. This bounds the work for absurdly long texts.
constexpr std::size_t kMaxSignificantDigits = 11600;

// 10^k is exact in the extended format for k <= 27 (5^27 < 2^64).
constexpr int kMaxExactPowerOfTen = 27;

constexpr std::array<long double, kMaxExactPowerOfTen + 1> MakePowersOfTen() {
    std::array<long double, kMaxExactPowerOfTen + 1> powers{};
    long double value = 1.0L;
    for (auto& power : powers) {
        power = value;
        value *= 10.0L;
    }
    return powers;
}
constexpr auto kPowersOfTen = MakePowersOfTen();

long double Signed(long double magnitude, bool negative) { return negative ? -magnitude : magnitude; }

// Rounds (x + sticky) * 2^binaryExponent to the extended format, where a set
// `sticky` means the exact value lies strictly above x * 2^binaryExponent by
// less than one unit of x. The caller guarantees at least two bits of x are
// dropped whenever sticky is set.
std::optional<long double> RoundToExtended(const BigUnsigned& x, std::int64_t binaryExponent,
                                           bool sticky, bool negative) {
    const auto length = static_cast<std::int64_t>(x.BitLength());
    std::int64_t unit = length + binaryExponent - static_cast<std::int64_t>(kSignificandBits);
    if (unit < kExtendedLowestUnit) unit = kExtendedLowestUnit;  // gradual underflow
    const std::int64_t dropped = unit - binaryExponent;

    std::uint64_t significand = 0;
    if (dropped <= 0) {
        significand = x.BitsFrom(0) << static_cast<unsigned>(-dropped);
        unit = binaryExponent + dropped;
    } else {
        const auto drop = static_cast<std::uint64_t>(dropped);
        significand = x.BitsFrom(drop);
        const bool roundBit = x.Bit(drop - 1);
        const bool restBits = sticky || x.AnyBitBelow(drop - 1);
        // Round to nearest, ties to even.
        if (roundBit && (restBits || (significand & 1u) != 0)) {
            ++significand;
            if (significand == 0) {  // carried out of 64 bits: 2^64
                significand = std::uint64_t{1} << 63;
                ++unit;
            }
        }
    }
    if (significand == 0) return Signed(0.0L, negative);

    std::int64_t top = 0;
    for (std::uint64_t s = significand; s != 0; s >>= 1) ++top;
    if (unit + top > kExtendedMaxExponent) return std::nullopt;
    // Exact: the significand fits 64 bits and the exponent is in range.
    return Signed(std::ldexp(static_cast<long double>(significand), static_cast<int>(unit)),
                  negative);
}

}  // namespace

std::optional<long double> DecimalDigitsToExtended(std::string_view digits, long decimalExponent,
                                                   bool negative) {
    // Leading zeros carry nothing; trailing zeros move into the exponent.
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return Signed(0.0L, negative);
    digits.remove_prefix(first);
    const std::size_t last = digits.find_last_not_of('0');
    std::int64_t exponent = decimalExponent;
    exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
    digits = digits.substr(0, last + 1);

    const auto count = static_cast<std::int64_t>(digits.size());
    // The value lies in [10^(count-1+exponent), 10^(count+exponent)).
    // 10^4933 is above the largest extended value; below 10^-4952 the value
    // is less than half the smallest denormal (about 3.6e-4951) and rounds to zero.
    if (count - 1 + exponent >= 4933) return std::nullopt;
    if (count + exponent <= -4952) return Signed(0.0L, negative);

    if (count <= 19 && exponent >= -kMaxExactPowerOfTen && exponent <= kMaxExactPowerOfTen) {
        // Exact integer and exact power of ten: one extended rounding.
        std::uint64_t integer = 0;
        for (const char digit : digits) integer = integer * 10u + static_cast<std::uint64_t>(digit - '0');
        const auto value = static_cast<long double>(integer);
        const long double magnitude =
            exponent >= 0 ? value * kPowersOfTen[static_cast<std::size_t>(exponent)]
                          : value / kPowersOfTen[static_cast<std::size_t>(-exponent)];
        return Signed(magnitude, negative);
    }

    BigUnsigned integer;
    if (digits.size() > kMaxSignificantDigits) {
        std::string kept(digits.substr(0, kMaxSignificantDigits));
        kept += '1';  // sticky digit: the dropped tail is non-zero (trailing zeros were cut)
        exponent += static_cast<std::int64_t>(digits.size() - kMaxSignificantDigits) - 1;
        integer = BigUnsigned::FromDecimal(kept);
    } else {
        integer = BigUnsigned::FromDecimal(digits);
    }

    if (exponent >= 0) {
        integer.MultiplyByPowerOfTen(static_cast<std::uint64_t>(exponent));
        return RoundToExtended(integer, 0, false, negative);
    }

    // Quotient integer / 10^-exponent with at least 66 significant bits, by
    // shift and subtract, and a sticky bit for the remainder.
    BigUnsigned divisor(1);
    divisor.MultiplyByPowerOfTen(static_cast<std::uint64_t>(-exponent));
    const std::int64_t shift = static_cast<std::int64_t>(divisor.BitLength()) -
                               static_cast<std::int64_t>(integer.BitLength()) + 66;
    if (shift >= 0) {
        integer.ShiftLeft(static_cast<std::uint64_t>(shift));
    } else {
        divisor.ShiftLeft(static_cast<std::uint64_t>(-shift));
    }
    // integer / divisor now lies in (2^65, 2^67): 67 quotient bits at most.
    constexpr unsigned kQuotientBits = 67;
    divisor.ShiftLeft(kQuotientBits - 1);
    BigUnsigned quotient;
    for (unsigned i = 0; i < kQuotientBits; ++i) {
        quotient.ShiftLeft(1);
        if (Compare(integer, divisor) >= 0) {
            integer.Subtract(divisor);
            quotient.AddSmall(1);
        }
        divisor.ShiftRightOne();
    }
    return RoundToExtended(quotient, -shift, !integer.IsZero(), negative);
}

// ---- ParseNumber
namespace {

bool IsDigitP(char c) { return c >= '0' && c <= '9'; }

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
    while (pos < size && IsDigitP(text[pos])) digits += text[pos++];
    long fractionDigits = 0;
    if (text.substr(pos, separator.size()) == separator) {
        pos += separator.size();
        while (pos < size && IsDigitP(text[pos])) {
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
        while (pos < size && IsDigitP(text[pos]) && exponent < kExponentDigitLimit) {
            exponent = exponent * 10 + (text[pos++] - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }

    while (pos < size && text[pos] == ' ') ++pos;
    if (pos != size) ThrowNotANumber(text);

    const auto value = DecimalDigitsToExtended(digits, exponent - fractionDigits, negative);
    if (!value) ThrowNotANumber(text);  // beyond the extended range
    return tarvex::ExtendedToDouble(*value);    // "Floating point overflow" beyond the double range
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
