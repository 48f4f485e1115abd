#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "table/row_source.h"
#include "table/table_rules.h"

namespace tarvex::table {

// The workbook cannot be read: a broken archive, a part missing or malformed,
// a limit passed. The message names what is wrong.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a workbook may hold at most. Beyond these the reading stops with a
// WorkbookError, so that a small hostile file cannot take the machine's
// memory or time.
struct WorkbookLimits {
    // The archive itself, as it is read whole.
    std::size_t archiveBytes = std::size_t{256} << 20;
    // All the parts read, unpacked, together.
    std::uint64_t unpackedBytes = std::uint64_t{1} << 30;
    // A part may unpack to at most this many times its packed size, once it
    // has passed ratioFloorBytes (small parts of text pack far better).
    // Sheets of repeated rows pack some 250 to 300 times (10,000 empty
    // bordered rows, 6,000 identical rows without references, a million of
    // them); deflate itself stops near 1032, which only a run of one byte
    // reaches. The total above is the firmer bound.
    std::uint64_t packRatio = 1000;
    std::uint64_t ratioFloorBytes = std::uint64_t{1} << 20;
    // Elements inside elements.
    int xmlDepth = 64;
    // The sheet's own limits, as the file format has them.
    std::uint32_t rows = kSheetRows;
    std::uint32_t columns = 16384;
};

// "A", "Z", "AA", ... "XFD" for columns counted from 1.
std::string ColumnLetters(std::uint32_t column);

// A worksheet of an Office Open XML workbook (.xlsx), read row by row.
//
// The first visible worksheet is read, or the one named. Cells: shared
// strings, inline strings, numbers, booleans (as 1 and 0), formulas by their
// cached value, error values by their text; missing cells are empty, and a
// cell or row lands where its reference puts it, in order. The first row with
// a non-blank cell is the header; later rows that are blank are skipped. A
// number cell is read from the decimal text the file stores, as if typed with
// '.', the separator given in its place; a whole number as its digits ("8"
// for "8.0" or "8E0"); a text of more than 15 significant digits that stands
// for the same double as its 15-digit rounding is read as that rounding (the
// text the user typed: spreadsheets store typed numbers with up to 17
// digits). So the text always reads back as the stored double. Dates and
// percentages are numbers with a display format and read as their stored
// value; a date cell written as ISO 8601 text (t="d") reads as its day
// number.
class WorkbookRowSource final : public RowSource {
public:
    WorkbookRowSource(std::string archive, std::string sheet, char32_t decimalSeparator,
                      const WorkbookLimits& limits = {});
    ~WorkbookRowSource() override;

    bool ReadHeader(std::vector<std::string>& header) override;
    bool ReadRow(InputRow& row, std::size_t width) override;
    std::string EmptyMessage(Language language) const override;
    std::string_view FieldNoun() const override { return "cells"; }

    std::string sheetName() const override;
    // Called before each piece of the sheet or of its shared strings
    // is unpacked, also where no row comes out; it may throw to stop the
    // reading, as a cancelled load does.
    void SetBeforePiece(std::function<void()> beforePiece);
    std::size_t bytesRead() const;
    std::size_t bytesTotal() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether `start` begins as a zip archive (a workbook) does.
bool LooksLikeWorkbook(std::string_view start);

// The decimal text of a number cell as the reader gives it (see
// WorkbookRowSource), '.' replaced by `decimalSeparator`. Exposed for the
// writer, which writes a number only where it reads back to the same text.
// `stored` is a decimal number with '.' (an exponent allowed).
std::string NumberCellText(std::string_view stored, char32_t decimalSeparator);

}  // namespace tarvex::table
