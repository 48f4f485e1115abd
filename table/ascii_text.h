#pragma once

#include <cstddef>
#include <string_view>

namespace tarvex::table {

// Column names, option values and encoding names are compared in ASCII only:
// the user's locale must play no part in reading a table.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// `text` without the bytes of `blanks` at either end. Each caller names what
// it skips: the number entry skips only U+0020, so the fields beside the
// numbers do too.
inline std::string_view TrimAscii(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace tarvex::table
