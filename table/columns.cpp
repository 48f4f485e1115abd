/*
 * Turns a header into a map from known columns to their positions, and reads the board and flag
 * values of a row. FromHeader matches all fields first, settles the language, then records
 * positions while rejecting duplicates and wrong units, and finally checks that the required
 * columns are there. The resulting map answers position lookups for input and output columns. The
 * value parsers are independent of it and return nothing for text they do not accept.
 */
#include "table/columns.h"

#include <array>
#include <string>

#include "table/table_messages.h"

namespace tarvex::table {

namespace {

constexpr int kRequiredCount = 4;  // length, width, height, mass lead the list

// Only U+0020, as the number entry skips only that. A plain loop: it runs for
// five fields of every row, and most of them have no space at all.
std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The language of the header: that of the length column's name, else that
// of the first known input column's.
Language HeaderLanguage(const std::vector<std::optional<ColumnMatch>>& matches) {
    // Kept as a fallback while the search goes on, because the length column decides wherever it
    // stands: "mass;Длина" is a Russian header. Name and output columns have no say.
    std::optional<Language> first;
    for (const std::optional<ColumnMatch>& match : matches) {
        if (!match || match->kind != ColumnMatch::Kind::Input) continue;
        if (match->index == static_cast<int>(Column::Length)) return match->language;
        if (!first) first = match->language;
    }
    return first.value_or(Language::English);
}

}  // namespace

std::string_view ColumnName(Column column) { return InputColumnKey(static_cast<int>(column)); }

ColumnMap ColumnMap::FromHeader(const std::vector<std::string>& header, bool russianMessages) {
    std::vector<std::optional<ColumnMatch>> matches;
    matches.reserve(header.size());
    // One match per field, in header order, so a position indexes both vectors. All are matched
    // before any check because an error needs the header's language for its wording.
    for (const std::string& field : header) matches.push_back(MatchColumn(field));

    ColumnMap map;
    map.language_ = HeaderLanguage(matches);
    // The switch changes the wording of the errors alone; the map keeps the language found in the
    // header.
    const Language language = russianMessages ? Language::Russian : map.language_;
    for (std::size_t position = 0; position < header.size(); ++position) {
        const std::optional<ColumnMatch>& match = matches[position];
        if (!match) continue;
        const auto index = static_cast<std::size_t>(match->index);
        if (match->kind == ColumnMatch::Kind::Input) {
            // The place is shared by all names of a column, so "length" and "Длина" in one header
            // collide here.
            if (map.index_[index] != kAbsent) {
                throw HeaderError(DuplicateColumnMessage(InputColumnKey(match->index),
                                                         InputColumnTitle(match->index), language),
                                  language);
            }
            if (!UnitFits(match->index, match->unit)) {
                throw HeaderError(
                    UnitMessage(header[position], match->index, match->unit, language), language);
            }
            // Recorded after both checks have passed. A name column falls through both branches
            // and gets no place in the map.
            map.index_[index] = position;
        } else if (match->kind == ColumnMatch::Kind::Output) {
            const auto column = static_cast<OutputColumn>(match->index);
            if (map.outputIndex_[index] != kAbsent) {
                throw HeaderError(
                    DuplicateColumnMessage(OutputColumnKey(column),
                                           OutputColumnName(column, Language::Russian), language),
                    language);
            }
            map.outputIndex_[index] = position;
        }
    }
    // All missing columns are collected before throwing, so one message can name them together. A
    // duplicate or a wrong unit has already thrown by now and is reported first.
    std::vector<int> missing;
    for (int c = 0; c < kRequiredCount; ++c) {
        if (map.index_[c] == kAbsent) missing.push_back(c);
    }
    if (!missing.empty()) throw HeaderError(MissingColumnsMessage(missing, language), language);
    return map;
}

std::optional<std::size_t> ColumnMap::Index(Column column) const {
    const std::size_t index = index_[static_cast<int>(column)];
    // Turns the internal absent mark into an empty optional, so callers do not use it as a
    // position.
    if (index == kAbsent) return std::nullopt;
    return index;
}

std::optional<std::size_t> ColumnMap::Index(OutputColumn column) const {
    const std::size_t index = outputIndex_[static_cast<int>(column)];
    if (index == kAbsent) return std::nullopt;
    return index;
}

std::optional<BoardType> ParseBoard(std::string_view text) {
    text = TrimSpaces(text);
    if (text.empty()) return BoardType::ThreeLayer;
    for (const BoardType type : {BoardType::ThreeLayer, BoardType::FiveLayer}) {
        const auto value = static_cast<std::size_t>(type);
        // Compares a single character with the enum's numeric value. A character below '0' gives a
        // negative difference, which the cast turns into a huge number that equals neither type.
        if (text.size() == 1 && static_cast<std::size_t>(text[0] - '0') == value) return type;
    }
    // The board names in any case, 'ё' as 'е': "трёхслойный", "ПЯТИСЛОЙНЫЙ".
    const std::string folded = FoldText(text);
    for (const BoardType type : {BoardType::ThreeLayer, BoardType::FiveLayer}) {
        // Both sides are folded, so the name from BoardTypeName may contain capitals or "ё" and
        // still compare equal.
        if (folded == FoldText(BoardTypeName(type))) return type;
    }
    return std::nullopt;
}

std::optional<bool> ParseFlag(std::string_view text) {
    text = TrimSpaces(text);
    // The plain forms are settled before any folding, which builds a new string. Empty means
    // false, whereas unknown text such as "2" ends in nullopt, so the caller can tell a default
    // from a bad value.
    if (text.empty() || text == "0") return false;
    if (text == "1") return true;
    const std::string folded = FoldText(text);
    if (folded == "нет") return false;
    if (folded == "да") return true;
    return std::nullopt;
}

}  // namespace tarvex::table
