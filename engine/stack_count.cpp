#include "engine/stack_count.h"

namespace tarvex {

std::optional<std::int32_t> ParseStackCount(std::string_view text,
                                            std::optional<std::int32_t> whenBlank) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return whenBlank;
    const std::string_view digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::int32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stops before the value could overflow, however many digits follow.
        if (value > kMaxStackCount) return std::nullopt;
    }
    if (value < kMinStackCount) return std::nullopt;
    return value;
}

}  // namespace tarvex
