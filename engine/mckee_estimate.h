#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/calc_types.h"
#include "engine/grade_table.h"

namespace tarvex {

// A box's own compression strength by the McKee formula, beside the force P
// the standard requires: BCT = 5.87 · E · √(t · Z), with E the grade's edge
// crush (kN/m, which is N/mm), t the board's thickness (mm) and Z = 2 · (L + W)
// the inner perimeter (mm); the result is in newtons. It is a reference
// figure only: the grade is chosen by the standard's tables alone.

inline constexpr double kMcKeeFactor = 5.87;

// The usual flute profiles and their nominal thicknesses, mm. A measured
// thickness is better; these fill the thickness field.
struct FluteProfile {
    std::string_view name;
    double thicknessMm;
};
inline constexpr std::array<FluteProfile, 6> kFluteProfiles = {{
    {"A", 5.0},
    {"C", 4.0},
    {"B", 3.0},
    {"E", 1.5},
    {"BC", 7.0},
    {"EB", 4.5},
}};

// The thickness the estimate uses, and whether the user gave it (typed, or
// read from a table) or it is the board type's default.
struct BoardThickness {
    double mm = 0;
    bool given = false;

    bool operator==(const BoardThickness&) const = default;
};

// The nominal thickness of the board type's usual profile: C (4 mm) for
// three-layer board, BC (7 mm) for five-layer.
BoardThickness DefaultThickness(BoardType type);

// A thickness text as number entry reads it; nothing unless it is a positive
// number (the caller words the message).
std::optional<double> ParseThickness(std::string_view text, char32_t decimalSeparator);

// Z = 2 · (L + W), mm.
double InnerPerimeter(const BoxInput& input);

// BCT in newtons, in doubles. Throws CalcError "Invalid floating point
// operation" when t · Z is not positive (a box of negative size), and
// "Floating point overflow" when the result is not finite.
double McKeeStrength(double edgeCrush, double thicknessMm, double perimeterMm);

// One grade's estimate beside the calculation's P.
struct McKeeEstimate {
    int gradeIndex = 0;   // the GradeTable row
    double strength = 0;  // BCT, N
    // BCT / P; none where P is not positive (the product bears the load, or
    // no box stands above).
    std::optional<double> ratio;
    bool fallsShort = false;   // BCT / P under 1, as its text shows it
    bool reported = false;     // the grade the calculation names
    std::string strengthText;  // whole newtons: "1708"
    std::string ratioText;     // two decimals: "1,70"; empty without a ratio

    const GradeRow& grade() const { return GradeTable[gradeIndex]; }
};

using McKeeEstimates = std::array<McKeeEstimate, kGradesPerFamily>;

// One grade, by its GradeTable row; `result` is what Calculate filled for
// `input` without an error. Throws as McKeeStrength does.
McKeeEstimate EstimateGrade(const BoxInput& input, const CalcResult& result, int gradeIndex,
                            double thicknessMm, char32_t decimalSeparator);

// The seven grades of the input's board type, weakest first.
McKeeEstimates EstimateGrades(const BoxInput& input, const CalcResult& result, double thicknessMm,
                              char32_t decimalSeparator);

// A strength rounded to whole newtons, halves away from zero.
std::string StrengthText(double newtons, char32_t decimalSeparator);

// A ratio with two decimals, cut rather than rounded: a box short of P does
// not show "1,00".
std::string RatioText(double ratio, char32_t decimalSeparator);

}  // namespace tarvex
