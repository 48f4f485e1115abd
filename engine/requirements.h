#pragma once

#include <cstdint>

namespace tarvex {

struct CalcResult;
struct GradeRow;

// What a grade is compared with.
struct BoardRequirements {
    double burst = 0;               // MPa
    double tear = 0;                // kN/m
    bool compareEdgeCrush = false;  // not when the product bears the load
    bool beyondForceLimit = false;  // P above the edge crush table: no grade reaches it
    double edgeCrush = 0;           // kN/m
};

// The requirements that a gross mass and a stack count give, and where the
// tables were read for them.
struct LoadRequirements {
    double compressionForce = 0;  // P, N; 0 when the product bears the load
    int forceRow = 0;             // 1..17; 0 when the product bears the load
    int massRow = 0;              // 1..7
    BoardRequirements board;
};

// The requirements of a box at a gross mass and a stack count. What does not
// depend on either is read from `box`: the scenario, K and K0, and the columns
// of the edge crush table and of the burst and tear tables. Calculate finds
// its own requirements here, and the grade assessment those of other masses
// and counts. Throws the CalcError Calculate raises where P has no nearest
// double or cannot be shown to a tenth.
LoadRequirements RequirementsAt(const CalcResult& box, double grossMass, std::int32_t stackCount);

// The requirements of a result that Calculate has filled.
BoardRequirements RequirementsOf(const CalcResult& result);

// A grade reaches a requirement when its value is at least the requirement.
bool GradeReaches(const GradeRow& grade, const BoardRequirements& requirements);

}  // namespace tarvex
