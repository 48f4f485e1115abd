#include <cmath>

#include "engine/calc_types.h"
#include "engine/extended_math.h"
#include "engine/number_text.h"

namespace tarvex {

long double RoundToTenth(double x) {
    // A double times ten needs at most 57 significant bits: exact in extended.
    const long double tenfold = static_cast<long double>(x) * 10.0L;
    // Rounded to an integer, the value must fit a signed 64-bit integer.
    constexpr long double kInt64Bound = 0x1p63L;
    if (!(std::fabs(tenfold) < 0x1p64L)) throw CalcError(kInvalidOperationMessage);
    const long double rounded = RoundHalfEven(tenfold);
    if (rounded >= kInt64Bound || rounded < -kInt64Bound) throw CalcError(kInvalidOperationMessage);
    return rounded / 10.0L;  // extended division, one rounding
}

}  // namespace tarvex
