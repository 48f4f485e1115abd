// Number entry, number text, display rounding and the digits-to-value rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/calc_types.h"
#include "engine/compression_constants.h"
#include "engine/decimal_value.h"
#include "engine/extended_math.h"
#include "engine/number_text.h"
#include "engine/number_text_detail.h"
#include "tests/engine/number_paths/reference_number_paths.h"
#include "tests/engine/row_names.h"

namespace tarvex {
namespace {

// The separator the tables use unless a row is about separators. ParseNumberErrorTest passes it
// for every row, which is why "2.5" counts as an error there.
constexpr char32_t kComma = U',';

// The ten value bytes of an x87 extended number: a 64-bit significand whose top bit is the
// explicit integer bit, then a 15-bit exponent biased by 16383 with the sign above it.
struct ExtendedBits {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
};

// Copies bytes 0 to 7 and 8 to 9 separately, which relies on the little-endian x87 layout. The
// remaining bytes of a long double are padding with unspecified content, so comparing whole
// objects with memcmp could report a difference between equal values.
ExtendedBits BitsOf(long double value) {
    ExtendedBits bits{};
    std::memcpy(&bits.significand, &value, 8);
    std::memcpy(&bits.signAndExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return bits;
}

// Stricter than == on zeros, where 0.0 and -0.0 differ here, and looser on NaN, where two with the
// same bits match. The tests depend on the first point to catch a lost sign.
bool SameExtended(long double a, long double b) {
    const ExtendedBits x = BitsOf(a);
    const ExtendedBits y = BitsOf(b);
    return x.significand == y.significand && x.signAndExponent == y.signAndExponent;
}

// The text is quoted exactly as typed, so "  12a " keeps its outer spaces inside the quotes.
std::string ParseError(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

// Exact decimal digits of (2 * significand + 1) * 2^twos * 5^fives, in base
// 10^9 limbs (least significant first): an oracle independent of the engine.
std::string OddMultipleDigits(std::uint64_t significand, unsigned twos, unsigned fives) {
    constexpr std::uint64_t kBase = 1000000000;
    std::vector<std::uint64_t> limbs;
    // Splits the significand into base 10^9 limbs: 18446744073709551615 becomes 709551615,
    // 446744073 and 18. A zero significand leaves the list empty, and the first multiplyAdd below
    // then pushes the 1.
    for (std::uint64_t v = significand; v != 0; v /= kBase) limbs.push_back(v % kBase);
    // Schoolbook multiplication in place. A limb is below 10^9 and the largest factor used is
    // 2^29, so limb * factor + carry stays below about 5.4 * 10^17 and cannot overflow 64 bits.
    const auto multiplyAdd = [&limbs](std::uint64_t factor, std::uint64_t carry) {
        for (std::uint64_t& limb : limbs) {
            const std::uint64_t product = limb * factor + carry;
            limb = product % kBase;
            carry = product / kBase;
        }
        // What is carried out of the top limb becomes new limbs. Since this stops at zero, the top
        // limb is non-zero and the final text gets no leading zeros.
        while (carry != 0) {
            limbs.push_back(carry % kBase);
            carry /= kBase;
        }
    };
    // Must come first, while the limbs still hold the bare significand s: it forms 2s + 1, which
    // is the point halfway between s and s + 1 counted in half units.
    multiplyAdd(2, 1);
    // 2^29 is the largest power of two below 10^9, so the factor stays in the range multiplyAdd
    // can take. For twos = 1198 this runs 41 times and leaves 2^9 for the next line.
    for (; twos >= 29; twos -= 29) multiplyAdd(std::uint64_t{1} << 29, 0);
    multiplyAdd(std::uint64_t{1} << twos, 0);
    // 5^12 is the largest power of five below 10^9. The zero to eleven fives left over are
    // multiplied in one at a time.
    for (; fives >= 12; fives -= 12) multiplyAdd(244140625, 0);  // 5^12
    for (; fives > 0; --fives) multiplyAdd(5, 0);
    // The top limb is printed as it is, but each lower limb stands for exactly nine digits and
    // needs its leading zeros back. The limbs {5, 1} must read 1000000005, not 15.
    std::string digits = std::to_string(limbs.back());
    for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
        const std::string part = std::to_string(*limb);
        digits += std::string(9 - part.size(), '0') + part;
    }
    return digits;
}

// --- The two factors are the extended values the standard's decimals round to.

TEST(ExtendedConstants, GravityFactorBits) {
    const ExtendedBits bits = BitsOf(kGravityFactor);
    // In hexadecimal 9.8 is 9.CCCC... without end. The part cut off after 16 digits is 0.8 of the
    // last place, so the final C rounds up to D.
    EXPECT_EQ(bits.significand, 0x9CCCCCCCCCCCCCCDull);
    EXPECT_EQ(bits.signAndExponent, 16383 + 3);  // 2^3 <= 9.8 < 2^4: significand * 2^-60
    EXPECT_TRUE(SameExtended(kGravityFactor,
                             std::ldexp(static_cast<long double>(0x9CCCCCCCCCCCCCCDull), -60)));
    // The arguments are the digits before the point, the digits after it, a power of ten and the
    // sign, so this reads 98 * 10^-1. The optional is dereferenced directly because the value is
    // far inside the range.
    EXPECT_TRUE(SameExtended(kGravityFactor, *DecimalDigitsToExtended("98", {}, -1, false)));
    // A double keeps 53 significant bits, so widening it fills the low 11 bits of the significand
    // with zeros, which the constant's ending in CCD does not have.
    EXPECT_NE(static_cast<long double>(9.8), kGravityFactor);  // not the double
}

TEST(ExtendedConstants, StackMassFactorBits) {
    const ExtendedBits bits = BitsOf(kStackMassFactor);
    EXPECT_EQ(bits.significand, 0xA7EF9DB22D0E5604ull);
    EXPECT_EQ(bits.signAndExponent, 16383 - 4);  // 2^-4 <= 0.082 < 2^-3: significand * 2^-67
    EXPECT_TRUE(SameExtended(kStackMassFactor,
                             std::ldexp(static_cast<long double>(0xA7EF9DB22D0E5604ull), -67)));
    EXPECT_TRUE(SameExtended(kStackMassFactor, *DecimalDigitsToExtended("82", {}, -3, false)));
    // As with 9.8, the widened double lacks the low bits of the significand, so a constant written
    // as a plain double literal would fail here.
    EXPECT_NE(static_cast<long double>(0.082), kStackMassFactor);
}

// --- FormatNumber

struct FormatCase {
    const char* name;
    // Many rows pass double literals, which carry the double's own error into the extended value.
    // The sum 0.1 + 0.2 is 0.30000000000000004 as a double and must still read 0,3, because only
    // 15 digits are shown.
    long double value;
    char32_t separator;
    const char* text;
};

// The rows fix where notation changes: 0.0001 is written out but 0.00005 becomes 5E-5, and
// 123456789012345 stays whole while 1e15 becomes 1E15. The choice is made after rounding, so
// 999999999999999.875 also reads 1E15.
class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

// Each row goes through both the public function and its plain path, so an expected text cannot
// hold for one and drift for the other.
TEST_P(FormatNumberTest, GivesText) {
    EXPECT_EQ(FormatNumber(GetParam().value, GetParam().separator), GetParam().text);
    EXPECT_EQ(detail::FormatNumberPlainly(GetParam().value, GetParam().separator), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, FormatNumberTest,
    ::testing::Values(
        FormatCase{"FractionWithComma", 617.4, kComma, "617,4"},
        FormatCase{"Integer", 1029, kComma, "1029"},
        FormatCase{"SmallInteger", 3, kComma, "3"},
        FormatCase{"Negative", -88.2, kComma, "-88,2"},
        FormatCase{"TenThousandthStaysFixed", 0.0001, kComma, "0,0001"},
        FormatCase{"SmallerGoesScientific", 0.00005, kComma, "5E-5"},
        FormatCase{"FifteenDigitInteger", 123456789012345.0, kComma, "123456789012345"},
        FormatCase{"SixteenDigitsRoundAndGoScientific", 1234567890123456.0, kComma, "1,23456789012346E15"},
        FormatCase{"TenToFifteenIsScientific", 1e15, kComma, "1E15"},
        FormatCase{"PositiveZero", 0.0L, kComma, "0"},
        FormatCase{"NegativeZero", -0.0L, kComma, "0"},
        // The exact 16th digit is 5: half-up, where half-even would give ...344.
        FormatCase{"ExactHalfRoundsUp", 123456789012344.5L, kComma, "123456789012345"},
        // One unit away from a half the 20 rounded digits still read ...45000.
        FormatCase{"JustBelowHalfRoundsDown", std::nextafter(123456789012344.5L, 0.0L), kComma, "123456789012344"},
        FormatCase{"JustAboveHalfRoundsUp", std::nextafter(123456789012344.5L, 1e15L), kComma, "123456789012345"},
        FormatCase{"FractionalHalfRoundsUp", 1975308624197.0L / 16, kComma, "123456789012,313"},
        FormatCase{"LongestText", -1.23456789012345e-4000L, U'\U0001F600', "-1\U0001F60023456789012345E-4000"},
        // Stored below 0.15, but its 16th digit is 9.
        FormatCase{"StoredBelowDecimal", 0.15, kComma, "0,15"},
        FormatCase{"DoubleSumNoise", 0.1 + 0.2, kComma, "0,3"},
        FormatCase{"CarryToNextPower", 999999999999999.875, kComma, "1E15"},
        FormatCase{"CarryInsideFixed", 9.9999999999999999L, kComma, "10"},
        FormatCase{"IntegerWithZerosAdded", 1.5e14, kComma, "150000000000000"},
        FormatCase{"NegativeScientific", -1.5e-10, kComma, "-1,5E-10"},
        FormatCase{"LargePower", 1e100, kComma, "1E100"},
        FormatCase{"LargestDouble", DBL_MAX, kComma, "1,79769313486232E308"},
        FormatCase{"SmallestDenormal", 4.9406564584124654e-324, kComma, "4,94065645841247E-324"},
        FormatCase{"ExtendedBeyondDouble", 1e4000L, kComma, "1E4000"},
        FormatCase{"ExtendedDenormal", 0x1p-16440L, kComma, "1,16646385020239E-4949"},
        FormatCase{"ExtendedGravityFactor", kGravityFactor, kComma, "9,8"},
        FormatCase{"DotSeparator", 2.5, U'.', "2.5"},
        FormatCase{"MultiByteSeparator", 2.5, U'\u066B', "2\u066B5"}),
    RowName<FormatCase>);
// clang-format on

// Every displayed result is a whole number of tenths: the text of the value
// nearest to r / 10 (extended or double) is the decimal r / 10 itself, with a
// separator of one to four bytes. Edge counts and random ones of every length.
TEST(FormatNumber, WholeTenthsGiveTheirDecimal) {
    // clang-format off
    std::vector<long long> counts{1, 5, 9, 10, 11, 19, 100, 101, 73, 88, 999, 1000,
                                  99'999'999'999'999, 100'000'000'000'000,
                                  999'999'999'999'991, 999'999'999'999'999};
    // clang-format on
    std::mt19937_64 random(20261217);
    // The limit runs through 2, 4, 8 and so on to 2^50, so short counts appear as often as long
    // ones. 2^50 is above 10^15, so the last limit is capped to keep counts within the 15 digits
    // that can be shown.
    for (int i = 0; i < 20000; ++i) {
        // Below 10^15.
        const long long limit = std::min(1LL << (i % 50 + 1), 999'999'999'999'999LL);
        // The remainder is 0 to limit - 1, and the 1 added afterwards makes the count 1 to limit.
        counts.push_back(static_cast<long long>(random() % static_cast<unsigned long long>(limit)) +
                         1);
    }
    const std::pair<char32_t, std::string> separators[] = {
        {U',', ","}, {U'.', "."}, {U'\u066B', "\u066B"}, {U'\U0001F600', "\U0001F600"}};
    for (const auto& [separator, separatorText] : separators) {
        for (const long long magnitude : counts) {
            for (const long long tenths : {magnitude, -magnitude}) {
                std::string digits = std::to_string(magnitude);
                // A single digit needs a zero to stand before the separator: 5 becomes "05" and
                // then "0,5". Longer counts split before their last digit, so 88 gives "8,8", and
                // 100 gives "10" because a zero tenth is dropped along with the separator.
                if (digits.size() == 1) digits.insert(0, "0");
                std::string expected = tenths < 0 ? "-" : "";
                expected += digits.substr(0, digits.size() - 1);
                if (digits.back() != '0') expected += separatorText + digits.back();
                ASSERT_EQ(FormatNumber(static_cast<long double>(tenths) / 10.0L, separator),
                          expected);
                // Counts below 10^15 convert to double exactly, so the division is the only
                // rounding and gives the double nearest to the tenth. That is a different number
                // from the extended quotient above, yet it must give the same text.
                ASSERT_EQ(FormatNumber(static_cast<double>(tenths) / 10.0, separator), expected);
            }
        }
    }
}

// --- Whole rounding without the x87 control word

TEST(WholeRounding, AgreesWithTheDefinitionsBitForBit) {
    // Between 2^62 and 2^63 extended values are 0.5 apart, and from 2^63 on they are all whole. So
    // 2^63 - 0.5 is the largest value with a fraction; it is a tie and goes to the even 2^63,
    // while 2^63 - 1.5 goes down to 2^63 - 2.
    const long double two63 = 0x1p63L;
    std::vector<long double> values = {0.0L,
                                       -0.0L,
                                       0.5L,
                                       -0.5L,
                                       1.5L,
                                       -1.5L,
                                       2.5L,
                                       -2.5L,
                                       0.3L,
                                       -0.3L,
                                       0.7L,
                                       -0.7L,
                                       0.49999999999999999999L,
                                       two63,
                                       -two63,
                                       two63 - 0.5L,
                                       -(two63 - 0.5L),
                                       two63 - 1.5L,
                                       -(two63 - 1.5L),
                                       0x1p62L + 0.5L,
                                       0x1p62L + 1.5L,
                                       1e300L,
                                       LDBL_TRUE_MIN,
                                       -LDBL_TRUE_MIN,
                                       LDBL_MAX,
                                       std::numeric_limits<long double>::infinity(),
                                       -std::numeric_limits<long double>::infinity()};
    std::mt19937_64 random(9142);
    for (int i = 0; i < 20000; ++i) {
        // Halves and their neighbours, and values of every magnitude.
        const auto integer = static_cast<long double>(random() >> (random() % 64));
        // Exact for integers below 2^63. Above that the sum itself rounds to a whole number, so
        // those passes test values that must come back unchanged.
        const long double half = integer + 0.5L;
        // The neighbours on either side of a half must go to different whole numbers, which
        // catches a tie test that is off by one unit. The ldexp value only changes the exponent,
        // so up to 69 bits move below the point without loss.
        for (const long double v :
             {half, std::nextafter(half, 0.0L), std::nextafter(half, INFINITY),
              std::ldexp(integer, -static_cast<int>(random() % 70))}) {
            values.push_back(v);
            // Negative values round away in the other direction, and small ones must keep their
            // sign: -0.3 has to give -0.0, which the bitwise comparison tells apart from 0.0.
            values.push_back(-v);
        }
    }
    for (const long double v : values) {
        // Infinity also has a defined answer in the reference: infinity minus infinity makes the
        // fraction NaN, both comparisons and the evenness test fail, and the value returned is
        // infinity plus or minus 1, still infinity.
        ASSERT_TRUE(SameExtended(RoundHalfEven(v), reference::RoundHalfEven(v)))
            << static_cast<double>(v);
        ASSERT_TRUE(SameExtended(Truncate(v), std::trunc(v))) << static_cast<double>(v);
    }
    // NaN is kept out of the list because only its being NaN is required here, not its exact bits.
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN())));
    // The argument is already a whole number, so no rounding rule is involved; the second case is
    // the largest 32-bit int.
    EXPECT_EQ(WholeToInt(-17.0L), -17);
    EXPECT_EQ(WholeToInt(2147483647.0L), 2147483647);
}

// --- FormatNumber's shortcut for tenths gives the text of its plain path

TEST(FormatNumber, ShortcutGivesThePlainText) {
    std::mt19937_64 random(142);
    // Mixes true tenths with values close to them or far from them, such as 0.05, 36.75, 5e17 and
    // NaN, so agreement is checked both where a shortcut for tenths fits and where it must give
    // way.
    std::vector<long double> values = {0.0,
                                       -0.0,
                                       0.1,
                                       2.2,
                                       0.05,
                                       0.15,
                                       0.25,
                                       36.75,
                                       617.4,
                                       6174.0L / 10,
                                       99999999999999.9,
                                       99999999999999.9L,
                                       1e14,
                                       1e15,
                                       5e17,
                                       1e-20,
                                       DBL_TRUE_MIN,
                                       DBL_MAX,
                                       std::numeric_limits<long double>::infinity(),
                                       std::numeric_limits<long double>::quiet_NaN()};
    for (int i = 0; i < 3000; ++i) {
        // The random shift spreads the counts over all bit lengths up to 64. The larger ones
        // exceed 15 digits and 2^53, so the values made from them are no longer plain short
        // tenths.
        const std::uint64_t tenths = random() >> (random() % 64);
        values.push_back(static_cast<double>(tenths) / 10.0);        // a tenth's double
        values.push_back(static_cast<long double>(tenths) / 10.0L);  // a tenth's extended value
        // Shifting by 11 leaves 53 bits, which a double holds exactly. Scaling by 2^0 down to
        // 2^-79 then gives doubles with no tie to tenths.
        values.push_back(
            std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80)));
        // Odd numerators land midway between two tenths, such as 1 / 20 = 0.05, and need a second
        // decimal that a one-decimal shortcut would lose.
        values.push_back(static_cast<double>(random() % 100000) / 20.0);  // halves of tenths
        // Feeds in what RoundToTenth returns for thousandths below 2000000, so its own results are
        // covered.
        values.push_back(RoundToTenth(static_cast<double>(random() % 2000000000) / 1000.0));
    }
    for (const char32_t separator : {U',', U'.', U'\u066B'}) {
        for (const long double value : values) {
            // Covers -0.0 and negative infinity as well, since the list holds their positive
            // forms.
            for (const long double v : {value, -value}) {
                ASSERT_EQ(FormatNumber(v, separator), detail::FormatNumberPlainly(v, separator))
                    << static_cast<double>(v);
            }
        }
    }
}

