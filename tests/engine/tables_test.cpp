// The requirement tables, their table positions and the grade selection.

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "engine/burst_tear_tables.h"
#include "engine/calculate.h"
#include "engine/ect_table.h"
#include "engine/grade_table.h"
#include "tests/engine/row_names.h"

namespace tarvex {
namespace {

// --- Table contents: labels, the odd cell, and the orderings a typo would break.

// A requirement never rises to the right (a larger proportion or box) and
// never falls downwards (a larger force or mass); cells are 1-based.
template <typename Cell>
void ExpectFallsAcrossAndRisesDown(int rows, int columns, Cell cell) {
    // The walk starts at 1 because index 0 can hold labels, as it does in EctTable. Each cell is
    // compared only with its left and upper neighbours, which is enough to order whole rows and
    // columns. Equal neighbours pass.
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            if (c > 1) {
                EXPECT_LE(cell(r, c), cell(r, c - 1)) << r << "," << c;
            }
            // The first row has no requirement above it. In EctTable the entry above cell (1, 1)
            // is the label 6, and comparing the requirement 3.3 with it would fail a correct
            // table.
            if (r > 1) {
                EXPECT_GE(cell(r, c), cell(r - 1, c)) << r << "," << c;
            }
        }
    }
}

// Row 0 and column 0 of EctTable hold the labels that the lookups rely on. Forces start at 1000
// and go up by 250, so row 17 is 1000 + 250 * 16 = 5000. Proportions go up by 1 from 6 in column 1
// to 20 in column 15.
TEST(EctTable, LabelsAndShape) {
    for (int r = 1; r <= kEctForceRows; ++r)
        EXPECT_EQ(EctTable[r][0], 1000.0 + 250.0 * (r - 1)) << r;
    for (int c = 1; c <= kEctProportionColumns; ++c) EXPECT_EQ(EctTable[0][c], c + 5.0) << c;
    // The force limit must equal the last row's label, so adding or removing a row means moving
    // the limit too.
    EXPECT_EQ(EctForceLimit, EctTable[kEctForceRows][0]);
    EXPECT_EQ(EctTable[14][1], 13.5);  // as in the standard, not 13.9
    EXPECT_EQ(EctTable[1][1], 3.3);
    EXPECT_EQ(EctTable[17][15], 4.9);
    EXPECT_EQ(EctTable[11][5], 6.8);
    ExpectFallsAcrossAndRisesDown(kEctForceRows, kEctProportionColumns,
                                  [](int r, int c) { return EctTable[r][c]; });
}

// Both tables are called with the mass row first and the size column second, and share one shape.
// The single cells catch a swapped index or a shifted table, which the ordering check alone could
// miss.
TEST(BurstTearTables, CornersAndOrdering) {
    EXPECT_EQ(BurstTable(1, 1), 1.1);
    EXPECT_EQ(BurstTable(7, 10), 0.9);
    EXPECT_EQ(BurstTable(5, 1), 2.0);
    EXPECT_EQ(TearTable(1, 1), 8.0);
    EXPECT_EQ(TearTable(7, 5), 10.0);
    EXPECT_EQ(TearTable(7, 10), 6.0);
    for (const RequirementTable* table : {&BurstTable, &TearTable}) {
        ExpectFallsAcrossAndRisesDown(kMassRows, kSizeColumns,
                                      [table](int r, int c) { return (*table)(r, c); });
    }
}

// The number in a mark follows from the index: three-layer grades use 20 + i, so grade 4 ends in
// 24, and five-layer grades use 30 + i - 7, so grade 8 ends in 31. The prefixes are spelled as
// UTF-8 bytes because a Latin T looks the same as the Cyrillic letter but would not compare equal.
TEST(GradeTable, MarksAreCyrillicAndValuesRise) {
    const std::string threeLayer = "\xD0\xA2-";  // U+0422 and a hyphen-minus
    const std::string fiveLayer = "\xD0\x9F-";   // U+041F
    for (int i = 1; i <= kGradeCount; ++i) {
        const GradeRow& row = GradeTable[i];
        const std::string mark(row.mark);
        const bool five = i >= kFirstFiveLayerGrade;
        EXPECT_EQ(mark,
                  (five ? fiveLayer : threeLayer) + std::to_string(five ? 30 + i - 7 : 20 + i))
            << i;
        // Strength has to rise strictly only within one board type. The first grade of each type
        // is skipped, since the entry before it is either index 0 or the last grade of the other
        // type.
        if (i != kFirstThreeLayerGrade && i != kFirstFiveLayerGrade) {
            EXPECT_GT(row.sprd, GradeTable[i - 1].sprd) << i;
            EXPECT_GT(row.sprr, GradeTable[i - 1].sprr) << i;
            EXPECT_GT(row.stk, GradeTable[i - 1].stk) << i;
        }
    }
    EXPECT_EQ(GradeTable[4].sprd, 1.2);
    EXPECT_EQ(GradeTable[7].stk, 7.0);
    EXPECT_EQ(GradeTable[14].sprr, 21.0);
}

