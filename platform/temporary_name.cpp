#include "platform/temporary_name.h"

#include <atomic>
#include <charconv>

#include "platform/utf8_path.h"

namespace tarvex::platform::detail {

namespace {

std::string Hex(std::uint64_t value) {
    char digits[16];
    return std::string(digits, std::to_chars(digits, digits + 16, value, 16).ptr);
}

}  // namespace

std::string TemporaryName(std::string_view name, std::uint64_t processId) {
    // The process id and a count of calls tell the names apart; a name that is
    // taken all the same (left by a process that died) is skipped by the
    // caller, which creates the file exclusively and tries the next one.
    static std::atomic<std::uint64_t> counter = 0;
    std::string temporary = ".";
    temporary += Utf8Prefix(name, 100);
    temporary += '.';
    temporary += Hex(processId);
    temporary += '-';
    temporary += Hex(++counter);
    temporary += ".tmp";
    return temporary;
}

}  // namespace tarvex::platform::detail