// --- RoundToTenth

struct TenthCase {
    const char* name;
    double x;
    long double tenths;  // the integer r of r / 10
};

// The rows turn on the stored double rather than its decimal spelling: 0.05 is stored as
// 0.05000000000000000277 and goes up to 0.1, 0.15 as 0.1499999999999999944 and goes down to 0.1.
// Only exact halves such as 0.25 and 0.75 use the even rule, giving 0.2 and 0.8.
class RoundToTenthTest : public ::testing::TestWithParam<TenthCase> {};

TEST_P(RoundToTenthTest, RoundsByTrueValue) {
    // The count is whole, so this division rounds once and gives the extended value nearest to the
    // tenth. Writing the expected value as a double literal would fail the bitwise comparison.
    const long double expected = GetParam().tenths / 10.0L;
    EXPECT_TRUE(SameExtended(RoundToTenth(GetParam().x), expected))
        << FormatNumber(RoundToTenth(GetParam().x), U'.');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RoundToTenthTest,
    ::testing::Values(TenthCase{"StoredJustAboveHalf", 0.05, 1},
                      TenthCase{"StoredJustBelowHalf", 0.15, 1},
                      TenthCase{"ExactHalfToEvenDown", 0.25, 2},
                      TenthCase{"AboveHalfUp", 0.45, 5},
                      TenthCase{"ExactHalfToEvenUp", 0.75, 8},
                      TenthCase{"NegativeHalfToEven", -0.25, -2},
                      TenthCase{"ExactHalfThirtySix", 36.75, 368},
                      TenthCase{"LargeStillInRange", 9e17, 9e18L}),
    RowName<TenthCase>);
