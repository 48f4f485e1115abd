#include "platform/temporary_name.h"

#include <atomic>
#include <chrono>

namespace tarvex::platform::detail {

namespace {

// The first `maxBytes` bytes of a UTF-8 name, not cutting a character.
std::string_view ShortenName(std::string_view name, std::size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

std::string HexSuffix(std::uint64_t value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 8; ++i, value >>= 4) text.push_back(kHex[value & 0xF]);
    return text;
}

}  // namespace

std::string TemporaryName(std::string_view name, std::uint64_t processId) {
    static std::atomic<std::uint64_t> counter = 0;
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t seed =
        now * 6364136223846793005ULL + (processId << 20) + ++counter * 1442695040888963407ULL;
    return "." + std::string(ShortenName(name, 100)) + "." + HexSuffix(seed ^ (seed >> 29)) +
           ".tmp";
}

}  // namespace tarvex::platform::detail