// --- Table positions

// A NaN never comes from number entry, but a caller that fills BoxInput
// itself must not reach an undefined integer conversion.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One lookup row: key is the measured quantity and position the 1-based table row or column
// expected for it. The four lookup suites below share it.
struct PositionCase {
    const char* name;
    double key;
    int position;
};

// Up to 125 the column is 1. Above that, the expected columns agree with key / 25 - 3 rounded half
// to even and capped at 10: 137.5 gives 2.5 and stays in column 2, while 162.5 gives 3.5 and moves
// to column 4. Bounds therefore fall alternately to the lower and the higher column, and plain
// half-up rounding would break these rows.
class SizeColumnTest : public ::testing::TestWithParam<PositionCase> {};
TEST_P(SizeColumnTest, Band) { EXPECT_EQ(SizeColumnFor(GetParam().key), GetParam().position); }
INSTANTIATE_TEST_SUITE_P(
    Bands, SizeColumnTest,
    ::testing::Values(
        PositionCase{"Negative", -5, 1}, PositionCase{"Zero", 0, 1},
        PositionCase{"NotANumber", kNaN, 1}, PositionCase{"StartBox", 100, 1},
        PositionCase{"FirstBound", 125, 1}, PositionCase{"JustAboveFirstBound", 125.001, 2},
        PositionCase{"HalfToEvenStays", 137.5, 2}, PositionCase{"JustAboveHalf", 137.501, 3},
        PositionCase{"JustBelowHalfUp", 162.499, 3}, PositionCase{"HalfToEvenUp", 162.5, 4},
        PositionCase{"Column4Upper", 187.5, 4}, PositionCase{"Column5", 200, 5},
        PositionCase{"Column6Lower", 212.5, 6}, PositionCase{"Column6Upper", 237.5, 6},
        PositionCase{"Column8Lower", 262.5, 8}, PositionCase{"Column8Upper", 287.5, 8},
        PositionCase{"Column9", 300, 9}, PositionCase{"Column10Lower", 312.5, 10},
        PositionCase{"FormulaGivesEleven", 337.5, 10}, PositionCase{"Capped", 340, 10},
        PositionCase{"LastBound", 350, 10}, PositionCase{"BeyondLastBound", 351, 10}),
    RowName<PositionCase>);

// Up to 10 the row is 1. Above that, the expected rows agree with (key - 1) / 5 rounded half to
// even and capped at 7: 13.5 gives 2.5 and row 2, 18.5 gives 3.5 and row 4, and 38.5 gives 7.5,
// which rounds to 8 and is capped.
class MassRowTest : public ::testing::TestWithParam<PositionCase> {};
TEST_P(MassRowTest, Band) { EXPECT_EQ(MassRowFor(GetParam().key), GetParam().position); }
INSTANTIATE_TEST_SUITE_P(
    Bands, MassRowTest,
    ::testing::Values(PositionCase{"Negative", -3, 1}, PositionCase{"StartBox", 3, 1},
                      PositionCase{"NotANumber", kNaN, 1}, PositionCase{"FirstBound", 10, 1},
                      PositionCase{"JustAboveFirstBound", 10.001, 2}, PositionCase{"Row2", 10.5, 2},
                      PositionCase{"HalfToEvenStays", 13.5, 2},
                      PositionCase{"JustAboveHalf", 13.501, 3},
                      PositionCase{"HalfToEvenUp", 18.5, 4}, PositionCase{"Row4", 20, 4},
                      PositionCase{"Row4Upper", 23.5, 4}, PositionCase{"Row5", 23.501, 5},
                      PositionCase{"Row6Lower", 28.5, 6}, PositionCase{"Row6Upper", 33.5, 6},
                      PositionCase{"Row7", 34, 7}, PositionCase{"FormulaGivesEight", 38.5, 7},
                      PositionCase{"LastBound", 40, 7}, PositionCase{"BeyondLastBound", 41, 7}),
    RowName<PositionCase>);

