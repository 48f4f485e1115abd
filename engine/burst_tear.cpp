#include "engine/burst_tear_tables.h"
#include "engine/extended_math.h"

// The position in the burst and tear tables: the size column by the smallest
// inner dimension, the mass row by the gross mass.

namespace tarvex {

// Halves go to the even integer, so the bands alternate between open and
// closed bounds (137.5 mm stays in column 2, 162.5 mm is in column 4).
int SizeColumnFor(double sizeBasis) {
    if (!(sizeBasis > 125)) return 1;  // also a NaN from a caller that bypassed number entry
    if (sizeBasis > 350) return kSizeColumns;
    long double column = static_cast<long double>(sizeBasis) - 125.0L;
    column = column / 25.0L;
    column = column + 2.0L;
    const int rounded = WholeToInt(RoundHalfEven(column));
    return rounded > kSizeColumns ? kSizeColumns : rounded;  // 337.5 < d <= 350 gives 11
}

int MassRowFor(double grossMass) {
    if (!(grossMass > 10)) return 1;
    if (grossMass > kLastMassRowAbove) return kMassRows;
    long double row = static_cast<long double>(grossMass) - 11.0L;
    row = row / 5.0L;
    row = row + 2.0L;
    const int rounded = WholeToInt(RoundHalfEven(row));
    return rounded > kMassRows ? kMassRows : rounded;  // 38.5 <= m <= 40 gives 8
}

double SmallestInnerDimension(double length, double width, double height) {
    const double smallerOfWidthAndHeight = width >= height ? height : width;
    return length >= smallerOfWidthAndHeight ? smallerOfWidthAndHeight : length;
}

}  // namespace tarvex
