#pragma once

#include <string_view>

#include "table/ascii_text.h"

namespace tarvex::table {

// Whether a file to be written is a workbook: its name ends in .xlsx, in any
// ASCII case. Every other name gets CSV. (A table read is told by its
// content, not by its name.)
inline bool IsWorkbookName(std::string_view name) {
    constexpr std::string_view kExtension = ".xlsx";
    return name.size() >= kExtension.size() &&
           EqualsIgnoringAsciiCase(name.substr(name.size() - kExtension.size()), kExtension);
}

}  // namespace tarvex::table
