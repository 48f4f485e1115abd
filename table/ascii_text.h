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

}  // namespace tarvex::table
