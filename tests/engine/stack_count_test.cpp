// The stack count as typed, the one rule for the window's spin field and the
// table's stack column.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "engine/stack_count.h"
#include "tests/engine/row_names.h"

namespace tarvex {
namespace {

constexpr std::optional<std::int32_t> kBlank = -1;  // stands for the caller's blank value
constexpr std::optional<std::int32_t> kRefused = std::nullopt;

struct StackCountCase {
    const char* name;
    const char* text;
    std::optional<std::int32_t> value;
};

class StackCountTest : public ::testing::TestWithParam<StackCountCase> {};

TEST_P(StackCountTest, Parses) {
    const StackCountCase& c = GetParam();
    EXPECT_EQ(ParseStackCount(c.text, kBlank), c.value);
    // Without a blank value, a blank text gives nothing, like a bad one.
    EXPECT_EQ(ParseStackCount(c.text, std::nullopt), c.value == kBlank ? kRefused : c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StackCountTest,
    ::testing::Values(
        StackCountCase{"Default", "8", 8}, StackCountCase{"LowerBound", "0", 0},
        StackCountCase{"UpperBound", "100", 100}, StackCountCase{"AboveRange", "101", kRefused},
        StackCountCase{"SpacesAround", "  12 ", 12}, StackCountCase{"LeadingZeros", "0012", 12},
        StackCountCase{"Empty", "", kBlank}, StackCountCase{"OnlySpaces", "   ", kBlank},
        StackCountCase{"Negative", "-1", kRefused}, StackCountCase{"PlusSign", "+5", kRefused},
        StackCountCase{"Fraction", "12,5", kRefused},
        StackCountCase{"SpaceInside", "1 2", kRefused},
        // Only U+0020 is skipped, as number entry skips it.
        StackCountCase{"TabAround", "\t8", kRefused},
        StackCountCase{"NoBreakSpaceAround",
                       "\xC2\xA0"
                       "8",
                       kRefused},
        StackCountCase{"FullwidthDigit", "\xEF\xBC\x98", kRefused},
        StackCountCase{"ManyDigits", "99999999999999999999", kRefused},
        StackCountCase{"ZerosThenTooMany", "000000000000000000001000", kRefused},
        StackCountCase{"ManyZerosThenInRange", "000000000000000000000008", 8},
        StackCountCase{"MinusZero", "-0", kRefused}),
    RowName<StackCountCase>);

}  // namespace
}  // namespace tarvex
