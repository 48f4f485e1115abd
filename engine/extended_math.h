#pragma once

#include <cmath>

namespace tarvex {

// Nearest integer with an exact half going to the even integer, computed
// explicitly so that no global rounding mode is involved. The argument must be
// finite; the result is an integer-valued extended number.
inline long double RoundHalfEven(long double value) {
    const long double whole = std::trunc(value);
    const long double fraction = std::fabs(value - whole);  // exact
    const long double away = value < 0 ? whole - 1.0L : whole + 1.0L;
    if (fraction > 0.5L) return away;
    if (fraction < 0.5L) return whole;
    return std::fmod(whole, 2.0L) == 0 ? whole : away;
}

}  // namespace tarvex
