#include "platform/extended_precision.h"

namespace tarvex::platform {

namespace {
// Precision control: 00 is 24 bits, 10 is 53 bits, 11 is 64 bits.
constexpr std::uint16_t kPrecisionMask = 0x0300;
constexpr std::uint16_t kExtendedPrecision = 0x0300;
}  // namespace

#if defined(__x86_64__) || defined(__i386__)
std::uint16_t X87ControlWord() {
    std::uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void SetX87ControlWord(std::uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }
#else
std::uint16_t X87ControlWord() { return 0; }
void SetX87ControlWord(std::uint16_t) {}
#endif

bool EnsureExtendedPrecision() {
#if defined(__x86_64__) || defined(__i386__)
    const std::uint16_t word = X87ControlWord();
    if ((word & kPrecisionMask) == kExtendedPrecision) return false;
    SetX87ControlWord(static_cast<std::uint16_t>((word & ~kPrecisionMask) | kExtendedPrecision));
    return true;
#else
    return false;
#endif
}

}  // namespace tarvex::platform
