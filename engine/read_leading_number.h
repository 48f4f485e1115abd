#pragma once

#include <cstdint>
#include <string_view>

namespace tarvex {

struct LeadingNumber {
    double value = 0;
    // 0 when the whole text is one number; otherwise the 1-based position of
    // the first character that does not fit, or length + 1 when the text ends
    // where the number still needs a character.
    std::int64_t stop = 0;
};

// Reads a number with "." as the decimal point from the start of a UTF-16
// text (clipboard import). Throws CalcError "Floating point overflow" for a
// value beyond the double range.
LeadingNumber ReadLeadingNumber(std::u16string_view text);

}  // namespace tarvex
