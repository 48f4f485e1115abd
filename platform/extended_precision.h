#pragma once

#include <cstdint>

namespace tarvex::platform {

// The engine computes in long double and relies on the x87 unit's 64-bit
// significand. Linux starts every program and thread so; Windows leaves the
// setting to the C runtime, starts every new thread at 53 bits, and a library
// may lower it (to 53 or 24 bits). The setting is the thread's own: called at
// start-up, and by every other thread before it calculates; sets 64-bit
// precision when something left it lower, and says whether it had to.
bool EnsureExtendedPrecision();

// The x87 control word (its precision control in bits 8 and 9), for tests.
std::uint16_t X87ControlWord();
void SetX87ControlWord(std::uint16_t word);

}  // namespace tarvex::platform
