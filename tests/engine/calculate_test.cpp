// The calculation driver: input, scenario, compression and edge crush, and the
// texts the window receives, errors included.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "engine/calculate.h"
#include "engine/ect_table.h"
#include "tests/engine/row_names.h"

namespace tarvex {
namespace {

// Used both for reading the box's texts and for writing the results, so "0,25" is a number here
// while "2.5" is bad input.
constexpr char32_t kComma = U',';

// The four numbers are texts, as typed into the window, so that a case can hold bad or overflowing
// input. The stack count is an integer and bypasses the parsing.
struct Box {
    const char* length;
    const char* width;
    const char* height;
    const char* grossMass;
    int stackCount;
};

// The reference box of most cases. Its force of 617,4 fits 3 · 9.8 · 3 · 7: coefficient k, 9.8,
// gross mass, and the 7 boxes above the lowest of a stack of 8.
constexpr Box kStartBox{"300", "200", "100", "3", 8};

// The order of the fields matters, as the cases fill them by position: {true, false, true} means
// cutouts, no load on the product, humid storage. What is left out stays false or 0.
struct Flags {
    bool cutouts = false;
    bool productLoad = false;
    bool humid = false;
    // A plain number that RunCalculation casts to BoardType.
    int board = 0;
};

// Runs the calculation as the window does; returns the error message or "".
std::string RunCalculation(const Box& box, const Flags& flags, CalcResult& result) {
    try {
        // Sets everything except the four numbers, which ReadBoxNumbers fills in next without
        // touching these fields.
        BoxInput input{.stackCount = box.stackCount,
                       .boardType = static_cast<BoardType>(flags.board),
                       .hasCutouts = flags.cutouts,
                       .productBearsLoad = flags.productLoad,
                       .humidStorage = flags.humid};
        // Comes before Calculate, so bad text throws while the result is still untouched;
        // ReportsFirstBadText relies on that.
        ReadBoxNumbers({box.length, box.width, box.height, box.grossMass}, kComma, input);
        // The result is the caller's object, so texts filled in before a later step throws remain
        // visible. With a width of 0 the force "617,4" is there although the call reports an
        // error.
        Calculate(input, kComma, result);
    } catch (const CalcError& error) {
        // The message is copied into the returned string before the exception object is gone.
        return error.what();
    }
    return "";
}

TEST(Calculate, StartValuesGiveTheWindowsTexts) {
    CalcResult result;
    ASSERT_EQ(RunCalculation(kStartBox, {}, result), "");
    EXPECT_EQ(result.scenario, LoadScenario::Normal);
    // Compared exactly, since the coefficients are plain constants and not rounded results.
    EXPECT_EQ(result.k, 3.0);
    EXPECT_EQ(result.k0, 1.0);
    EXPECT_EQ(result.compressionForceText, "617,4");
    EXPECT_EQ(result.stackMassText, "50,6");
    EXPECT_EQ(result.edgeCrushText, "2,2");
    EXPECT_EQ(result.burstText, "1,1");
    EXPECT_EQ(result.tearText, "8");
    EXPECT_EQ(result.gradeText, "Т-24");
    EXPECT_EQ(result.gradeIndex, 4);
    EXPECT_EQ(result.sizeBasis, 100.0);
    EXPECT_EQ(result.massRow, 1);
    EXPECT_EQ(result.sizeColumn, 1);
}

// --- Scenario and coefficients

struct ScenarioCase {
    // Gives the flags and what they must select: k follows from the scenario, k0 from humid
    // storage, 1.86 instead of 1.0. When the product bears the load, k is 0 and humidity leaves k0
    // at 1.0.
    const char* name;
    Flags flags;
    LoadScenario scenario;
    double k;
    double k0;
};

class ScenarioTest : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(ScenarioTest, PicksScenarioAndCoefficients) {
    CalcResult result;
    ASSERT_EQ(RunCalculation(kStartBox, GetParam().flags, result), "");
    // The box is the same in each case, so a difference in scenario or coefficients can come from
    // the flags alone.
    EXPECT_EQ(result.scenario, GetParam().scenario);
    EXPECT_EQ(result.k, GetParam().k);
    EXPECT_EQ(result.k0, GetParam().k0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioTest,
    ::testing::Values(
        ScenarioCase{"NoBox", {}, LoadScenario::Normal, 3.0, 1.0},
        ScenarioCase{"Cutouts", {true, false, false}, LoadScenario::Cutouts, 0.6, 1.0},
        ScenarioCase{"CutoutsHumid", {true, false, true}, LoadScenario::Cutouts, 0.6, 1.86},
        ScenarioCase{"NormalHumid", {false, false, true}, LoadScenario::Normal, 3.0, 1.86},
        ScenarioCase{"ProductLoadWinsOverCutouts", {true, true, false}, LoadScenario::ProductBearsLoad, 0, 1.0},
        ScenarioCase{"ProductLoadIgnoresHumidity", {false, true, true}, LoadScenario::ProductBearsLoad, 0, 1.0}),
    RowName<ScenarioCase>);
// clang-format on

TEST(Calculate, ProductBearsLoadStillGivesBurstTearAndGrade) {
    CalcResult result;
    // Cutouts are set too, but the load on the product takes precedence. The compression steps,
    // and with them the division that a zero width would break, are not carried out.
    ASSERT_EQ(RunCalculation({"300", "0", "100", "3", 8}, {true, true, false}, result),
              "");  // width 0 is no error here
    // The labels get words instead of numbers, while the numeric fields below stay 0, as do the
    // table positions.
    EXPECT_EQ(result.compressionForceText, "не проводится");
    EXPECT_EQ(result.stackMassText, "не проводится");
    EXPECT_EQ(result.edgeCrushText, "не требуется");
    EXPECT_EQ(result.compressionForce, 0.0);
    EXPECT_EQ(result.stackMass, 0.0);
    EXPECT_EQ(result.edgeCrush, 0.0);
    EXPECT_EQ(result.forceRow, 0);
    EXPECT_EQ(result.proportionColumn, 0);
    // The same burst, tear and grade as for the start values: leaving out the compression steps
    // must not hold up these later ones.
    EXPECT_EQ(result.burstText, "1,1");
    EXPECT_EQ(result.tearText, "8");
    EXPECT_EQ(result.gradeText, "Т-24");
}

// --- Compression force, stacking mass and edge crush

struct CompressionCase {
    // Holds the expected state after success as well as after failure, because a failing
    // calculation keeps what its earlier steps have filled in.
    const char* name;
    Box box;
    Flags flags;
    const char* forceText;
    const char* stackMassText;
    double proportion;  // NaN: not reached, or not given exactly
    int column;         // 0: not reached
    int row;
    const char* edgeCrushText;  // "" when the step fails
    const char* error;          // "" when the calculation succeeds
};

class CompressionTest : public ::testing::TestWithParam<CompressionCase> {};

// Compares the fields even when an error is expected. ZeroWidth must show force and stacking mass
// but no edge crush, while ForceBeyondDouble must show none of the three.
TEST_P(CompressionTest, GivesTextsAndTablePosition) {
    const CompressionCase& c = GetParam();
    CalcResult result;
    // Not fatal, so the comparisons below still run and show how far the calculation got.
    EXPECT_EQ(RunCalculation(c.box, c.flags, result), c.error);
    EXPECT_EQ(result.compressionForceText, c.forceText);
    EXPECT_EQ(result.stackMassText, c.stackMassText);
    // NaN is not equal even to itself, so comparing with it would fail in any case; the marker has
    // to be recognised and skipped.
    if (!std::isnan(c.proportion)) {
        EXPECT_EQ(result.proportionIndex, c.proportion);
    }
    // Columns and rows that were reached count from 1, which leaves 0 free to mean that the lookup
    // did not take place.
    EXPECT_EQ(result.proportionColumn, c.column);
    EXPECT_EQ(result.forceRow, c.row);
    EXPECT_EQ(result.edgeCrushText, c.edgeCrushText);
    // Looks at the first character, since comparing the pointers would not tell whether the text
    // is empty.
    if (*c.error != '\0') {
        // A failing step leaves the later stages' texts unfilled.
        EXPECT_EQ(result.burstText, "");
        EXPECT_EQ(result.tearText, "");
        EXPECT_EQ(result.gradeText, "");
    }
}

// Marks a proportion that is not to be checked. It cannot be 0, because the case where the product
// bears the load expects exactly 0.
constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();
constexpr Flags kNormal{};
// Cutouts lower k from 3 to 0.6, so the start box's force drops to 0.6 · 9.8 · 3 · 7 = 123.48,
// shown as "123,5".
constexpr Flags kCutouts{true, false, false};
// Humidity multiplies the force by 1.86: 617.4 · 1.86 = 1148.364, shown as "1148,4".
constexpr Flags kNormalHumid{false, false, true};
// Both factors together: 123.48 · 1.86 = 229.67, shown as "229,7". Multiplying the already rounded
// 123.5 would give 229.71, so this case alone does not reveal early rounding.
constexpr Flags kCutoutsHumid{true, false, true};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CompressionTest,
    ::testing::Values(
        CompressionCase{"StartValues", kStartBox, kNormal, "617,4", "50,6", 9.5, 5, 1, "2,2", ""},
        CompressionCase{"HeavierBox", {"300", "200", "100", "5", 8}, kNormal, "1029", "84,4", 9.5, 5, 2, "2,5", ""},
        CompressionCase{"Cutouts", kStartBox, kCutouts, "123,5", "10,1", 9.5, 5, 1, "2,2", ""},
        CompressionCase{"Humid", kStartBox, kNormalHumid, "1148,4", "94,2", 9.5, 5, 3, "3", ""},
        CompressionCase{"CutoutsHumid", kStartBox, kCutoutsHumid, "229,7", "18,8", 9.5, 5, 1, "2,2", ""},
        CompressionCase{"SingleBox", {"300", "200", "100", "3", 1}, kNormal, "0", "0", 9.5, 5, 1, "2,2", ""},
        CompressionCase{"NoBoxes", {"300", "200", "100", "3", 0}, kNormal, "-88,2", "-7,2", 9.5, 5, 1, "2,2", ""},
        // Extended evaluation matters: double arithmetic would give 7,4 and 22.
        CompressionCase{"QuarterKilo", {"300", "200", "100", "0,25", 2}, kNormal, "7,3", "0,6", 9.5, 5, 1, "2,2", ""},
        CompressionCase{"ThreeQuarterKilo", {"300", "200", "100", "0,75", 2}, kNormal, "22,1", "1,8", 9.5, 5, 1, "2,2", ""},
        CompressionCase{"OneAndAQuarterKilo", {"300", "200", "100", "1,25", 2}, kNormal, "36,8", "3", 9.5, 5, 1, "2,2", ""},
        CompressionCase{"MiddleOfTable", {"380", "280", "300", "12", 10}, kNormal, "3175,2", "260,4", kNotGiven, 5, 11, "6,8", ""},
        CompressionCase{"RoundedRowAboveLast", {"400", "300", "250", "15", 12}, kNormal, "4851", "397,8", kNotGiven, 6, 17, "8,9", ""},
        CompressionCase{"RowEighteenIsSeventeen", {"300", "200", "100", "17", 11}, kNormal, "4998", "409,8", 9.5, 5, 17, "9,8", ""},
        CompressionCase{"BeyondForceLimit", {"600", "400", "400", "20", 10}, kNormal, "5292", "433,9", 14.5, 10, 17, "экспериментально", ""},
        CompressionCase{"ProportionBelowFirstLabel", {"100", "100", "100", "3", 8}, kNormal, "617,4", "50,6", 4.5, 1, 1, "3,3", ""},
        CompressionCase{"ProportionAboveLastLabel", {"300", "200", "0,1", "3", 8}, kNormal, "617,4", "50,6", 2007.5, 15, 1, "2,2", ""},
        CompressionCase{"ZeroWidth", {"300", "0", "100", "3", 8}, kNormal, "617,4", "50,6", kNotGiven, 0, 0, "", "Floating point division by zero"},
        CompressionCase{"ZeroLengthAndWidth", {"0", "0", "100", "3", 8}, kNormal, "617,4", "50,6", kNotGiven, 0, 0, "", "Invalid floating point operation"},
        CompressionCase{"OppositeLengthAndWidth", {"300", "-300", "100", "3", 8}, kNormal, "617,4", "50,6", kNotGiven, 0, 0, "", "Floating point division by zero"},
        CompressionCase{"ZeroLengthOnly", {"0", "200", "100", "3", 8}, kNormal, "617,4", "50,6", 2, 1, 1, "3,3", ""},
        CompressionCase{"ZeroHeight", {"300", "200", "0", "3", 8}, kNormal, "617,4", "50,6", kNotGiven, 0, 0, "", "Floating point division by zero"},
        CompressionCase{"ZeroWidthAndHeight", {"300", "0", "0", "3", 8}, kCutouts, "123,5", "10,1", kNotGiven, 0, 0, "", "Floating point division by zero"},
        CompressionCase{"ProportionBeyondDouble", {"300", "200", "1E-320", "3", 8}, kNormal, "617,4", "50,6", kNotGiven, 0, 0, "", "Floating point overflow"},
        CompressionCase{"ForceBeyondDouble", {"300", "200", "100", "1E307", 100}, kNormal, "", "", kNotGiven, 0, 0, "", "Floating point overflow"},
        CompressionCase{"TenfoldForceBeyondInt64", {"300", "200", "100", "1E300", 8}, kNormal, "", "", kNotGiven, 0, 0, "", "Invalid floating point operation"},
        // n - 1 wraps as 32-bit arithmetic does: INT32_MIN - 1 is INT32_MAX.
        CompressionCase{"StackCountWraps", {"300", "200", "100", "1", std::numeric_limits<std::int32_t>::min()}, kNormal, "63136019221,8", "5177153576,2", 9.5, 5, 17, "экспериментально", ""},
        CompressionCase{"ProductBearsLoadWithZeroWidth", {"300", "0", "100", "3", 8}, {false, true, false}, "не проводится", "не проводится", 0, 0, 0, "не требуется", ""}),
    RowName<CompressionCase>);
// clang-format on

// --- ReadBoxNumbers

TEST(ReadBoxNumbers, ReadsTheFourNumbersAndLeavesTheRest) {
    // The fields that are not numbers start with values other than their defaults where possible,
    // so that a function resetting them would be noticed.
    BoxInput input{.stackCount = 42,
                   .boardType = BoardType::FiveLayer,
                   .hasCutouts = true,
                   .humidStorage = true};
    // Covers the lenient forms: blanks around the number, no digit before the comma, an exponent,
    // and a sign directly before the comma. A negative mass is accepted at this stage.
    ReadBoxNumbers({" 300 ", ",5", "1e2", "-,5"}, kComma, input);
    EXPECT_EQ(input.length, 300.0);
    EXPECT_EQ(input.width, 0.5);
    EXPECT_EQ(input.height, 100.0);
    EXPECT_EQ(input.grossMass, -0.5);
    EXPECT_EQ(input.stackCount, 42);
    EXPECT_EQ(input.boardType, BoardType::FiveLayer);
    EXPECT_TRUE(input.hasCutouts);
    // Not named in the initialiser above, so it starts as false and must stay so.
    EXPECT_FALSE(input.productBearsLoad);
    EXPECT_TRUE(input.humidStorage);
}

struct InputErrorCase {
    const char* name;
    Box box;
    // The exact text to expect. It depends on the size of the number: 1E400 is read but does not
    // fit a double and gives the overflow message, while 1E5000 is refused as not being a valid
    // value.
    const char* message;
};

class ReadBoxNumbersErrorTest : public ::testing::TestWithParam<InputErrorCase> {};

// The texts are read in the order length, width, height, gross mass, and the first failure ends
// the reading. With "abc" as width and "xyz" as height only 'abc' is named, and an overflow in the
// width comes before a bad height.
TEST_P(ReadBoxNumbersErrorTest, ReportsFirstBadText) {
    CalcResult result;
    EXPECT_EQ(RunCalculation(GetParam().box, {}, result), GetParam().message);
    // Nothing was calculated: no label changes.
    EXPECT_EQ(result.compressionForceText, "");
    EXPECT_EQ(result.gradeText, "");

    // The form without an exception reports the same first message.
    const Box& box = GetParam().box;
    BoxInput input;
    // Starts with a text of its own, so the test also shows that the message is replaced and not
    // left alone or appended to.
    std::string message = "earlier message";
    // This overload reports failure by returning false and filling in the message, where the other
    // one throws.
    EXPECT_FALSE(
        ReadBoxNumbers({box.length, box.width, box.height, box.grossMass}, kComma, input, message));
    EXPECT_EQ(message, GetParam().message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ReadBoxNumbersErrorTest,
    ::testing::Values(
        InputErrorCase{"DotInLength", {"2.5", "200", "100", "3", 8}, "'2.5' is not a valid floating point value"},
        InputErrorCase{"EmptyLength", {"", "200", "100", "3", 8}, "'' is not a valid floating point value"},
        InputErrorCase{"GroupedLength", {"1 000", "200", "100", "3", 8}, "'1 000' is not a valid floating point value"},
        InputErrorCase{"WidthBeforeHeight", {"300", "abc", "xyz", "3", 8}, "'abc' is not a valid floating point value"},
        InputErrorCase{"GrossMassLast", {"300", "200", "100", "три", 8}, "'три' is not a valid floating point value"},
        InputErrorCase{"LengthBeyondDouble", {"1E400", "200", "100", "3", 8}, "Floating point overflow"},
        InputErrorCase{"OverflowBeforeLaterBadText", {"300", "1E400", "x", "3", 8}, "Floating point overflow"},
        InputErrorCase{"ExponentTooLong", {"1E5000", "200", "100", "3", 8}, "'1E5000' is not a valid floating point value"}),
    RowName<InputErrorCase>);
// clang-format on

TEST(Calculate, ResultsDoNotDependOnAnEarlierCalculation) {
    // The first box goes beyond the force limit, where the edge crush is given in words, so
    // anything carried over would show in the second result.
    CalcResult first;
    ASSERT_EQ(RunCalculation({"600", "400", "400", "20", 10}, {}, first), "");
    // A fresh object, so the test is about state kept outside the result and not about reusing one
    // CalcResult for two calculations.
    CalcResult second;
    ASSERT_EQ(RunCalculation(kStartBox, {}, second), "");
    EXPECT_EQ(second.gradeText, "Т-24");
    EXPECT_EQ(second.edgeCrushText, "2,2");
}

}  // namespace
}  // namespace tarvex
