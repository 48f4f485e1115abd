#pragma once

namespace tarvex {

// The factors of the compression force and the stacking mass are the extended
// values nearest to 9.8 and 0.082 (not the doubles): the displayed results
// depend on it. Written as 64-bit significand times a power of two.
inline constexpr long double kGravityFactor = 0x9CCCCCCCCCCCCCCDp-60L;    // 9.8
inline constexpr long double kStackMassFactor = 0xA7EF9DB22D0E5604p-67L;  // 0.082

}  // namespace tarvex
