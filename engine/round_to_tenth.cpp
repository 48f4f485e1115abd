#include <cmath>

#include "engine/calc_types.h"
#include "engine/extended_math.h"
#include "engine/number_text.h"

namespace tarvex {

namespace {

// Ten times x rounded to a whole number, halves to even.
long double RoundedTenfold(double x) {
    // A double times ten needs at most 57 significant bits: exact in extended.
    const long double tenfold = static_cast<long double>(x) * 10.0L;
    // Rounded to an integer, the value must fit a signed 64-bit integer.
    constexpr long double kInt64Bound = 0x1p63L;
    if (!(std::fabs(tenfold) < 0x1p64L)) throw CalcError(kInvalidOperationMessage);
    const long double rounded = RoundHalfEven(tenfold);
    if (rounded >= kInt64Bound || rounded < -kInt64Bound) throw CalcError(kInvalidOperationMessage);
    return rounded;
}

}  // namespace

long double RoundToTenth(double x) {
    return RoundedTenfold(x) / 10.0L;  // extended division, one rounding
}

std::string_view FormatRoundedToTenth(double x, char32_t decimalSeparator, NumberTextBuffer& buffer) {
    const long double tenths = RoundedTenfold(x);
    // Ten times the quotient rounds back to `tenths`, so FormatNumber would
    // find them and write them as FormatTenths does (exact as a double, too).
    if (std::fabs(tenths) < 1e15L) {
        return FormatTenths(static_cast<long long>(static_cast<double>(tenths)), decimalSeparator,
                            buffer);
    }
    return FormatNumber(tenths / 10.0L, decimalSeparator, buffer);
}

}  // namespace tarvex
