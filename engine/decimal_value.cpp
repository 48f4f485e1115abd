#include "engine/decimal_value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <locale.h>

#include "engine/calc_types.h"
#include "engine/extended_math.h"

// The value of a digit string is the extended number nearest to the exact
// decimal value (round to nearest, ties to even), which is what glibc's
// strtold gives for any number of digits. Short inputs whose integer and
// power of ten are both exact need only one extended operation, which rounds
// the same way and is quicker than the library call. The text it is handed holds only
// ASCII digits and an exponent, so the project's own text rules stay in the
// callers, and the "C" locale keeps the process locale out of it.

namespace tarvex {

namespace {

locale_t CLocale() {
    // Created once and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

long double Signed(long double magnitude, bool negative) { return negative ? -magnitude : magnitude; }

// Texts up to this size are built on the stack; longer ones (hundreds of
// digits) are rare enough to take the heap.
constexpr std::size_t kStackTextSize = 512;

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
    // is less than half the smallest denormal (about 3.6e-4951) and rounds to
    // zero. Deciding these here keeps the exponent handed on small.
    if (count - 1 + exponent >= 4933) return std::nullopt;
    if (count + exponent <= -4952) return Signed(0.0L, negative);

    if (count <= 19 && exponent >= -kMaxExactPowerOfTen && exponent <= kMaxExactPowerOfTen) {
        // An exact integer and an exact power of ten: one extended rounding.
        std::uint64_t integer = 0;
        for (const char digit : digits) integer = integer * 10u + static_cast<std::uint64_t>(digit - '0');
        return Signed(ScaleByPowerOfTen(integer, static_cast<long>(exponent)), negative);
    }

    // "<digits>e<exponent>", NUL-terminated.
    const std::size_t size = digits.size() + 24;
    char stackText[kStackTextSize];
    std::string heapText;
    char* text = stackText;
    if (size > kStackTextSize) {
        heapText.resize(size);
        text = heapText.data();
    }
    std::memcpy(text, digits.data(), digits.size());
    char* end = text + digits.size();
    *end++ = 'e';
    end = std::to_chars(end, text + size - 1, exponent).ptr;
    *end = '\0';

    const long double magnitude = strtold_l(text, nullptr, CLocale());
    // Past the largest extended value strtold gives infinity (round to nearest).
    if (std::isinf(magnitude)) return std::nullopt;
    return Signed(magnitude, negative);
}

double ExtendedToDouble(long double value) {
    if (std::isnan(value)) throw CalcError(kInvalidOperationMessage);
    if (std::fabs(value) >= kDoubleOverflowThreshold) throw CalcError(kOverflowMessage);
    return static_cast<double>(value);
}

}  // namespace tarvex
