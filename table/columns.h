#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc_types.h"

namespace tarvex::table {

// The header lacks a required column or names a known one twice.
class HeaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The input columns the calculation reads, found by name in the header.
enum class Column : int {
    Length,
    Width,
    Height,
    Mass,
    Stack,
    Board,
    Cutouts,
    ProductLoad,
    Humid,
};
inline constexpr int kColumnCount = 9;

// The name of a column as it is written in the header, in lower case.
std::string_view ColumnName(Column column);

// Whether a header field names the column `name` (given in lower case): ASCII
// case does not matter, nor spaces (U+0020) around the field. Every look-up of
// a column by its name goes through here, so that all follow one rule.
bool NamesColumn(std::string_view field, std::string_view name);

// Where each known column stands in the header. Names match without regard to
// ASCII case and to spaces around them; any other column is carried through.
class ColumnMap {
public:
    // Throws HeaderError naming every missing required column, or a known
    // column that appears twice.
    static ColumnMap FromHeader(const std::vector<std::string>& header);

    std::optional<std::size_t> Index(Column column) const;

    // The field of `column` in `fields`; empty when the column is absent or
    // the row is too short to reach it.
    // Inline: the calculation looks nine columns up in every row.
    std::string_view Text(const std::vector<std::string>& fields, Column column) const {
        const std::size_t index = index_[static_cast<int>(column)];
        if (index >= fields.size()) return {};  // kAbsent lies past every row
        return fields[index];
    }

private:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    std::size_t index_[kColumnCount] = {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent,
                                        kAbsent, kAbsent, kAbsent, kAbsent};
};

// Values of the columns that are not dimensions. Each returns the value, or
// nothing when the text is not acceptable; the caller words the message.
// Spaces around a value are ignored; an empty field gives the default. (The
// stack column is read by the engine's ParseStackCount.)
std::optional<BoardType> ParseBoard(std::string_view text);  // 0, 1 or the board names
// The accepted board values, as the message of a bad one lists them.
std::string BoardValuesText();
std::optional<bool> ParseFlag(std::string_view text);  // 0 or 1

}  // namespace tarvex::table
