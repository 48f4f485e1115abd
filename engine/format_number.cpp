#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/extended_math.h"
#include "engine/number_text.h"
#include "engine/utf8.h"

// The rule rounds the exact value half-up at 15 significant digits. Three
// ways to the digits, the cheapest that can decide taken first:
// - Most results are the extended (or double) value nearest to a decimal S
//   of at most 15 digits: 617.4 computed as 6174 / 10. Such a value lies
//   within 2^-53 of S relatively, while the nearest 15-digit midpoint is at
//   least 5 * 10^-16 away, so the rounded digits are those of S. That S is
//   found with one multiplication and proven with one correctly rounded
//   division.
// - Otherwise twenty correctly rounded digits from std::to_chars decide the
//   half-up rounding of the exact value, unless they themselves are a
//   15-digit midpoint (the 16th to 20th digits read 50000): every midpoint
//   has 16 digits, so rounding to 20 digits cannot carry the value across one
//   without landing on it. (to_chars itself rounds half-even.)
// - Only then are the exact digits written out and looked at.

namespace tarvex {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kCheckDigits = 20;

struct Digits {
    char digits[kSignificantDigits];
    int count = 0;      // significant digits kept, trailing zeros dropped
    long exponent = 0;  // magnitude = 0.digits * 10^exponent
};

// Reads "d.ddd...e±x" as written by to_chars in scientific form.
long ScientificExponent(const char* e, const char* end) {
    long value = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, value);
    return value;
}

// Rounds the digits half-up at the 16th digit and drops trailing zeros.
// `digits` has at least 16 digits (the point already removed).
void RoundHalfUp(const char* digits, long exponent, Digits& out) {
    std::memcpy(out.digits, digits, kSignificantDigits);
    if (digits[kSignificantDigits] >= '5') {
        int i = kSignificantDigits;
        while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
        if (i == 0) {
            out.digits[0] = '1';  // 999... became 1000...
            ++exponent;
        } else {
            ++out.digits[i - 1];
        }
    }
    int count = kSignificantDigits;
    while (count > 1 && out.digits[count - 1] == '0') --count;
    out.count = count;
    out.exponent = exponent;
}

// The exact decimal expansion, for the rare values the fast path cannot decide.
void RoundExactly(long double magnitude, Digits& out) {
    int binaryExponent = 0;
    const long double fraction = std::frexp(magnitude, &binaryExponent);  // [0.5, 1)
    auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    long exponent2 = binaryExponent - 64;  // magnitude = significand * 2^exponent2
    while ((significand & 1u) == 0) {
        significand >>= 1;
        ++exponent2;
    }
    // An odd significand times 2^k has no trailing decimal zero, and times
    // 2^-k it is significand * 5^k / 10^k: at most 20 + 0.7k digits.
    const long precision = exponent2 >= 0 ? 4940 : 22 + (-exponent2) * 7 / 10;
    std::string text(static_cast<std::size_t>(precision) + 16, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                      std::chars_format::scientific, static_cast<int>(precision));
    const char* e = static_cast<const char*>(std::memchr(text.data(), 'e', static_cast<std::size_t>(result.ptr - text.data())));
    text[1] = text[0];  // drop the point: digits from text[1]
    RoundHalfUp(text.data() + 1, ScientificExponent(e, result.ptr) + 1, out);
}

constexpr int kMaxExactDoublePowerOfTen = 22;  // 5^22 < 2^53

bool IsDouble(long double value) {
    return static_cast<long double>(static_cast<double>(value)) == value;
}

// The digits of S when `magnitude` is the extended or double value nearest to
// a decimal S = n / 10^k of at most 15 significant digits; false otherwise.
bool NearestToShortDecimal(long double magnitude, Digits& out) {
    if (!(magnitude >= 1e-13L && magnitude < 1e15L)) return false;
    // k such that magnitude * 10^k lies in [10^14, 10^15): an estimate from
    // the binary exponent, corrected below.
    int k = 14 - static_cast<int>(std::floor(std::ilogb(magnitude) * 0.30102999566398120));
    long long n = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (k < 0 || k > kMaxExactPowerOfTen) return false;
        n = std::llrint(magnitude * kPowersOfTen[static_cast<std::size_t>(k)]);
        if (n >= 1'000'000'000'000'000) {
            --k;
        } else if (n < 100'000'000'000'000) {
            ++k;
        } else {
            break;
        }
    }
    if (n < 100'000'000'000'000 || n >= 1'000'000'000'000'000) return false;
    const long double scale = kPowersOfTen[static_cast<std::size_t>(k)];
    // n and 10^k are exact, and a division rounds once: this is S rounded.
    bool nearest = static_cast<long double>(n) / scale == magnitude;
    if (!nearest && k <= kMaxExactDoublePowerOfTen && IsDouble(magnitude)) {
        nearest = static_cast<double>(n) / static_cast<double>(scale) == static_cast<double>(magnitude);
    }
    if (!nearest) return false;
    char digits[kSignificantDigits + 1];
    std::to_chars(digits, digits + sizeof digits, n);  // exactly 15 digits
    digits[kSignificantDigits] = '0';
    RoundHalfUp(digits, kSignificantDigits - k, out);
    return true;
}

