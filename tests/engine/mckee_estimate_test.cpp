// The McKee estimate against figures worked out by hand:
// BCT = 5.87 · E · √(t · (2 · (L + W))).

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/mckee_estimate.h"
#include "tests/engine/row_names.h"

namespace tarvex {
namespace {

constexpr char32_t kComma = U',';

struct EstimateRow {
    std::string name;
    BoardType board;
    const char* thicknessText;  // "" takes the board type's default
    double length, width;
    double force;     // P, N
    int chosenGrade;  // the calculation's grade, 0 for none
    int grade;        // the grade looked at
    // By hand:
    double thicknessMm;
    double strength;
    const char* strengthText;
    const char* ratioText;  // "" where there is no ratio
    bool fallsShort;
};

class McKeeEstimateTable : public ::testing::TestWithParam<EstimateRow> {};

TEST_P(McKeeEstimateTable, MatchesTheFigureWorkedByHand) {
    const EstimateRow& row = GetParam();
    BoxInput input{.length = row.length, .width = row.width, .boardType = row.board};
    CalcResult result;
    result.compressionForce = row.force;
    result.gradeIndex = row.chosenGrade;
    const double thickness = *row.thicknessText == '\0'
                                 ? DefaultThickness(row.board).mm
                                 : ParseThickness(row.thicknessText, kComma).value();
    EXPECT_EQ(thickness, row.thicknessMm);

    const McKeeEstimates family = EstimateGrades(input, result, thickness, kComma);
    const auto it = std::find_if(family.begin(), family.end(),
                                 [&](const McKeeEstimate& e) { return e.gradeIndex == row.grade; });
    ASSERT_NE(it, family.end()) << "the grade is not of the board type";
    EXPECT_NEAR(it->strength, row.strength, 1e-9);
    EXPECT_EQ(it->strengthText, row.strengthText);
    EXPECT_EQ(it->ratioText, row.ratioText);
    EXPECT_EQ(it->ratio.has_value(), *row.ratioText != '\0');
    EXPECT_EQ(it->fallsShort, row.fallsShort);
    EXPECT_EQ(std::count_if(family.begin(), family.end(),
                            [](const McKeeEstimate& e) { return e.reported; }),
              row.chosenGrade == 0 ? 0 : 1);
    EXPECT_EQ(it->reported, row.grade == row.chosenGrade);
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, McKeeEstimateTable,
    ::testing::Values(
        // 5,87 · 4,6 = 27,002; √(4 · 1000) = 63,2456; BCT = 1707,76 Н; / 1000 Н.
        EstimateRow{"ThreeLayerDefaultFourMm", BoardType::ThreeLayer, "", 300, 200, 1000, 4, 4, 4,
                    1707.7564275973314, "1708", "1,70", false},
        // 5,87 · 6 = 35,22; √(7 · 1400) = 98,995; BCT = 3486,60 Н; / 2000 Н.
        EstimateRow{"FiveLayerDefaultSevenMm", BoardType::FiveLayer, "", 400, 300, 2000, 9, 9, 7,
                    3486.6021166746286, "3487", "1,74", false},
        // A typed B flute: 5,87 · 2,2 · √(3 · 700) = 591,79 Н < P = 617,4 Н;
        // 0,9585 is cut to 0,95.
        EstimateRow{"TypedThicknessFallsShort", BoardType::ThreeLayer, "3", 200, 150, 617.4, 2, 1,
                    3, 591.7938252465972, "592", "0,95", true},
        // No grade named (beyond the edge crush table): every grade is still
        // estimated, none is marked.
        EstimateRow{"NoGradeNamed", BoardType::FiveLayer, "4,5", 500, 300, 6000, 0, 14, 4.5,
                    5.87 * 17.0 * 84.852813742385702, "8467", "1,41", false},
        // The product bears the load: P = 0, no ratio.
        EstimateRow{"ProductBearsTheLoad", BoardType::ThreeLayer, "4,5", 500, 300, 0, 1, 2, 4.5,
                    1494.2580500034123, "1494", "", false}),
    RowName<EstimateRow>);

TEST(McKeeEstimate, ThicknessMustBeAPositiveNumber) {
    for (const char* bad : {"", "0", "-4", "abc", "4,5 мм", "1e400"}) {
        EXPECT_EQ(ParseThickness(bad, kComma), std::nullopt) << bad;
    }
    EXPECT_EQ(ParseThickness("1,5", kComma), 1.5);
    EXPECT_EQ(ParseThickness("1.5", U'.'), 1.5);
}

TEST(McKeeEstimate, ABoxOfNoPositivePerimeterIsAnInvalidOperation) {
    try {
        McKeeStrength(4.6, 4, -100);
        FAIL() << "no error";
    } catch (const CalcError& error) {
        EXPECT_EQ(error.message(), kInvalidOperationMessage);
    }
}

TEST(McKeeEstimate, RatioTextKeepsTwoDecimals) {
    EXPECT_EQ(RatioText(1.4, kComma), "1,40");
    EXPECT_EQ(RatioText(0.999, kComma), "0,99");
    EXPECT_EQ(RatioText(12.0, U'.'), "12.00");
    EXPECT_EQ(RatioText(0.00001, kComma), "0,00");
}

}  // namespace
}  // namespace tarvex
