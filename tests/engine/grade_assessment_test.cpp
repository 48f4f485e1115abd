// The grade assessment: the start values by hand, and every answer against a
// brute-force search that runs Calculate itself on every stack count from 0 to
// 100 and on every mass in steps of 0.01 kg, typed as a user would type it.

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/burst_tear_tables.h"
#include "engine/calculate.h"
#include "engine/ect_table.h"
#include "engine/grade_assessment.h"
#include "engine/requirements.h"
#include "tests/engine/row_names.h"

namespace tarvex {
namespace {

constexpr char32_t kComma = U',';
using Kind = MassLimit::Kind;

struct Inputs {
    const char* length;
    const char* width;
    const char* height;
    std::string grossMass;
    std::int32_t stackCount;
    BoardType board;
    LoadScenario scenario;
    bool humid;
};

BoxInput Read(const Inputs& in) {
    BoxInput input{.stackCount = in.stackCount,
                   .boardType = in.board,
                   .hasCutouts = in.scenario == LoadScenario::Cutouts,
                   .productBearsLoad = in.scenario == LoadScenario::ProductBearsLoad,
                   .humidStorage = in.humid};
    ReadBoxNumbers({in.length, in.width, in.height, in.grossMass}, kComma, input);
    return input;
}

// Calculate as the window runs it; nothing when it fails.
std::optional<CalcResult> RunCalculate(const Inputs& in) {
    CalcResult result;
    try {
        Calculate(Read(in), kComma, result);
    } catch (const CalcError&) {
        return std::nullopt;
    }
    return result;
}

// Written out here rather than taken from the engine: at least every
// requirement, edge crush only when the product does not bear the load, and
// nothing beyond the edge crush table.
bool Reaches(const GradeRow& grade, const CalcResult& r) {
    const bool edgeCrushCounts = r.scenario != LoadScenario::ProductBearsLoad;
    return grade.sprd >= r.burst && grade.sprr >= r.tear &&
           (!edgeCrushCounts || (r.compressionForce <= 5000 && grade.stk >= r.edgeCrush));
}

int FirstGrade(BoardType board) { return board == BoardType::FiveLayer ? 8 : 1; }

// "12,34" for 1234: the text a user types for that mass.
std::string MassText(std::int64_t hundredths) {
    std::string text = std::to_string(hundredths / 100) + ",";
    const std::int64_t rest = hundredths % 100;
    text += static_cast<char>('0' + rest / 10);
    text += static_cast<char>('0' + rest % 10);
    return text;
}

TEST(AssessGrades, StartValuesByHand) {
    const Inputs start{"300", "200", "100", "3", 8, BoardType::ThreeLayer, LoadScenario::Normal,
                       false};
    const BoxInput input = Read(start);
    CalcResult result;
    Calculate(input, kComma, result);
    const GradeAssessments rows = AssessGrades(input, result);

    struct Expected {
        const char* mark;
        const char* burst;
        const char* tear;
        const char* edgeCrush;
        bool reaches;
        std::optional<std::int32_t> stack;
        MassLimit mass;
    };
    // Requirements 1,1 MPa, 8 kN/m and 2,2 kN/m (row 1, column 5); P is
    // 88,2 (n - 1) N and 205,8 m N at eight boxes.
    const Expected expected[] = {
        {"Т-21", "-36,4 %", "-50 %", "0 %", false, std::nullopt, {Kind::None, 0}},
        {"Т-22", "-18,2 %", "-25 %", "+36,4 %", false, std::nullopt, {Kind::None, 0}},
        {"Т-23", "0 %", "-12,5 %", "+72,7 %", false, std::nullopt, {Kind::None, 0}},
        {"Т-24", "+9,1 %", "0 %", "+109,1 %", true, 25, {Kind::Bounded, 1000}},
        {"Т-25", "+18,2 %", "+12,5 %", "+145,5 %", true, 30, {Kind::Bounded, 1000}},
        {"Т-26", "+36,4 %", "+25 %", "+181,8 %", true, 33, {Kind::Bounded, 1350}},
        {"Т-27", "+54,5 %", "+37,5 %", "+218,2 %", true, 39, {Kind::Bounded, 1350}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const GradeAssessment& row = rows[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.mark);
        EXPECT_EQ(row.grade().mark, e.mark);
        EXPECT_EQ(MarginText(row.burstMargin, kComma), e.burst);
        EXPECT_EQ(MarginText(row.tearMargin, kComma), e.tear);
        ASSERT_TRUE(row.edgeCrushMargin);
        EXPECT_EQ(MarginText(*row.edgeCrushMargin, kComma), e.edgeCrush);
        EXPECT_EQ(row.reachesAll, e.reaches);
        EXPECT_EQ(row.maxStackCount, e.stack);
        EXPECT_EQ(row.maxMass, e.mass);
        EXPECT_EQ(row.reported, i == 3);
    }
}

TEST(AssessGrades, NoEdgeCrushMarginWhereItTakesNoPart) {
    for (const auto& [scenario, mass] :
         {std::pair{LoadScenario::ProductBearsLoad, "3"}, std::pair{LoadScenario::Normal, "25"}}) {
        const Inputs in{"300", "200", "100", mass, 8, BoardType::FiveLayer, scenario, false};
        const BoxInput input = Read(in);
        CalcResult result;
        Calculate(input, kComma, result);
        for (const GradeAssessment& row : AssessGrades(input, result)) {
            EXPECT_FALSE(row.edgeCrushMargin);
        }
    }
}

TEST(AssessGrades, TextsOfLimitsAndMargins) {
    EXPECT_EQ(MassLimitText({Kind::Bounded, 1350}, kComma), "13,5");
    EXPECT_EQ(MassLimitText({Kind::Bounded, 1234}, U'.'), "12.34");
    EXPECT_EQ(MassLimitText({Kind::Bounded, 0}, kComma), "0");
    EXPECT_EQ(MassLimitText({Kind::Unbounded, 0}, kComma), "не ограничена");
    EXPECT_EQ(MassLimitText({Kind::None, 0}, kComma), "");
    EXPECT_EQ(MarginText(-0.01, kComma), "0 %");
    EXPECT_EQ(MarginText(0.05, U'.'), "+0.1 %");
}

// --- Against brute force

struct Box {
    const char* length;
    const char* width;
    const char* height;
};

// Different size columns (1, 2, 6, 10) and proportion columns.
constexpr Box kBoxes[] = {
    {"300", "200", "100"}, {"380", "280", "130"}, {"400", "300", "220"}, {"600", "400", "400"}};
constexpr LoadScenario kScenarios[] = {LoadScenario::Cutouts, LoadScenario::Normal,
                                       LoadScenario::ProductBearsLoad};
constexpr BoardType kBoards[] = {BoardType::ThreeLayer, BoardType::FiveLayer};

template <typename Visit>
void ForEachSetting(Visit visit) {
    for (const Box& box : kBoxes) {
        for (const LoadScenario scenario : kScenarios) {
            for (const bool humid : {false, true}) {
                for (const BoardType board : kBoards) visit(box, scenario, humid, board);
            }
        }
    }
}

// Checks the assessment of `in` against `expect`, which gives each grade's
// brute-force answer; returns false where Calculate fails for `in` itself.
template <typename Check>
bool CheckAssessment(const Inputs& in, Check check) {
    const std::optional<CalcResult> result = RunCalculate(in);
    if (!result) return false;
    const GradeAssessments rows = AssessGrades(Read(in), *result);
    // The reported grade is the weakest that reaches everything, as SelectGrade says.
    int weakestReaching = 0;
    for (const GradeAssessment& row : rows) {
        EXPECT_EQ(row.reachesAll, Reaches(row.grade(), *result)) << row.grade().mark;
        if (row.reachesAll && weakestReaching == 0) weakestReaching = row.gradeIndex;
        check(row);
    }
    EXPECT_EQ(result->gradeIndex, weakestReaching) << in.length << " " << in.grossMass;
    return true;
}

TEST(AssessGrades, LargestStackIsTheBruteForceOne) {
    std::int64_t calculations = 0;
    std::int64_t answers = 0;
    ForEachSetting([&](const Box& box, LoadScenario scenario, bool humid, BoardType board) {
        for (const char* mass : {"0", "3", "7,5", "12", "20", "35", "50"}) {
            Inputs in{box.length, box.width, box.height, mass, 8, board, scenario, humid};
            // Calculate at every stack count; per grade, the last that reaches.
            std::vector<std::optional<std::int32_t>> largest(kGradesPerFamily);
            for (std::int32_t n = 0; n <= 100; ++n) {
                Inputs at = in;
                at.stackCount = n;
                const std::optional<CalcResult> result = RunCalculate(at);
                ++calculations;
                for (int g = 0; g < kGradesPerFamily; ++g) {
                    if (result && Reaches(GradeTable[FirstGrade(board) + g], *result))
                        largest[g] = n;
                }
            }
            ASSERT_TRUE(CheckAssessment(in, [&](const GradeAssessment& row) {
                EXPECT_EQ(row.maxStackCount, largest[row.gradeIndex - FirstGrade(board)])
                    << row.grade().mark << " " << box.length << " " << mass;
                ++answers;
            }));
        }
    });
    std::cout << "largest stack: " << answers << " answers compared, " << calculations
              << " brute-force calculations\n";
}

// The largest stack is found by halving where reaching can only stop as the
// stack grows; that rests on the edge crush table rising down every column.
TEST(AssessGrades, EdgeCrushRisesWithTheForce) {
    for (int c = 1; c <= kEctProportionColumns; ++c) {
        for (int r = 2; r <= kEctForceRows; ++r) EXPECT_GE(EctTable[r][c], EctTable[r - 1][c]);
    }
}

// The halving gives what trying every count gives, negative and huge masses
// (where it tries every count) included.
TEST(AssessGrades, LargestStackByHalvingIsTheOneOfEveryCount) {
    std::int64_t answers = 0;
    ForEachSetting([&](const Box& box, LoadScenario scenario, bool humid, BoardType board) {
        for (const char* mass : {"-1000", "-20", "-0,01", "0", "0,01", "0,5", "3", "7,5", "12",
                                 "18,5", "20", "35", "50", "80", "1000", "1E12"}) {
            for (const std::int32_t stack : {0, 1, 2, 8, 100}) {
                const Inputs in{box.length, box.width, box.height, mass,
                                stack,      board,     scenario,   humid};
                const std::optional<CalcResult> result = RunCalculate(in);
                if (!result) continue;
                for (const GradeAssessment& row : AssessGrades(Read(in), *result)) {
                    EXPECT_EQ(row.maxStackCount, detail::LargestStackTryingEach(
                                                     row.grade(), *result, Read(in).grossMass))
                        << row.grade().mark << " " << box.length << " " << mass << " " << stack;
                    ++answers;
                }
            }
        }
    });
    EXPECT_GT(answers, 10000);
}

TEST(AssessGrades, LargestMassIsTheBruteForceOne) {
    std::int64_t calculations = 0;
    std::int64_t answers = 0;
    std::int64_t unbounded = 0;
    ForEachSetting([&](const Box& box, LoadScenario scenario, bool humid, BoardType board) {
        for (const std::int32_t n : {0, 1, 2, 3, 5, 8, 13, 100}) {
            Inputs in{box.length, box.width, box.height, "3", n, board, scenario, humid};
            // Every mass from 0 kg on, until P passes the edge crush table
            // (and goes on rising with the mass), or, where P cannot rise,
            // to 50 kg, past the last mass row.
            const bool forceRises = scenario != LoadScenario::ProductBearsLoad && n >= 2;
            std::vector<std::optional<std::int64_t>> largest(kGradesPerFamily);
            std::vector<bool> gap(kGradesPerFamily, false);
            std::vector<bool> reachesAll(kGradesPerFamily, true);
            for (std::int64_t j = 0;; ++j) {
                Inputs at = in;
                at.grossMass = MassText(j);
                const std::optional<CalcResult> result = RunCalculate(at);
                ++calculations;
                for (int g = 0; g < kGradesPerFamily; ++g) {
                    if (result && Reaches(GradeTable[FirstGrade(board) + g], *result)) {
                        if (largest[g] && *largest[g] != j - 1) gap[g] = true;
                        if (!largest[g] && j > 0) gap[g] = true;
                        largest[g] = j;
                    } else {
                        reachesAll[g] = false;
                    }
                }
                if (forceRises ? result && result->compressionForce > EctForceLimit : j == 5000)
                    break;
            }
            ASSERT_TRUE(CheckAssessment(in, [&](const GradeAssessment& row) {
                const auto g = static_cast<std::size_t>(row.gradeIndex - FirstGrade(board));
                EXPECT_FALSE(gap[g]) << "the masses reached are not one range";
                MassLimit expected;
                if (reachesAll[g] && !forceRises) {
                    expected.kind = Kind::Unbounded;
                    ++unbounded;
                } else if (largest[g]) {
                    expected = {Kind::Bounded, *largest[g]};
                }
                EXPECT_EQ(row.maxMass, expected)
                    << row.grade().mark << " " << box.length << " n " << n << " scenario "
                    << static_cast<int>(scenario) << " humid " << humid;
                ++answers;
            }));
        }
    });
    std::cout << "largest mass: " << answers << " answers compared (" << unbounded
              << " unbounded), " << calculations << " brute-force calculations\n";
}

// What "не ограничена" rests on, for every table cell a box can reach: no
// requirement falls as the mass grows, and where the force cannot grow (the
// product bears the load, or fewer than two boxes) none changes above
// kLastMassRowAbove. A new mass row, or a force that grows after all, fails
// here before it can give a wrong "не ограничена".
TEST(AssessGrades, UnboundedRestsOnRequirementsThatStopRising) {
    struct Level {
        double burst, tear, edgeCrush;
        bool operator==(const Level&) const = default;
        bool AtLeast(const Level& o) const {
            return burst >= o.burst && tear >= o.tear && edgeCrush >= o.edgeCrush;
        }
    };
    const auto levelAt = [](const CalcResult& base, double mass, std::int32_t n) {
        const BoardRequirements r = RequirementsAt(base, mass, n).board;
        const double edgeCrush = !r.compareEdgeCrush  ? 0
                                 : r.beyondForceLimit ? std::numeric_limits<double>::infinity()
                                                      : r.edgeCrush;
        return Level{r.burst, r.tear, edgeCrush};
    };
    ForEachSetting([&](const Box& box, LoadScenario scenario, bool humid, BoardType board) {
        for (const std::int32_t n : {0, 1, 2, 8, 100}) {
            const Inputs in{box.length, box.width, box.height, "3", n, board, scenario, humid};
            const std::optional<CalcResult> base = RunCalculate(in);
            ASSERT_TRUE(base);
            SCOPED_TRACE(testing::Message() << box.length << " n " << n << " scenario "
                                            << static_cast<int>(scenario) << " humid " << humid);
            Level previous = levelAt(*base, 0, n);
            for (const double mass : {0.01, 5.0, 10.0, 10.01, 12.5, 20.0, 33.5, 33.51, 40.0, 40.01,
                                      50.0, 850.0, 1000.0, 1e5}) {
                const Level level = levelAt(*base, mass, n);
                EXPECT_TRUE(level.AtLeast(previous)) << mass << " kg";
                previous = level;
            }
            if (scenario == LoadScenario::ProductBearsLoad || n < 2) {
                const Level last = levelAt(*base, kLastMassRowAbove + 0.01, n);
                for (const double mass : {50.0, 1000.0, 1e5, 1e9}) {
                    EXPECT_EQ(levelAt(*base, mass, n), last) << mass << " kg";
                }
            }
        }
    });
}

}  // namespace
}  // namespace tarvex
