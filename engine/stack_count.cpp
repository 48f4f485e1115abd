#include "engine/stack_count.h"

#include <charconv>
#include <string>

namespace tarvex {

std::optional<std::int32_t> ParseStackCount(std::string_view text,
                                            std::optional<std::int32_t> whenBlank) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return whenBlank;
    const std::string_view digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // Unsigned: no sign is taken, only digits. A number too long for the
    // type is out of range all the same.
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    if (value < static_cast<std::uint32_t>(kMinStackCount) ||
        value > static_cast<std::uint32_t>(kMaxStackCount)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string StackRangeText() {
    return std::to_string(kMinStackCount) + " to " + std::to_string(kMaxStackCount);
}

std::string StackRangeTextRussian() {
    return "от " + std::to_string(kMinStackCount) + " до " + std::to_string(kMaxStackCount);
}

}  // namespace tarvex
