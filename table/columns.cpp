#include "table/columns.h"

#include <array>
#include <string>

#include "table/ascii_text.h"

namespace tarvex::table {

namespace {

constexpr std::array<std::string_view, kColumnCount> kNames = {
    "length", "width", "height", "mass", "stack", "board", "cutouts", "product_load", "humid",
};
constexpr int kRequiredCount = 4;  // length, width, height, mass lead the list

// Only U+0020, as the number entry skips only that. A plain loop: it runs for
// five fields of every row, and most of them have no space at all.
std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The board names with their first letter small, as a hand-typed table may
// have them.
constexpr std::array<std::string_view, 2> kSmallLetterNames = {"трехслойный", "пятислойный"};
static_assert(kSmallLetterNames[0].substr(2) == kBoardTypeNames[0].substr(2) &&
                  kSmallLetterNames[1].substr(2) == kBoardTypeNames[1].substr(2),
              "the small-letter names differ from the board names only in the first letter");

}  // namespace

std::string_view ColumnName(Column column) { return kNames[static_cast<std::size_t>(column)]; }

bool NamesColumn(std::string_view field, std::string_view name) {
    return EqualsIgnoringAsciiCase(TrimSpaces(field), name);
}

ColumnMap ColumnMap::FromHeader(const std::vector<std::string>& header) {
    ColumnMap map;
    for (std::size_t position = 0; position < header.size(); ++position) {
        for (int c = 0; c < kColumnCount; ++c) {
            if (!NamesColumn(header[position], kNames[static_cast<std::size_t>(c)])) continue;
            if (map.index_[c] != kAbsent) {
                throw HeaderError("the header names the column '" +
                                  std::string(kNames[static_cast<std::size_t>(c)]) + "' twice");
            }
            map.index_[c] = position;
        }
    }
    std::string missing;
    int missingCount = 0;
    for (int c = 0; c < kRequiredCount; ++c) {
        if (map.index_[c] != kAbsent) continue;
        if (missingCount > 0) missing += ", ";
        missing += kNames[static_cast<std::size_t>(c)];
        ++missingCount;
    }
    if (missingCount == 1) throw HeaderError("the header lacks the required column " + missing);
    if (missingCount > 1) throw HeaderError("the header lacks the required columns " + missing);
    return map;
}

std::optional<std::size_t> ColumnMap::Index(Column column) const {
    const std::size_t index = index_[static_cast<int>(column)];
    if (index == kAbsent) return std::nullopt;
    return index;
}

std::optional<BoardType> ParseBoard(std::string_view text) {
    text = TrimSpaces(text);
    if (text.empty()) return BoardType::ThreeLayer;
    for (const BoardType type : {BoardType::ThreeLayer, BoardType::FiveLayer}) {
        const auto value = static_cast<std::size_t>(type);
        // The value, the name, or the name with its first letter small.
        if (text.size() == 1 && static_cast<std::size_t>(text[0] - '0') == value) return type;
        if (text == BoardTypeName(type) || text == kSmallLetterNames[value]) return type;
    }
    return std::nullopt;
}

std::string BoardValuesText() {
    return "0, 1, " + std::string(BoardTypeName(BoardType::ThreeLayer)) + " or " +
           std::string(BoardTypeName(BoardType::FiveLayer));
}

std::optional<bool> ParseFlag(std::string_view text) {
    text = TrimSpaces(text);
    if (text.empty() || text == "0") return false;
    if (text == "1") return true;
    return std::nullopt;
}

}  // namespace tarvex::table
