// The start-up check of the x87 precision.
#include <gtest/gtest.h>

#include "platform/extended_precision.h"

namespace tarvex::platform {
namespace {

// 1 + 2^-63 needs all 64 bits of the extended significand; with 53 bits it
// rounds to 1.
bool SumNeedsExtendedPrecision() {
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-63L;
    volatile long double sum = one + tiny;
    return sum != one;
}

TEST(ExtendedPrecision, LoweredPrecisionIsRaisedToSixtyFourBits) {
    const std::uint16_t start = X87ControlWord();
    // Double precision (53 bits), as some libraries leave it.
    SetX87ControlWord(static_cast<std::uint16_t>((start & ~0x0300) | 0x0200));
    EXPECT_FALSE(SumNeedsExtendedPrecision());

    EXPECT_TRUE(EnsureExtendedPrecision());
    EXPECT_EQ(X87ControlWord() & 0x0300, 0x0300);
    EXPECT_TRUE(SumNeedsExtendedPrecision());
    // The other settings (exception masks, rounding) stay as they were.
    EXPECT_EQ(X87ControlWord() & ~0x0300, start & ~0x0300);

    EXPECT_FALSE(EnsureExtendedPrecision()) << "already 64 bits: nothing to do";
    SetX87ControlWord(start);
}

TEST(ExtendedPrecision, TestProgramStartsWithSixtyFourBits) {
    EXPECT_EQ(X87ControlWord() & 0x0300, 0x0300) << std::hex << X87ControlWord();
}

}  // namespace
}  // namespace tarvex::platform
