// Cutting a UTF-8 file name short without cutting a character.
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8_path.h"

namespace tarvex::platform {
namespace {

struct PrefixCase {
    const char* name;
    std::string text;
    // A limit in bytes, not characters: "ящик" is four letters but eight bytes.
    std::size_t maxBytes;
    std::string prefix;
};

// GoogleTest finds this by argument type and prints the case's name instead of the struct's
// contents.
void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class Utf8PrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(Utf8PrefixTest, EndsOnACharacterBoundary) {
    EXPECT_EQ(Utf8Prefix(GetParam().text, GetParam().maxBytes), GetParam().prefix);
}

// A limit of 5 in "ящик" falls inside the third letter, so the result drops back to 4 bytes, "ящ".
// Behind "a", a limit of 4 holds three of the sign's four bytes, so only "a" remains.
INSTANTIATE_TEST_SUITE_P(
    Names, Utf8PrefixTest,
    testing::Values(PrefixCase{"ShortNameWhole", "ящик", 8, "ящик"},
                    PrefixCase{"AsciiCutAtTheLimit", "report", 3, "rep"},
                    PrefixCase{"LimitBetweenCharacters", "ящик", 4, "ящ"},
                    PrefixCase{"LimitInsideATwoByteLetter", "ящик", 5, "ящ"},
                    PrefixCase{"LimitInsideAFourByteSign", "a\xF0\x9F\x93\xA6", 4, "a"},
                    PrefixCase{"LimitInsideTheFirstLetter", "я", 1, ""},
                    PrefixCase{"NoRoomAtAll", "box", 0, ""}),
    [](const testing::TestParamInfo<PrefixCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tarvex::platform
