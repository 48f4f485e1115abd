#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/extended_math.h"
#include "engine/number_text.h"
#include "engine/number_text_detail.h"
#include "engine/utf8.h"

// The rule rounds the exact value half-up at 15 significant digits. The plain
// path writes out the value's exact decimal expansion with std::to_chars
// (locale-free) and rounds that; one shortcut spares it for the values the
// engine shows.

namespace tarvex {

namespace {

constexpr int kSignificantDigits = 15;

struct Digits {
    char digits[kSignificantDigits];
    int count = 0;              // significant digits kept, trailing zeros dropped
    std::int32_t exponent = 0;  // magnitude = 0.digits * 10^exponent
};

// The exact expansion rounded half-up at the 16th digit, trailing zeros dropped.
Digits SignificantDigits(long double magnitude) {
    int binaryExponent = 0;
    const long double fraction = std::frexp(magnitude, &binaryExponent);  // [0.5, 1)
    auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    std::int32_t exponent2 = binaryExponent - 64;  // magnitude = significand * 2^exponent2
    while ((significand & 1u) == 0) {
        significand >>= 1;
        ++exponent2;
    }
    // An odd significand times 2^k has at most 20 + 0.302k digits, and times
    // 2^-k it is significand * 5^k / 10^k: at most 20 + 0.7k digits. With
    // every digit written, to_chars does not round, and the 16th digit alone
    // decides the half-up rounding.
    const std::int32_t precision =
        exponent2 >= 0 ? 22 + exponent2 * 302 / 1000 : 22 + (-exponent2) * 7 / 10;
    std::string text(static_cast<std::size_t>(precision) + 16, '\0');  // "d.<digits>e-dddd"
    const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                   std::chars_format::scientific, precision)
                         .ptr;
    const char* const e = text.data() + 2 + precision;
    std::int32_t scientificExponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, scientificExponent);
    text[1] = text[0];  // drop the point: the digits from text[1]
    const char* const digits = text.data() + 1;

    Digits out;
    out.exponent = scientificExponent + 1;
    std::memcpy(out.digits, digits, kSignificantDigits);
    if (digits[kSignificantDigits] >= '5') {
        int i = kSignificantDigits;
        while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
        if (i == 0) {
            out.digits[0] = '1';  // 999... became 1000...
            ++out.exponent;
        } else {
            ++out.digits[i - 1];
        }
    }
    out.count = kSignificantDigits;
    while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
    return out;
}

// Shortcut, because every result the engine shows is a whole number of tenths
// (P and the stacking mass through RoundToTenth, every table cell) and the
// command-line front writes five of them a row: when `value` is the extended
// or double value nearest to S = tenths / 10 with at most 15 digits, its text
// is S itself. Such a value lies within 2^-53 of S relatively, while the
// nearest 15-digit midpoint is at least 5 * 10^-16 away, so rounding gives the
// digits of S, which always take the fixed form.
bool IsNearestToTenths(long double value, std::int64_t& tenths) {
    if (!(std::fabs(value) < 1e14L)) return false;
    const auto asDouble = static_cast<double>(value);
    if (static_cast<long double>(asDouble) == value) {
        // A double (a table cell, a stored result) is nearest to tenths / 10
        // in extended only if it is so among doubles: the double check alone.
        // Adding 2^52 rounds ten times it to a whole number, halves to even.
        const double scaled = asDouble * 10.0;
        const double whole = scaled < 0 ? (scaled - 0x1p52) + 0x1p52 : (scaled + 0x1p52) - 0x1p52;
        tenths = static_cast<std::int64_t>(whole);
        return static_cast<double>(tenths) / 10.0 == asDouble;
    }
    // Below 10^15 in magnitude, so the whole number is exact as a double.
    tenths = static_cast<std::int64_t>(static_cast<double>(RoundHalfEven(value * 10.0L)));
    return static_cast<long double>(tenths) / 10.0L == value;
}

std::string TenthsText(std::int64_t tenths, char32_t decimalSeparator) {
    char text[24];  // a sign, 14 digits, a separator of up to 4 bytes, a digit
    char* const end = text + sizeof text;
    char* out = text;
    if (tenths < 0) *out++ = '-';
    const auto magnitude = static_cast<std::uint64_t>(tenths < 0 ? -tenths : tenths);
    out = std::to_chars(out, end, magnitude / 10).ptr;
    if (magnitude % 10 != 0) {
        out += EncodeUtf8(decimalSeparator, out);
        out = std::to_chars(out, end, magnitude % 10).ptr;
    }
    return std::string(text, out);
}

}  // namespace

std::string detail::FormatNumberPlainly(long double value, char32_t decimalSeparator) {
    if (std::isnan(value)) return "NAN";  // never produced by the engine's own results
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // either sign

    const std::string separator = EncodeUtf8(decimalSeparator);
    const Digits d = SignificantDigits(std::fabs(value));
    const std::string_view digits(d.digits, static_cast<std::size_t>(d.count));
    const auto count = static_cast<std::int32_t>(d.count);
    const std::int32_t exponent = d.exponent;

    std::string text = value < 0 ? "-" : "";
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text.append("0").append(separator).append(static_cast<std::size_t>(-exponent), '0');
            text.append(digits);
        } else if (count <= exponent) {
            text.append(digits).append(static_cast<std::size_t>(exponent - count), '0');
        } else {
            text.append(digits.substr(0, static_cast<std::size_t>(exponent))).append(separator);
            text.append(digits.substr(static_cast<std::size_t>(exponent)));
        }
    } else {
        text += digits[0];
        if (count > 1) text.append(separator).append(digits.substr(1));
        text += 'E';
        char power[8];
        text.append(power, std::to_chars(power, power + sizeof power, exponent - 1).ptr);
    }
    return text;
}

std::string FormatNumber(long double value, char32_t decimalSeparator) {
    if (std::int64_t tenths = 0; IsNearestToTenths(value, tenths)) {
        return TenthsText(tenths, decimalSeparator);
    }
    return detail::FormatNumberPlainly(value, decimalSeparator);
}

}  // namespace tarvex