// Above 1000 the expected row is the one whose label is nearest to the force plus 250, with ties
// going to the even row. For 3175.2 that sum is 3425.2, nearest to the label 3500 in row 11. For
// 1125 it is 1375, halfway between rows 2 and 3, so row 2 is expected. At 4875 the tie would go to
// row 18, so the cap of 17 applies.
class EctRowTest : public ::testing::TestWithParam<PositionCase> {};
TEST_P(EctRowTest, Row) { EXPECT_EQ(EctRowForForce(GetParam().key), GetParam().position); }
INSTANTIATE_TEST_SUITE_P(
    Rows, EctRowTest,
    ::testing::Values(
        PositionCase{"Negative", -88.2, 1}, PositionCase{"Zero", 0, 1},
        PositionCase{"NotANumber", kNaN, 1}, PositionCase{"FirstLabel", 1000, 1},
        PositionCase{"JustAboveFirstLabel", 1000.01, 2}, PositionCase{"NearestToPPlus250", 1029, 2},
        PositionCase{"HalfToEvenDown", 1125, 2}, PositionCase{"HalfToEvenUp", 1375, 4},
        PositionCase{"Middle", 3175.2, 11}, PositionCase{"JustBelowEighteen", 4874.99, 17},
        PositionCase{"FormulaGivesEighteen", 4875, 17}, PositionCase{"ForceLimit", 5000, 17},
        PositionCase{"BeyondLimit", 5000.01, 17}, PositionCase{"Huge", 1e300, 17}),
    RowName<PositionCase>);

// Here a tie goes to the higher column, unlike the three lookups above. The row for 9.5 shows the
// difference: it lies halfway between the labels 9 and 10 and must give column 5, where half to
// even would give 4. Keys outside the labels 6 to 20 take the nearest end column.
class EctColumnTest : public ::testing::TestWithParam<PositionCase> {};
TEST_P(EctColumnTest, Column) {
    EXPECT_EQ(EctColumnForProportion(GetParam().key), GetParam().position);
}
INSTANTIATE_TEST_SUITE_P(
    Columns, EctColumnTest,
    ::testing::Values(PositionCase{"Zero", 0, 1}, PositionCase{"NotANumber", kNaN, 1},
                      PositionCase{"BelowFirstLabel", 5.99, 1}, PositionCase{"FirstLabel", 6, 1},
                      PositionCase{"JustBelowHalf", 6.49, 1},
                      PositionCase{"HalfGoesHigher", 6.5, 2}, PositionCase{"StartBox", 9.5, 5},
                      PositionCase{"Nearest", 11.104761904761904, 6},
                      PositionCase{"BelowLastHalf", 19.49, 14}, PositionCase{"LastHalf", 19.5, 15},
                      PositionCase{"LastLabel", 20, 15},
                      PositionCase{"AboveLastLabel", 2007.5, 15}),
    RowName<PositionCase>);

// --- Burst and tear through the calculation

struct BurstTearCase {
    const char* name;
    double length, width, height, grossMass;
    // The smallest of the three dimensions, whichever one it is. A negative one counts as smallest
    // too, so -200 is kept as the basis and leads to the first column.
    double sizeBasis;
    const char* burstText;
    const char* tearText;
};

class BurstTearTest : public ::testing::TestWithParam<BurstTearCase> {};

TEST_P(BurstTearTest, ReadsCells) {
    const BurstTearCase& c = GetParam();
    BoxInput input;
    input.length = c.length;
    input.width = c.width;
    input.height = c.height;
    input.grossMass = c.grossMass;
    // The product bears the load: no other step can fail or matters here.
    input.productBearsLoad = true;
    CalcResult result;
    // The separator passed here shows up in the result texts, which is why the rows expect "1,1"
    // and not "1.1".
    Calculate(input, U',', result);
    EXPECT_EQ(result.sizeBasis, c.sizeBasis);
    EXPECT_EQ(result.burstText, c.burstText);
    EXPECT_EQ(result.tearText, c.tearText);
    // These two checks tie the numbers to the row and column that the result itself reports. The
    // expected texts above are what pin down the right cell, since a wrong position would still
    // agree with itself here.
    EXPECT_EQ(result.burst, BurstTable(result.massRow, result.sizeColumn));
    EXPECT_EQ(result.tear, TearTable(result.massRow, result.sizeColumn));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BurstTearTest,
    ::testing::Values(BurstTearCase{"StartBox", 300, 200, 100, 3, 100, "1,1", "8"},
                      BurstTearCase{"OnlySmallestDimensionCounts", 1000, 1000, 120, 3, 120, "1,1",
                                    "8"},
                      BurstTearCase{"LengthSmallest", 150, 400, 300, 3, 150, "0,9", "6"},
                      BurstTearCase{"LastRowLastColumn", 400, 350, 500, 40, 350, "0,9", "6"},
                      BurstTearCase{"MiddleCell", 300, 200, 250, 20, 200, "1,1", "8"},
                      BurstTearCase{"HeaviestSmallest", 50, 60, 70, 30, 50, "2", "16"},
                      BurstTearCase{"NegativeDimension", 300, -200, 100, 3, -200, "1,1", "8"}),
    RowName<BurstTearCase>);

// --- Grade selection

struct GradeCase {
    const char* name;
    BoardType board;
    LoadScenario scenario;
    double force;
    double burst;
    double tear;
    double edgeCrush;
    const char* gradeText;
    int gradeIndex;
};