Digits SignificantDigits(long double magnitude) {
    Digits out;
    if (NearestToShortDecimal(magnitude, out)) return out;
    // "d.<19 digits>e±x"; the double conversion is the quicker where it is exact.
    char text[64];
    const auto result = IsDouble(magnitude)
                            ? std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                                            std::chars_format::scientific, kCheckDigits - 1)
                            : std::to_chars(text, text + sizeof text, magnitude,
                                            std::chars_format::scientific, kCheckDigits - 1);
    char* const e = text + 1 + kCheckDigits;
    text[1] = text[0];
    const char* const digits = text + 1;
    if (std::memcmp(digits + kSignificantDigits, "50000", kCheckDigits - kSignificantDigits) == 0) {
        RoundExactly(magnitude, out);
    } else {
        RoundHalfUp(digits, ScientificExponent(e, result.ptr) + 1, out);
    }
    return out;
}

char* AppendDecimal(char* out, unsigned long value) {
    return std::to_chars(out, out + 20, value).ptr;
}

// Every text the engine shows is a whole number of tenths (a value through
// RoundToTenth, a table cell), so that case is written straight from the
// count of tenths. When `value` is the extended or double value nearest to
// S = tenths / 10 with fewer than 16 digits, its 15-digit rounding is S (the
// argument of NearestToShortDecimal), and S always takes the fixed form.
bool IsNearestToTenths(long double value, long long& tenths) {
    if (!(std::fabs(value) < 1e14L)) return false;
    // Below 10^15 in magnitude, so the whole number is exact as a double.
    tenths = static_cast<long long>(static_cast<double>(RoundHalfEven(value * 10.0L)));
    if (static_cast<long double>(tenths) / 10.0L == value) return true;
    return IsDouble(value) &&
           static_cast<double>(tenths) / 10.0 == static_cast<double>(value);
}

}  // namespace

std::string_view FormatNumber(long double value, char32_t decimalSeparator, NumberTextBuffer& buffer) {
    char* const begin = buffer.data();
    const auto view = [begin](const char* end) {
        return std::string_view(begin, static_cast<std::size_t>(end - begin));
    };
    char* out = begin;
    if (std::isnan(value)) return "NAN";  // never produced by the engine's own results
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // either sign

    if (long long tenths = 0; IsNearestToTenths(value, tenths)) {
        return FormatTenths(tenths, decimalSeparator, buffer);
    }

    char separator[kMaxUtf8Bytes];
    const std::size_t separatorSize = EncodeUtf8(decimalSeparator, separator);
    const Digits d = SignificantDigits(std::fabs(value));
    const long count = d.count;
    const long exponent = d.exponent;
    const auto putSeparator = [&] {
        std::memcpy(out, separator, separatorSize);
        out += separatorSize;
    };
    const auto putDigits = [&](long from, long to) {
        std::memcpy(out, d.digits + from, static_cast<std::size_t>(to - from));
        out += to - from;
    };
    const auto putZeros = [&](long n) {
        std::memset(out, '0', static_cast<std::size_t>(n));
        out += n;
    };

    if (value < 0) *out++ = '-';
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            *out++ = '0';
            putSeparator();
            putZeros(-exponent);
            putDigits(0, count);
        } else if (count <= exponent) {
            putDigits(0, count);
            putZeros(exponent - count);
        } else {
            putDigits(0, exponent);
            putSeparator();
            putDigits(exponent, count);
        }
    } else {
        *out++ = d.digits[0];
        if (count > 1) {
            putSeparator();
            putDigits(1, count);
        }
        *out++ = 'E';
        const long power = exponent - 1;
        if (power < 0) *out++ = '-';
        out = AppendDecimal(out, static_cast<unsigned long>(power < 0 ? -power : power));
    }
    return view(out);
}

std::string_view FormatTenths(long long tenths, char32_t decimalSeparator, NumberTextBuffer& buffer) {
    char* const begin = buffer.data();
    char* out = begin;
    if (tenths < 0) *out++ = '-';
    const auto magnitude = static_cast<unsigned long long>(tenths < 0 ? -tenths : tenths);
    out = std::to_chars(out, out + 20, magnitude / 10).ptr;
    if (const auto fraction = static_cast<char>(magnitude % 10); fraction != 0) {
        out += EncodeUtf8(decimalSeparator, out);
        *out++ = static_cast<char>('0' + fraction);
    }
    return std::string_view(begin, static_cast<std::size_t>(out - begin));
}

std::string_view FormatNumber(double value, char32_t decimalSeparator, NumberTextBuffer& buffer) {
    // The double check of IsNearestToTenths alone: for a double, the extended
    // one never succeeds where it fails. Below 10^15, adding 2^52 rounds ten
    // times the value to a whole number, halves to even, as llrint would.
    if (std::fabs(value) < 1e14 && value != 0) {
        const double scaled = value * 10.0;
        const double whole = scaled < 0 ? (scaled - 0x1p52) + 0x1p52 : (scaled + 0x1p52) - 0x1p52;
        const auto tenths = static_cast<long long>(whole);
        if (static_cast<double>(tenths) / 10.0 == value) {
            return FormatTenths(tenths, decimalSeparator, buffer);
        }
    }
    return FormatNumber(static_cast<long double>(value), decimalSeparator, buffer);
}

std::string FormatNumber(long double value, char32_t decimalSeparator) {
    NumberTextBuffer buffer;
    return std::string(FormatNumber(value, decimalSeparator, buffer));
}

}  // namespace tarvex
