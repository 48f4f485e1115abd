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

// The board names begin with a Cyrillic capital of the block U+0410..U+042F,
// two bytes in UTF-8; its small letter lies 32 code points above it.
std::string LowerFirstLetter(std::string_view name) {
    char32_t letter =
        ((static_cast<char32_t>(name[0]) & 0x1F) << 6) | (static_cast<char32_t>(name[1]) & 0x3F);
    letter += 0x20;
    std::string lowered;
    lowered += static_cast<char>(0xC0 | (letter >> 6));
    lowered += static_cast<char>(0x80 | (letter & 0x3F));
    lowered += name.substr(2);
    return lowered;
}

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
    // Made once, so that no row allocates.
    static const std::array<std::string, 2> kLoweredNames = {
        LowerFirstLetter(BoardTypeName(BoardType::ThreeLayer)),
        LowerFirstLetter(BoardTypeName(BoardType::FiveLayer))};
    for (const BoardType type : {BoardType::ThreeLayer, BoardType::FiveLayer}) {
        const auto value = static_cast<std::size_t>(type);
        // The value, the name, or the name with its first letter small.
        if (text.size() == 1 && static_cast<std::size_t>(text[0] - '0') == value) return type;
        if (text == BoardTypeName(type) || text == kLoweredNames[value]) return type;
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
