#include "platform/temporary_name.h"

#include <atomic>

#include "platform/utf8_path.h"

namespace tarvex::platform::detail {

namespace {

std::string Hex(std::uint64_t value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), kHex[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

}  // namespace

std::string TemporaryName(std::string_view name, std::uint64_t processId) {
    // The process id and a count of calls tell the names apart; a name that is
    // taken all the same (left by a process that died) is skipped by the
    // caller, which creates the file exclusively and tries the next one.
    static std::atomic<std::uint64_t> counter = 0;
    return "." + std::string(Utf8Prefix(name, 100)) + "." + Hex(processId) + "-" + Hex(++counter) +
           ".tmp";
}

}  // namespace tarvex::platform::detail
