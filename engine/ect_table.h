#pragma once

#include <array>
#include <cstdint>

namespace tarvex {

// Required edge crush resistance along the flute, kN/m, by force row (1..17)
// and proportion column (1..15). Row 0 holds the column labels (proportion
// values 6..20), column 0 the row labels (forces 1000..5000 N); cell [0][0]
// is unused.
inline constexpr int kEctForceRows = 17;
inline constexpr int kEctProportionColumns = 15;
using EctTableData = std::array<std::array<double, kEctProportionColumns + 1>, kEctForceRows + 1>;
extern const EctTableData EctTable;

// The label of the last force row, N: a larger force lies beyond the table
// and its requirement is to be found by experiment.
inline constexpr double EctForceLimit = 5000.0;

// The compression force P that picks the row, N: 9.8 * K * K0 * m * (n - 1)
// in extended, rounded to double. Throws CalcError "Floating point overflow"
// when it has no finite nearest double.
double CompressionForce(double k, double k0, double grossMass, std::int32_t stackCount);

// Its n - 1, the boxes above the lowest one, as signed 32-bit arithmetic
// gives it: INT32_MIN wraps to INT32_MAX.
std::int32_t BoxesAbove(std::int32_t stackCount);

// The proportion value G of a box, by which its column is picked:
// L*W / ((L + W)*2) / 10 + L/W + W/H in extended, rounded to double. Throws
// CalcError "Floating point division by zero" or "Invalid floating point
// operation" for a quotient that cannot be formed (0 / 0), and "Floating
// point overflow" when G has no finite nearest double.
double ProportionIndex(double length, double width, double height);

// Table position: the row whose force label is nearest to P + 250 (halves to
// the even row, 18 taken as 17), and the column whose proportion label is
// nearest to G (a half going to the higher column), both clamped to the table.
int EctRowForForce(double force);
int EctColumnForProportion(double proportion);

}  // namespace tarvex
