#include "engine/grade_assessment.h"

#include <cstddef>

#include "engine/burst_tear_tables.h"
#include "engine/ect_table.h"
#include "engine/number_text.h"
#include "engine/requirements.h"

// Each grade of a family against the requirements of one calculation, and how
// far the stack count or the gross mass may go before the grade falls short.

namespace tarvex {

namespace {

// Whether the grade reaches the requirements Calculate would find for the same
// box at another gross mass and stack count; not where Calculate would fail.
bool ReachesAt(const GradeRow& grade, const CalcResult& base, double grossMass,
               std::int32_t stackCount) {
    try {
        return GradeReaches(grade, RequirementsAt(base, grossMass, stackCount).board);
    } catch (const CalcError&) {
        return false;
    }
}

// The double nearest to hundredths / 100, as number entry reads "12,34":
// both are exact and the division rounds once.
constexpr double MassOf(std::int64_t hundredths) { return static_cast<double>(hundredths) / 100.0; }

// The first hundredth of a kilogram above kLastMassRowAbove: a mass in the
// last mass row.
constexpr std::int64_t kInLastMassRow = static_cast<std::int64_t>(kLastMassRowAbove * 100) + 1;
static_assert(MassOf(kInLastMassRow) > kLastMassRowAbove);

// Where a growing P has not yet passed the edge crush table (it passes it
// within a few tonnes), the search stops all the same: the doubling stays
// within 64 bits.
constexpr std::int64_t kHeaviestSearched = std::int64_t{1} << 60;

// P = 9.8 K K0 m (n - 1) grows with the gross mass where K K0 (n - 1) > 0:
// not when the product bears the load (P takes no part), nor with fewer
// than two boxes in the stack.
bool ForceGrowsWithMass(const CalcResult& base, std::int32_t stackCount) {
    return base.scenario != LoadScenario::ProductBearsLoad && base.k * base.k0 > 0 &&
           BoxesAbove(stackCount) > 0;
}

MassLimit LargestMass(const GradeRow& grade, const CalcResult& base, std::int32_t stackCount) {
    const auto reaches = [&](std::int64_t hundredths) {
        return ReachesAt(grade, base, MassOf(hundredths), stackCount);
    };
    if (!reaches(0)) return {MassLimit::Kind::None, 0};
    // No requirement falls as the mass grows: the mass row rises with it, and
    // so does P, or it stays at or below 0, in the first force row. The
    // masses a grade reaches therefore run from 0 kg to a last one, which
    // halving the interval finds exactly, once a mass it misses is known.
    std::int64_t reached = 0;
    std::int64_t missed = kInLastMassRow;
    if (!ForceGrowsWithMass(base, stackCount)) {
        // Only the mass row moves, and it stops at the last: a grade that
        // meets the heaviest mass row meets every mass.
        if (reaches(kInLastMassRow)) return {MassLimit::Kind::Unbounded, 0};
    } else {
        // P passes the edge crush table's last force, where no grade reaches.
        while (missed < kHeaviestSearched && reaches(missed)) {
            reached = missed;
            missed *= 2;
        }
    }
    while (missed - reached > 1) {
        const std::int64_t middle = reached + (missed - reached) / 2;
        (reaches(middle) ? reached : missed) = middle;
    }
    return {MassLimit::Kind::Bounded, reached};
}

// P = 9.8 K K0 m (n - 1) never falls as the stack grows where K K0 m is not
// negative, or takes no part when the product bears the load; and no
// requirement falls as P grows (the edge crush table rises down its columns,
// and past its last force nothing reaches).
bool ReachingStopsAsStackGrows(const CalcResult& base, double grossMass) {
    return base.scenario == LoadScenario::ProductBearsLoad ||
           static_cast<long double>(base.k) * base.k0 * grossMass >= 0;
}

}  // namespace

namespace detail {

std::optional<std::int32_t> LargestStackTryingEach(const GradeRow& grade, const CalcResult& base,
                                                   double grossMass) {
    for (std::int32_t count = kMaxStackCount; count >= kMinStackCount; --count) {
        if (ReachesAt(grade, base, grossMass, count)) return count;
    }
    return std::nullopt;
}

}  // namespace detail

namespace {

// Fast path: a table's first sort by its largest stack works this out for
// every row. Where reaching can only stop as the stack grows, the counts a
// grade reaches run from the smallest to a last one, which halving the range
// finds in 8 tries in place of up to 101; elsewhere every count is tried.
std::optional<std::int32_t> LargestStack(const GradeRow& grade, const CalcResult& base,
                                         double grossMass) {
    if (!ReachingStopsAsStackGrows(base, grossMass)) {
        return detail::LargestStackTryingEach(grade, base, grossMass);
    }
    const auto reaches = [&](std::int32_t count) {
        return ReachesAt(grade, base, grossMass, count);
    };
    if (!reaches(kMinStackCount)) return std::nullopt;
    std::int32_t reached = kMinStackCount;
    std::int32_t missed = kMaxStackCount + 1;
    while (missed - reached > 1) {
        const std::int32_t middle = reached + (missed - reached) / 2;
        (reaches(middle) ? reached : missed) = middle;
    }
    return reached;
}

double MarginPercent(double value, double requirement) {
    const long double margin =
        (static_cast<long double>(value) - requirement) / requirement * 100.0L;
    return static_cast<double>(margin);
}

}  // namespace

GradeAssessment AssessGrade(const BoxInput& input, const CalcResult& result, int gradeIndex) {
    const BoardRequirements given = RequirementsOf(result);
    GradeAssessment row;
    row.gradeIndex = gradeIndex;
    const GradeRow& grade = row.grade();
    row.burstMargin = MarginPercent(grade.sprd, given.burst);
    row.tearMargin = MarginPercent(grade.sprr, given.tear);
    if (given.compareEdgeCrush && !given.beyondForceLimit) {
        row.edgeCrushMargin = MarginPercent(grade.stk, given.edgeCrush);
    }
    row.reachesAll = GradeReaches(grade, given);
    row.maxStackCount = LargestStack(grade, result, input.grossMass);
    row.maxMass = LargestMass(grade, result, input.stackCount);
    row.reported = gradeIndex == result.gradeIndex;
    return row;
}

GradeAssessments AssessGrades(const BoxInput& input, const CalcResult& result) {
    const int weakest =
        input.boardType == BoardType::FiveLayer ? kFirstFiveLayerGrade : kFirstThreeLayerGrade;
    GradeAssessments rows;
    for (int i = 0; i < kGradesPerFamily; ++i) {
        rows[static_cast<std::size_t>(i)] = AssessGrade(input, result, weakest + i);
    }
    return rows;
}

std::string MassLimitText(const MassLimit& limit, char32_t decimalSeparator) {
    switch (limit.kind) {
        case MassLimit::Kind::Bounded:
            return FormatNumber(static_cast<long double>(MassOf(limit.hundredths)),
                                decimalSeparator);
        case MassLimit::Kind::Unbounded: return kUnboundedMassText;
        case MassLimit::Kind::None: break;
    }
    return {};
}

std::string MarginText(double percent, char32_t decimalSeparator) {
    const long double rounded = RoundToTenth(percent);
    std::string text = rounded > 0 ? "+" : "";
    text += FormatNumber(rounded, decimalSeparator);
    text += " %";
    return text;
}

}  // namespace tarvex
