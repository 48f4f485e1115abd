#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/calc_types.h"
#include "engine/grade_table.h"
#include "engine/stack_count.h"

namespace tarvex {

// The step, in kg, in which the largest gross mass is sought: a limit is a
// whole number of them (MassLimit::hundredths).
inline constexpr double kMassLimitStepKg = 0.01;

// The largest gross mass at which a grade still reaches every requirement.
struct MassLimit {
    enum class Kind {
        None,       // not even at 0 kg
        Bounded,    // up to `hundredths` / 100 kg
        Unbounded,  // at every mass
    };
    Kind kind = Kind::None;
    std::int64_t hundredths = 0;  // a whole number of 0.01 kg, when Bounded

    bool operator==(const MassLimit&) const = default;
};

// One grade of the chosen board type beside the requirements of a
// calculation.
struct GradeAssessment {
    int gradeIndex = 0;  // the GradeTable row
    // The grade's values less the requirement, in percent of the requirement.
    double burstMargin = 0;
    double tearMargin = 0;
    // None when edge crush takes no part (the product bears the load) or the
    // force lies beyond the edge crush table.
    std::optional<double> edgeCrushMargin;
    // The grade's values are at least every requirement of the calculation.
    bool reachesAll = false;
    // The largest stack count of the range (kMinStackCount to
    // kMaxStackCount) at which it reaches every requirement, the other
    // inputs as given; none when there is no such.
    std::optional<std::int32_t> maxStackCount;
    // The largest gross mass at the given stack count, to 0.01 kg.
    MassLimit maxMass;
    // The grade the calculation names.
    bool reported = false;

    const GradeRow& grade() const { return GradeTable[gradeIndex]; }
};

using GradeAssessments = std::array<GradeAssessment, kGradesPerFamily>;

// The seven grades of the input's board type, weakest first, judged by the
// rules Calculate uses. `result` is what Calculate filled for `input`
// without an error. A stack or mass at which Calculate itself would fail
// counts as one the grade does not reach.
GradeAssessments AssessGrades(const BoxInput& input, const CalcResult& result);

// One grade, by its GradeTable row, the same way.
GradeAssessment AssessGrade(const BoxInput& input, const CalcResult& result, int gradeIndex);

namespace detail {
// The largest stack count at which the grade reaches every requirement of
// `base` at `grossMass`, each count tried from the largest down: the plain
// path beside AssessGrade's, for its tests.
std::optional<std::int32_t> LargestStackTryingEach(const GradeRow& grade, const CalcResult& base,
                                                   double grossMass);
}  // namespace detail

// The mass of a bounded limit as the engine writes numbers, "не ограничена"
// for an unbounded one, and an empty text when there is none.
inline constexpr const char* kUnboundedMassText = "не ограничена";
std::string MassLimitText(const MassLimit& limit, char32_t decimalSeparator);

// A margin rounded to a tenth of a percent, with its sign: "+9,1 %", "0 %",
// "-27,3 %".
std::string MarginText(double percent, char32_t decimalSeparator);

}  // namespace tarvex
