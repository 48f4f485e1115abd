/*
 * Checks ReadLeadingNumber, which reads a number from the start of UTF-16 text and reports its
 * value and where reading stopped. The first table covers texts that must return normally, and
 * both results are compared. The second covers texts too large for a double, where the call must
 * raise CalcError instead of returning. The name in a row becomes part of the test's name, so it
 * must be unique within its table and hold only letters, digits and underscores.
 */
#include "engine/read_leading_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "engine/calc_types.h"

namespace tarvex {
namespace {

struct ReadCase {
    const char* name;
    std::u16string text;
    double value;
    // One-based position of the character that ended the number, or 0 when the whole text was
    // accepted. In "300.5x" the x is the sixth character, so stop is 6. It can also lie one past
    // the end, as 2 for "-" and 1 for empty text.
    long stop;
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class ReadLeadingNumberTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadLeadingNumberTest, GivesValueAndStop) {
    const ReadCase& c = GetParam();
    const LeadingNumber got = ReadLeadingNumber(c.text);
    // The comparison is exact, so the text must round to the same double as the literal in the
    // row. Since -0.0 == 0.0, either sign of zero passes.
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.stop, c.stop);
}

// The 1 stands at the 5001st decimal place, so its weight of 10^-5001 cancels the exponent and the
// value is exactly 1. Neither power fits a double by itself.
const std::u16string kManyFractionZeros = u"0." + std::u16string(5000, u'0') + u"1e5001";

// An exponent mark is consumed even when no digits follow it: "300ex" keeps the value 300 but
// stops at 5, the x, and not at 4, the e.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadLeadingNumberTest,
    testing::Values(
        ReadCase{"WholeInteger", u"300", 300, 0}, ReadCase{"PointAndFraction", u"12.75", 12.75, 0},
        ReadCase{"FractionOnly", u".5", 0.5, 0}, ReadCase{"LonePoint", u".", 0, 0},
        ReadCase{"TrailingPoint", u"5.", 5, 0}, ReadCase{"ExponentWithoutMantissa", u"e5", 0, 0},
        ReadCase{"StopsAtLetterX", u"300.5x", 300.5, 6},
        ReadCase{"StopsAtCyrillicX", u"300\u0445200", 300, 4},
        ReadCase{"LeadingSpacesSkipped", u"   300", 300, 0},
        ReadCase{"TrailingSpaceStops", u"300 ", 300, 4},
        ReadCase{"TabIsNotSkipped", u"\t300", 0, 1}, ReadCase{"Minus", u"-300", -300, 0},
        ReadCase{"Plus", u"+300", 300, 0}, ReadCase{"SpacesThenSign", u"  -12.5", -12.5, 0},
        ReadCase{"SecondSignStops", u"300-5", 300, 4}, ReadCase{"SignThenLetter", u"-x", 0, 2},
        ReadCase{"SignAlone", u"-", 0, 2}, ReadCase{"SpacesAndSignOnly", u"  +", 0, 4},
        ReadCase{"Empty", u"", 0, 1}, ReadCase{"SpacesOnly", u"   ", 0, 4},
        ReadCase{"LetterFirst", u"abc", 0, 1}, ReadCase{"SecondPointStops", u"1.2.3", 1.2, 4},
        ReadCase{"CommaStops", u"300,5", 300, 4}, ReadCase{"Exponent", u"3e2", 300, 0},
        ReadCase{"ExponentUpperCaseSigned", u"125E-2", 1.25, 0},
        ReadCase{"ExponentWithFraction", u"1.5e+3", 1500, 0},
        ReadCase{"ExponentWithoutDigitsAtEnd", u"300e", 300, 5},
        ReadCase{"ExponentSignWithoutDigitsAtEnd", u"300e+", 300, 6},
        ReadCase{"ExponentWithoutDigitsBeforeLetter", u"300ex", 300, 5},
        ReadCase{"ExponentSignThenLetter", u"2.5E-x", 2.5, 6},
        ReadCase{"StopsAfterExponentDigits", u"1e2x3", 100, 4},
        ReadCase{"CarriageReturnStops", u"300\r\n", 300, 4},
        ReadCase{"FullwidthDigitIsNoDigit", u"\uFF13", 0, 1},
        ReadCase{"ArabicIndicDigitIsNoDigit", u"\u0663", 0, 1},
        ReadCase{"NegativeZero", u"-0", 0, 0}, ReadCase{"LeadingZeros", u"000300", 300, 0},
        ReadCase{"TenthRoundsLikeDouble", u"0.1", 0.1, 0},
        ReadCase{"LargestDouble", u"1.7976931348623157e308", DBL_MAX, 0},
        ReadCase{"TooSmallForDoubleIsZero", u"1e-400", 0, 0},
        ReadCase{"HugeNegativeExponentIsZero", u"1e-99999999999999999999", 0, 0},
        ReadCase{"ZeroWithHugeExponent", u"0e99999999999999999999", 0, 0},
        ReadCase{"HugeNegativeExponentStops", u"-5e-99999999999999999999x", 0, 25},
        ReadCase{"LongFractionBalancesExponent", kManyFractionZeros, 1, 0}),
    [](const testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

struct OverflowCase {
    const char* name;
    std::u16string text;
};

std::ostream& operator<<(std::ostream& os, const OverflowCase& c) { return os << c.name; }

class ReadLeadingNumberOverflowTest : public testing::TestWithParam<OverflowCase> {};

TEST_P(ReadLeadingNumberOverflowTest, RaisesFloatingPointOverflow) {
    try {
        ReadLeadingNumber(GetParam().text);
        FAIL() << "no error raised";
    } catch (const CalcError& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
}

// Overflow wins over a stop position: "1e400x200" must raise, not report the x at 6. The closest
// row is 1.8e308, as DBL_MAX is about 1.7977e308.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadLeadingNumberOverflowTest,
    testing::Values(OverflowCase{"BeyondDouble", u"1e400"},
                    OverflowCase{"NegativeBeyondDouble", u"-1e400"},
                    OverflowCase{"JustAboveLargestDouble", u"1.8e308"},
                    OverflowCase{"BeyondDoubleThenMore", u"1e400x200"},
                    OverflowCase{"BeyondExtended", u"1e5000"},
                    OverflowCase{"HugeExponent", u"1e99999999999999999999"},
                    OverflowCase{"HugeExponentManyDigits", u"123.456e+99999999999999999999999999"}),
    [](const testing::TestParamInfo<OverflowCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tarvex
