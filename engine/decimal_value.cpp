#include "engine/decimal_value.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/big_unsigned.h"
#include "engine/calc_types.h"
#include "engine/extended_math.h"

// The value of a digit string is the extended number nearest to the exact
// decimal value (round to nearest, ties to even). It is computed here in big
// integers rather than by the C library's strtold: not every library rounds
// extended denormals correctly (MinGW's turns 1.5 * 2^-16445 into 2^-16382),
// and this way every platform gives the same bits.

namespace tarvex {

namespace {

constexpr int kExtendedMaxExponent = 16384;  // every finite value is below 2^16384
constexpr int kExtendedLowestUnit = -16445;  // weight of the last bit of the smallest denormal
constexpr std::int64_t kSignificandBits = 64;

// Every midpoint between two neighbouring extended values (denormals included)
// has fewer than 11,520 significant decimal digits, so digits after the first
// 11,600 only matter through whether any of them is non-zero: they are
// replaced by a single non-zero digit (a sticky digit) without changing the
// rounded result. This bounds the work for absurdly long texts.
constexpr std::size_t kMaxSignificantDigits = 11600;

long double Signed(long double magnitude, bool negative) {
    return negative ? -magnitude : magnitude;
}

// Rounds (x + sticky) * 2^binaryExponent to the extended format, where a set
// `sticky` means the exact value lies strictly above x * 2^binaryExponent by
// less than one unit of x. The caller guarantees at least two bits of x are
// dropped whenever sticky is set.
std::optional<long double> RoundToExtended(const BigUnsigned& x, std::int64_t binaryExponent,
                                           bool sticky, bool negative) {
    const auto length = static_cast<std::int64_t>(x.BitLength());
    std::int64_t unit = length + binaryExponent - kSignificandBits;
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

std::optional<long double> detail::ExactDecimalToExtended(std::string_view wholeDigits,
                                                          std::string_view fractionDigits,
                                                          std::int64_t exponent, bool negative) {
    std::string allDigits;
    allDigits.reserve(wholeDigits.size() + fractionDigits.size());
    allDigits.append(wholeDigits).append(fractionDigits);
    std::string_view digits = allDigits;
    const std::int64_t decimalExponent =
        exponent - static_cast<std::int64_t>(fractionDigits.size());

    // Leading zeros carry nothing; trailing zeros move into the exponent.
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return Signed(0.0L, negative);
    digits.remove_prefix(first);
    const std::size_t last = digits.find_last_not_of('0');
    std::int64_t scale = decimalExponent + static_cast<std::int64_t>(digits.size() - 1 - last);
    digits = digits.substr(0, last + 1);

    const auto count = static_cast<std::int64_t>(digits.size());
    // The value lies in [10^(count-1+scale), 10^(count+scale)).
    // 10^4933 is above the largest extended value; below 10^-4952 the value
    // is less than half the smallest denormal (about 3.6e-4951) and rounds to
    // zero. Deciding these here keeps the big integers small.
    if (count - 1 + scale >= 4933) return std::nullopt;
    if (count + scale <= -4952) return Signed(0.0L, negative);

    BigUnsigned integer;
    if (digits.size() > kMaxSignificantDigits) {
        std::string kept(digits.substr(0, kMaxSignificantDigits));
        kept += '1';  // sticky digit: the dropped tail is non-zero (trailing zeros were cut)
        scale += static_cast<std::int64_t>(digits.size() - kMaxSignificantDigits) - 1;
        integer = BigUnsigned::FromDecimal(kept);
    } else {
        integer = BigUnsigned::FromDecimal(digits);
    }

    if (scale >= 0) {
        integer.MultiplyByPowerOfTen(static_cast<std::uint64_t>(scale));
        return RoundToExtended(integer, 0, false, negative);
    }

    // Quotient integer / 10^-scale with at least 66 significant bits, by
    // shift and subtract, and a sticky bit for the remainder.
    BigUnsigned divisor(1);
    divisor.MultiplyByPowerOfTen(static_cast<std::uint64_t>(-scale));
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

double ExtendedToDouble(long double value) {
    if (std::isnan(value)) throw CalcError(kInvalidOperationMessage);
    if (std::fabs(value) >= kDoubleOverflowThreshold) throw CalcError(kOverflowMessage);
    return static_cast<double>(value);
}

}  // namespace tarvex
