#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

// The numbers of boxes in a stack that a calculation takes from the user: a
// whole number from 0 to 100. Where the user gives none, 8.
inline constexpr std::int32_t kMinStackCount = 0;
inline constexpr std::int32_t kMaxStackCount = 100;
inline constexpr std::int32_t kDefaultStackCount = 8;

// The stack count a text gives: ASCII digits within the range, spaces
// (U+0020, as number entry skips them) around them ignored. A blank text,
// empty or spaces only, gives `whenBlank`: the caller says what a blank
// means. Any other text gives nothing.
std::optional<std::int32_t> ParseStackCount(std::string_view text,
                                            std::optional<std::int32_t> whenBlank);

// The range in words, for the texts that state it: "0 to 100" in the
// command line's English, "от 0 до 100" in the note's Russian.
std::string StackRangeText();
std::string StackRangeTextRussian();

}  // namespace tarvex
