#include "platform/extended_precision.h"

// x86 only, as the engine is: it builds only where long double is the x87
// extended format (its static_assert in engine/number_text.h).

namespace tarvex::platform {

namespace {
// Precision control: 00 is 24 bits, 10 is 53 bits, 11 is 64 bits.
constexpr std::uint16_t kPrecisionMask = 0x0300;
constexpr std::uint16_t kExtendedPrecision = 0x0300;
}  // namespace

std::uint16_t X87ControlWord() {
    std::uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void SetX87ControlWord(std::uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

bool EnsureExtendedPrecision() {
    const std::uint16_t word = X87ControlWord();
    if ((word & kPrecisionMask) == kExtendedPrecision) return false;
    SetX87ControlWord(static_cast<std::uint16_t>((word & ~kPrecisionMask) | kExtendedPrecision));
    return true;
}

}  // namespace tarvex::platform
