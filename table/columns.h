#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc_types.h"
#include "table/column_names.h"

namespace tarvex::table {

// The header lacks a required column or names a known one twice.
class HeaderError : public std::runtime_error {
public:
    explicit HeaderError(const std::string& message, Language language = Language::English)
        : std::runtime_error(message), language_(language) {}
    // The language the message is worded in.
    Language language() const { return language_; }

private:
    Language language_;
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

// The English key of a column ("length").
std::string_view ColumnName(Column column);

// Where each known column stands in the header, found by the matching rule of
// column_names.h (English keys and Russian names alike); any other column is
// carried through. Output columns already in the header (a table written by
// this program, read again) are found too, to be written again in place.
class ColumnMap {
public:
    // Throws HeaderError, worded in the header's language, naming every
    // missing required column, a known column that appears twice (under any
    // of its names), or a size or mass given in another unit.
    // With `russianMessages`, those are in Russian whatever the header.
    static ColumnMap FromHeader(const std::vector<std::string>& header,
                                bool russianMessages = false);

    std::optional<std::size_t> Index(Column column) const;
    // Where the header already holds an output column.
    std::optional<std::size_t> Index(OutputColumn column) const;
    // The language of the name given to the length column (or, without one,
    // to the first known column).
    Language language() const { return language_; }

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
    template <std::size_t N>
    static constexpr std::array<std::size_t, N> AllAbsent() {
        std::array<std::size_t, N> places{};
        places.fill(kAbsent);
        return places;
    }
    // Every place starts absent, however many columns there are.
    std::array<std::size_t, kColumnCount> index_ = AllAbsent<kColumnCount>();
    std::array<std::size_t, kOutputColumnCount> outputIndex_ = AllAbsent<kOutputColumnCount>();
    Language language_ = Language::English;
};

// Values of the columns that are not dimensions. Each returns the value, or
// nothing when the text is not acceptable; the caller words the message.
// Spaces around a value are ignored; an empty field gives the default. (The
// stack column is read by the engine's ParseStackCount.)
// 0, 1 or the board names, in any case.
std::optional<BoardType> ParseBoard(std::string_view text);
std::optional<bool> ParseFlag(std::string_view text);  // 0 or 1, нет or да in any case

}  // namespace tarvex::table
