#pragma once

// Rules a CSV and a workbook share, each stated once: what counts as blank,
// how wide and how long a table may be, and how many digits a typed number
// has.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex::table {

// A field or cell is blank when it holds nothing but spaces and tabs; a row
// of blank fields is skipped (spreadsheets write ";;;;" for an empty
// formatted row).
inline bool IsBlankText(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// A header with more columns is refused, so that a line of delimiters cannot
// blow the output up.
inline constexpr std::size_t kMaxColumns = 4096;

inline std::string TooManyColumnsMessage(std::size_t columns) {
    return "the header has " + std::to_string(columns) + " columns; at most " +
           std::to_string(kMaxColumns) + " are allowed";
}

// A CSV record longer than this is refused: it almost always means a quote
// that was never closed, which would otherwise swallow the rest of the input.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

// The rows of a worksheet, as the file format has them (the header included).
inline constexpr std::uint32_t kSheetRows = 1048576;

// Spreadsheets keep at most 15 significant digits of a number as it is typed.
inline constexpr std::size_t kTypedDigits = 15;

}  // namespace tarvex::table