// clang-format on

TEST(RoundToTenth, OutsideInt64IsInvalidOperation) {
    // Ten times 1e18 is 10^19, above the int64 limit of about 9.22 * 10^18, while the table's 9e17
    // gives 9 * 10^18 and still fits. Infinity and NaN must end in the same error.
    for (const double x : {1e18, -1e18, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        try {
            RoundToTenth(x);
            // Reached only when the call returns. An exception of another type is not caught here
            // and fails the test through the framework.
            ADD_FAILURE() << "no error for " << x;
        } catch (const CalcError& error) {
            EXPECT_STREQ(error.what(), "Invalid floating point operation");
        }
    }
}

// --- ParseNumber

struct ParseCase {
    const char* name;
    const char* text;
    char32_t separator;
    // The literal is the double nearest to the decimal and is compared exactly, with no tolerance.
    // Number entry rounds to extended before double, so a new row must allow for both roundings.
    double value;
};

// Besides ordinary numbers the rows pin the lenient forms: a separator alone is 0, "5," is 5, an
// exponent mark without digits counts as exponent 0, and results too small for a double become a
// signed zero instead of an error.
class ParseNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ReadsValue) {
    const double value = ParseNumber(GetParam().text, GetParam().separator);
    EXPECT_EQ(value, GetParam().value);
    // -0.0 equals 0.0 under ==, so the rows "-0" and "-1E-400" need the sign checked separately.
    EXPECT_EQ(std::signbit(value), std::signbit(GetParam().value));
    std::string message;
    const std::optional<double> tried =
        TryParseNumber(GetParam().text, GetParam().separator, message);
    // An assertion, not an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(tried.has_value());
    EXPECT_EQ(std::signbit(*tried), std::signbit(value));
    EXPECT_EQ(*tried, value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ParseNumberTest,
    ::testing::Values(
        ParseCase{"Integer", "300", kComma, 300},
        ParseCase{"SpacesAround", "   300  ", kComma, 300},
        ParseCase{"FractionOnly", ",5", kComma, 0.5},
        ParseCase{"SeparatorAlone", ",", kComma, 0},
        ParseCase{"TrailingSeparator", "5,", kComma, 5},
        ParseCase{"NegativeFractionOnly", "-,5", kComma, -0.5},
        ParseCase{"PlusSign", "+7", kComma, 7},
        ParseCase{"NegativeZero", "-0", kComma, -0.0},
        ParseCase{"Exponent", "1e3", kComma, 1000},
        ParseCase{"ExponentWithoutDigits", "1E", kComma, 1},
        ParseCase{"ExponentSignWithoutDigits", "1E+", kComma, 1},
        ParseCase{"NegativeExponent", "25E-2", kComma, 0.25},
        ParseCase{"QuarterExact", "0,25", kComma, 0.25},
        ParseCase{"NearestDouble", "7,35", kComma, 7.35},
        ParseCase{"LeadingZerosInExponent", "1E0300", kComma, 1e300},
        ParseCase{"LongMantissa", "3,14159265358979323846264338327950288", kComma, 3.141592653589793},
        ParseCase{"DenormalResult", "1E-320", kComma, 1e-320},
        ParseCase{"UnderflowToZero", "1E-400", kComma, 0},
        ParseCase{"UnderflowToNegativeZero", "-1E-400", kComma, -0.0},
        ParseCase{"FourDigitNegativeExponent", "1E-4999", kComma, 0},
        ParseCase{"LargestDouble", "1,7976931348623157E308", kComma, DBL_MAX},
        // Rounded to extended first, this lies below the double midpoint.
        ParseCase{"BelowOverflowAfterExtended", "1,797693134862315807E308", kComma, DBL_MAX},
        ParseCase{"DotSeparator", "2.5", U'.', 2.5},
        ParseCase{"MultiByteSeparator", "2\u066B5", U'\u066B', 2.5}),
    RowName<ParseCase>);
// clang-format on

struct ParseErrorCase {
    const char* name;
    const char* text;
    const char* message;  // nullptr: the "not a valid floating point value" message
};

// Malformed text and values beyond the extended range quote the text, while values that fit
// extended but not double report an overflow: 1E4933 is the first kind, 1E4932 the second.
// Exponent digits are taken while the exponent is below 500, so 1E5000 stops at 500 with a 0 left
// over and is malformed, but 1E4999 is read whole.
class ParseNumberErrorTest : public ::testing::TestWithParam<ParseErrorCase> {};

TEST_P(ParseNumberErrorTest, RaisesMessage) {
    const std::string expected =
        GetParam().message != nullptr ? GetParam().message : ParseError(GetParam().text);
    try {
        ParseNumber(GetParam().text, kComma);
        ADD_FAILURE() << "no error";
    } catch (const CalcError& error) {
        // One side is a std::string, so this compares contents. Where both sides are C strings, as
        // in the other error tests, EXPECT_STREQ is needed because EXPECT_EQ would compare
        // pointers.
        EXPECT_EQ(error.what(), expected);
    }
    // The form without an exception writes the same message over what the
    // buffer held.
    std::string message = "earlier message";
    EXPECT_EQ(TryParseNumber(GetParam().text, kComma, message), std::nullopt);
    EXPECT_EQ(message, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ParseNumberErrorTest,
    ::testing::Values(
        ParseErrorCase{"Empty", "", nullptr},
        ParseErrorCase{"SpacesOnly", "   ", nullptr},
        ParseErrorCase{"SignAlone", "-", nullptr},
        ParseErrorCase{"DotWithCommaSeparator", "2.5", nullptr},
        ParseErrorCase{"GroupSeparator", "1 000", nullptr},
        ParseErrorCase{"Letters", "abc", nullptr},
        ParseErrorCase{"TextKeptAsTyped", "  12a ", nullptr},
        ParseErrorCase{"TabIsNoSpace", "\t5", nullptr},
        ParseErrorCase{"TrailingTab", "5\t", nullptr},
        ParseErrorCase{"TwoSeparators", "1,2,3", nullptr},
        ParseErrorCase{"TwoSigns", "--5", nullptr},
        ParseErrorCase{"ExponentWithoutMantissa", "E5", nullptr},
        ParseErrorCase{"SpaceBeforeExponent", "1 E5", nullptr},
        ParseErrorCase{"SpaceInsideExponent", "1E 5", nullptr},
        ParseErrorCase{"ExponentDigitLeftAtFiveHundred", "1E5000", nullptr},
        ParseErrorCase{"NegativeExponentDigitLeft", "1E-5000", nullptr},
        ParseErrorCase{"BeyondExtendedRange", "1E4933", nullptr},
        ParseErrorCase{"FourDigitExponentBeyondExtended", "1E4999", nullptr},
        ParseErrorCase{"CyrillicText", "сто", nullptr},
        ParseErrorCase{"BeyondDouble", "1E400", "Floating point overflow"},
        ParseErrorCase{"ExponentReadUpToFiveHundred", "1E0500", "Floating point overflow"},
        ParseErrorCase{"ExtendedButNotDouble", "1E4932", "Floating point overflow"},
        ParseErrorCase{"NegativeBeyondDouble", "-2E308", "Floating point overflow"},
        // Within the double range as a decimal, but the extended value it rounds
        // to first is the double midpoint, which rounds to infinity.
        ParseErrorCase{"OverflowAfterExtended", "1,7976931348623158079E308", "Floating point overflow"}),
    RowName<ParseErrorCase>);
// clang-format on

// --- ExtendedToDouble

TEST(ExtendedToDouble, OverflowStartsAtDoubleMidpoint) {
    // DBL_MAX is 2^1024 - 2^971 and the next step would be 2^1024, so this lies halfway. The tie
    // goes to the even side, which is 2^1024, so the midpoint itself already overflows.
    const long double midpoint = 0x1p1024L - 0x1p970L;
    // One extended unit below the midpoint must still round down to DBL_MAX, which pins the limit
    // from the inside.
    EXPECT_EQ(ExtendedToDouble(std::nextafter(midpoint, 0.0L)), DBL_MAX);
    EXPECT_EQ(ExtendedToDouble(-std::nextafter(midpoint, 0.0L)), -DBL_MAX);
    for (const long double value :
         {midpoint, -midpoint, 1e4000L, std::numeric_limits<long double>::infinity()}) {
        try {
            ExtendedToDouble(value);
            ADD_FAILURE() << "no error";
        } catch (const CalcError& error) {
            EXPECT_STREQ(error.what(), "Floating point overflow");
        }
    }
    // Values too small for a double are no error: they round to zero, or to the nearest denormal
    // as in the next line, where 0.75 of the smallest one rounds up to it.
    EXPECT_EQ(ExtendedToDouble(1e-4000L), 0.0);
    EXPECT_EQ(ExtendedToDouble(0x1.8p-1075L), 0x1p-1074);  // above half the smallest denormal
}

// --- DecimalDigitsToExtended: the value is the extended number nearest to the
// exact decimal, ties to even.

TEST(DecimalDigitsToExtended, ShortInputsUseOneRounding) {
    // Leading zeros carry no weight, so "025" is 25 * 10^-2. The next check compares with 735 /
    // 100, where both integers are exact and the single division rounds correctly.
    EXPECT_TRUE(SameExtended(*DecimalDigitsToExtended("025", {}, -2, false), 0.25L));
    EXPECT_TRUE(SameExtended(*DecimalDigitsToExtended("735", {}, -2, false), 735.0L / 100.0L));
    // No digits at all means zero, and zero digits keep the requested sign whatever the exponent,
    // as the next line shows with -0.0.
    EXPECT_TRUE(SameExtended(*DecimalDigitsToExtended("", {}, 0, false), 0.0L));
    EXPECT_TRUE(SameExtended(*DecimalDigitsToExtended("000", {}, 7, true), -0.0L));
    EXPECT_TRUE(SameExtended(*DecimalDigitsToExtended("3000", {}, -3, true), -3.0L));
    // The largest extended value is about 1.19 * 10^4932. 12 * 10^4932 lies beyond it, while 11 *
    // 10^4931 is 1.1 * 10^4932 and still fits.
    EXPECT_FALSE(DecimalDigitsToExtended("12", {}, 4932, false).has_value());
    EXPECT_TRUE(DecimalDigitsToExtended("11", {}, 4931, false).has_value());
}

// Midpoints between neighbouring extended values, written out exactly, and
// values a hair above and below them, across the normal and denormal range.
TEST(DecimalDigitsToExtended, MidpointsRoundToEven) {
    std::mt19937_64 random(20140901);
    for (int i = 0; i < 300; ++i) {
        // Setting the top bit makes the significand normalised, so adding 1 to it is one unit in
        // the last place of the extended value.
        std::uint64_t significand = random() | (std::uint64_t{1} << 63);
        // value = significand * 2^exponent
        int exponent = static_cast<int>(random() % 2400) - 1200;
        // Moves every tenth pass to exponents -16300 to -16101, close to the lower end of the
        // normal range but still inside it.
        if (i % 10 == 0) exponent = static_cast<int>(random() % 200) - 16300;
        if (i % 10 == 1) {  // denormals: the last bit weighs 2^-16445
            // Shifts by 0 to 63, so the significand keeps between 64 bits and 1 bit. With no shift
            // the value is at least 2^-16382, the smallest normal magnitude, so the border with
            // the denormals is covered as well.
            significand >>= random() % 64;
            exponent = -16445;
        }
        if (significand == 0) continue;
        // (2 * significand + 1) * 2^(exponent - 1), as digits times a power of ten.
        const long decimalExponent = exponent - 1 >= 0 ? 0 : exponent - 1;
        // A negative power of two is turned into decimal by 2^-k = 5^k * 10^-k. With exponent -2
        // the midpoint is (2s + 1) * 2^-3, written as the digits of (2s + 1) * 125 with decimal
        // exponent -3.
        const std::string digits =
            exponent - 1 >= 0
                ? OddMultipleDigits(significand, static_cast<unsigned>(exponent - 1), 0)
                : OddMultipleDigits(significand, 0, static_cast<unsigned>(1 - exponent));
        const long double below = std::ldexp(static_cast<long double>(significand), exponent);
        // Adding 1 is exact even when all 64 bits are set: the sum is then 2^64, a power of two
        // that extended holds exactly.
        const long double above =
            std::ldexp(static_cast<long double>(significand) + 1.0L, exponent);
        // Of two neighbouring significands exactly one is even, so an odd s sends the tie up to s
        // + 1.
        const long double even = (significand & 1u) == 0 ? below : above;
        EXPECT_TRUE(
            SameExtended(*DecimalDigitsToExtended(digits, {}, decimalExponent, false), even))
            << i;
        // Ten more digits need an exponent lower by ten, and the final 1 lifts the magnitude just
        // above the midpoint. The negative sign checks that rounding goes by magnitude, to -above.
        EXPECT_TRUE(SameExtended(
            *DecimalDigitsToExtended(digits + "0000000001", {}, decimalExponent - 10, true),
            -above))
            << i;
        // Subtracts one from the digit string by hand: trailing zeros become nines and the last
        // non-zero digit drops by one, so "45" with ten zeros becomes 449999999999. The midpoint
        // is never zero, so the loop meets a non-zero digit before it runs off the front.
        std::string justBelow = digits + "0000000000";
        std::size_t last = justBelow.size() - 1;
        while (justBelow[last] == '0') justBelow[last--] = '9';
        --justBelow[last];
        EXPECT_TRUE(SameExtended(
            *DecimalDigitsToExtended(justBelow, {}, decimalExponent - 10, false), below))
            << i;
    }
}

// Random digit strings against the C library's correctly rounded strtold (used
// here only as an independent oracle, in the "C" locale the test runs in).
TEST(DecimalDigitsToExtended, AgreesWithCorrectlyRoundedOracle) {
    std::mt19937_64 random(9142);
    for (int i = 0; i < 3000; ++i) {
        // Every tenth string has up to 300 digits, far more than a 64-bit integer holds; the
        // others stay at 30 or fewer.
        const std::size_t length = 1 + random() % (i % 10 == 0 ? 300 : 30);
        std::string digits;
        for (std::size_t j = 0; j < length; ++j) digits += static_cast<char>('0' + random() % 10);
        // Even passes use exponents -30 to 29, near everyday input, and odd passes use -4900 to
        // 4899, nearly the whole extended range.
        const long exponent =
            static_cast<long>(random() % (i % 2 == 0 ? 60 : 9800)) - (i % 2 == 0 ? 30 : 4900);
        const std::string text = digits + "e" + std::to_string(exponent);
        const long double oracle = std::strtold(text.c_str(), nullptr);
        const auto value = DecimalDigitsToExtended(digits, {}, exponent, false);
        if (std::isinf(oracle)) {
            EXPECT_FALSE(value.has_value()) << text;
        } else {
            ASSERT_TRUE(value.has_value()) << text;
            EXPECT_TRUE(SameExtended(*value, oracle)) << text;
        }
    }
}

// The exact-integer fast path (up to 19 digits, a power of ten up to 10^27)
// gives the value of the exact path, wherever number entry splits the digits.
TEST(DecimalDigitsToExtended, FastPathGivesTheExactValue) {
    std::mt19937_64 random(1917);
    // These sit on the limits of the fast path. 19 nines fit in 64 bits, and 10^27 is exact in
    // extended because 5^27 fits in 64 bits and 5^28 does not, so one operation on exact values
    // rounds once. The 20-digit number and the exponents 28 and -28 lie just outside.
    std::vector<std::pair<std::string, int>> cases = {
        {"9999999999999999999", 27}, {"9999999999999999999", -27}, {"1", 27},  {"1", -27},
        {"18446744073709551615", 0}, {"0000000000000000001", -27}, {"7", -28}, {"7", 28}};
    for (int i = 0; i < 20000; ++i) {
        std::string digits;
        for (std::size_t j = 0, n = 1 + random() % 19; j < n; ++j)
            digits += static_cast<char>('0' + random() % 10);
        // Exponents -30 to 30 reach past 27 on both sides, so random cases fall on either side of
        // the limit.
        cases.emplace_back(digits, static_cast<int>(random() % 61) - 30);
    }
    for (const auto& [digits, exponent] : cases) {
        // The point may fall before the first digit or after the last, so either part can be
        // empty.
        const std::size_t point = random() % (digits.size() + 1);
        for (const bool negative : {false, true}) {
            // Moving n digits behind the point divides the value by 10^n, so the exponent rises by
            // n. "735" with exponent -2 split after the 7 becomes 7.35 with exponent 0.
            const auto fast = DecimalDigitsToExtended(
                digits.substr(0, point), digits.substr(point),
                exponent + static_cast<int>(digits.size() - point), negative);
            const auto exact = detail::ExactDecimalToExtended(digits, {}, exponent, negative);
            ASSERT_TRUE(fast && exact) << digits << "e" << exponent;
            ASSERT_TRUE(SameExtended(*fast, *exact)) << digits << "e" << exponent;
        }
    }
}

// 1.5 * 2^-16445 lies halfway between the two smallest denormals and goes to
// the even one, 2^-16444 (a C library's strtold gave 2^-16382 here).
TEST(DecimalDigitsToExtended, DenormalTieGoesToEven) {
    const std::string digits = OddMultipleDigits(1, 0, 16446);  // 3 * 5^16446
    // In units of 2^-16445 the two neighbours are 1 and 2, so the even one is the larger.
    EXPECT_TRUE(SameExtended(*DecimalDigitsToExtended(digits, {}, -16446, false), 0x1p-16444L));
    // The same magnitude with every digit placed after the point: the exponent rises by the digit
    // count to make up for it, and the tie must not depend on the split.
    EXPECT_TRUE(SameExtended(
        *DecimalDigitsToExtended("0", digits, -16446 + static_cast<int>(digits.size()), true),
        -0x1p-16444L));
}

TEST(DecimalDigitsToExtended, VeryLongDigitStringsKeepTheirTail) {
    // 1 + 2^-64 is the midpoint between 1 and the next extended value;
    // digits (2^64 + 1) * 5^64 times 10^-64.
    const std::string digits = OddMultipleDigits(0x8000000000000000ull, 0, 64);
    // Extended values just above 1 are 2^-63 apart, so this is the neighbour on the upper side of
    // the midpoint.
    const long double next = 1.0L + 0x1p-63L;
    // The significand of 1.0 is 2^63, which is even, so the bare midpoint falls back to 1.0.
    EXPECT_TRUE(SameExtended(*DecimalDigitsToExtended(digits, {}, -64, false), 1.0L));
    // A non-zero digit far beyond any digit that is kept exactly still tips the tie.
    const std::string longTail = digits + std::string(15000, '0') + "1";
    // The exponent drops by 15001 for the 15000 zeros and the final 1, so the leading digits keep
    // their weight. A converter that cut the tail off without noting that it was non-zero would
    // return 1.0 here.
    EXPECT_TRUE(SameExtended(*DecimalDigitsToExtended(longTail, {}, -64 - 15001, false), next));
    // The counterpart: a long tail of zeros adds nothing and must leave the tie as it was, so the
    // mere presence of more digits must not round up.
    const std::string zeroTail = digits + std::string(15000, '0');
    EXPECT_TRUE(SameExtended(*DecimalDigitsToExtended(zeroTail, {}, -64 - 15000, false), 1.0L));
}

}  // namespace
}  // namespace tarvex
