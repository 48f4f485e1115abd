#pragma once

#include <array>
#include <cstddef>

namespace tarvex {

inline constexpr int kMassRows = 7;
inline constexpr int kSizeColumns = 10;

// A requirement table by mass row (1..7) and size column (1..10), indexed from
// 1 like massRow and sizeColumn.
struct RequirementTable {
    std::array<std::array<double, kSizeColumns>, kMassRows> cells;

    constexpr double operator()(int massRow, int sizeColumn) const {
        return cells[static_cast<std::size_t>(massRow - 1)]
                    [static_cast<std::size_t>(sizeColumn - 1)];
    }
};

extern const RequirementTable BurstTable;  // bursting strength, MPa
extern const RequirementTable TearTable;   // tear resistance along the crease line, kN/m

// The smallest inner dimension of a box, mm, by which its size column is picked.
double SmallestInnerDimension(double length, double width, double height);

// Table position: size column by the smallest inner dimension (mm) and mass row
// by the gross mass (kg), halves to even, clamped to the table.
int SizeColumnFor(double sizeBasis);
int MassRowFor(double grossMass);

// Every gross mass above this one, kg, lies in the last mass row.
inline constexpr double kLastMassRowAbove = 40;

}  // namespace tarvex