class SelectGradeTest : public ::testing::TestWithParam<GradeCase> {};

// SelectGrade takes the board type from the input but the scenario, force and requirements from
// the result, so in normal use those result fields must be filled before it is called.
TEST_P(SelectGradeTest, NamesGrade) {
    const GradeCase& c = GetParam();
    BoxInput input;
    input.boardType = c.board;
    CalcResult result;
    result.scenario = c.scenario;
    result.compressionForce = c.force;
    result.burst = c.burst;
    result.tear = c.tear;
    result.edgeCrush = c.edgeCrush;
    SelectGrade(input, result);
    EXPECT_EQ(result.gradeText, c.gradeText);
    EXPECT_EQ(result.gradeIndex, c.gradeIndex);
}

constexpr auto kThree = BoardType::ThreeLayer;
constexpr auto kFive = BoardType::FiveLayer;
constexpr auto kNormal = LoadScenario::Normal;
constexpr auto kCutouts = LoadScenario::Cutouts;
constexpr auto kProductLoad = LoadScenario::ProductBearsLoad;

// A requirement equal to a grade's value counts as met: edge crush 7.0 equals the stk of grade 7,
// which is named, while 7.6 is beyond every three-layer grade and gives index 0. When the product
// bears the load, edge crush and the force limit play no part, so a force of 6000 still gives
// grade 4. The two force limit rows differ only in the force, 5000 against 5000.04.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectGradeTest,
    ::testing::Values(
        GradeCase{"StartValuesStopAtEqualTear", kThree, kNormal, 617.4, 1.1, 8, 2.2, "Т-24", 4},
        GradeCase{"ProductLoadIgnoresEdgeCrush", kThree, kProductLoad, 0, 1.1, 8, 0, "Т-24", 4},
        GradeCase{"EqualTearStopsAtT26", kThree, kNormal, 2000, 1.3, 10, 5.0, "Т-26", 6},
        GradeCase{"EveryFiveLayerGradeExceeds", kFive, kNormal, 617.4, 0.9, 6, 2.2, "П-31", 8},
        GradeCase{"EqualEdgeCrushReaches", kThree, kCutouts, 4000, 0.7, 4, 7.0, "Т-27", 7},
        // The stopping grade falls short: the next stronger grade is named.
        GradeCase{"FiveLayerStartValuesNextStronger", kFive, kNormal, 617.4, 1.1, 8, 2.2, "П-32",
                  9},
        GradeCase{"EdgeCrushBetweenGrades", kFive, kNormal, 4998, 1.1, 8, 9.8, "П-34", 11},
        GradeCase{"BurstBetweenGrades", kFive, kNormal, 617.4, 1.5, 12, 2.2, "П-33", 10},
        GradeCase{"ThreeLayerEdgeCrushBetweenGrades", kThree, kNormal, 1500, 0.7, 4, 3.3, "Т-23",
                  3},
        // Even the strongest grade falls short.
        GradeCase{"TearAboveStrongest", kThree, kNormal, 617.4, 1.5, 12, 2.2, "экспериментально",
                  0},
        GradeCase{"TearAboveStrongestProductLoad", kThree, kProductLoad, 0, 1.5, 12, 0,
                  "экспериментально", 0},
        GradeCase{"BurstAboveStrongest", kThree, kNormal, 617.4, 2.0, 8, 2.2, "экспериментально",
                  0},
        GradeCase{"EdgeCrushAboveStrongest", kThree, kNormal, 3500, 1.1, 8, 7.6, "экспериментально",
                  0},
        // The force limit: the computed force, not its display.
        GradeCase{"ForceAtLimit", kFive, kNormal, 5000, 1.1, 7, 4.9, "П-31", 8},
        GradeCase{"ForceJustAboveLimit", kFive, kNormal, 5000.04, 1.1, 7, 4.9, "экспериментально",
                  0},
        GradeCase{"NoForceLimitWhenProductBears", kThree, kProductLoad, 6000, 1.1, 8, 0, "Т-24",
                  4}),
    RowName<GradeCase>);

// Runs the whole path from typed text to grade. ReadBoxNumbers has to fill the input before
// Calculate uses it, and its texts stand in the order length, width, height, mass. The expected
// grade is the same as in the FiveLayerStartValuesNextStronger row, which hands its requirements
// straight to SelectGrade, so a failure here alone points to the earlier steps.
TEST(Calculate, FiveLayerStartValuesNameTheNextStrongerGrade) {
    BoxInput input{.stackCount = 8, .boardType = BoardType::FiveLayer};
    ReadBoxNumbers({"300", "200", "100", "3"}, U',', input);
    CalcResult result;
    Calculate(input, U',', result);
    EXPECT_EQ(result.gradeText, "П-32");
    EXPECT_EQ(result.gradeIndex, 9);
}

}  // namespace
}  // namespace tarvex
