#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/calc_types.h"
#include "engine/mckee_estimate.h"

namespace tarvex::table {

// How a field came in. A workbook's number cell arrives as the decimal text the
// file stores, with the decimal separator in force in place of its '.'; a
// workbook writer writes it back as a number.
enum class CellKind : unsigned char { Text, Number };

// One data row as a reader hands it over.
struct InputRow {
    // Exactly the header's width: a short row is padded with empty fields.
    std::vector<std::string> fields;
    // One kind per field, or empty when every field is a text (CSV).
    std::vector<CellKind> kinds;
    // Fields (CSV) or the last cell's column (workbook), those past the
    // header's width included.
    std::size_t fieldCount = 0;
    bool extraText = false;     // something other than blanks lies past the width
    bool unterminated = false;  // CSV: the row ends inside a quoted field
    bool undecodable = false;   // CSV: a field holds bytes that did not decode
    std::size_t line = 0;       // CSV: the line the row begins on; workbook: its row number
};

// One data row after its calculation.
struct RowOutcome {
    std::size_t rowNumber = 0;   // data rows counted from 1
    std::size_t lineNumber = 0;  // input line (CSV) or sheet row (workbook) of the row
    // The header's column names and the row's input fields, exactly as many;
    // an observer finds its own columns (a box name, say) through them.
    const std::vector<std::string>* header = nullptr;
    const std::vector<std::string>* fields = nullptr;
    bool inputRead = false;  // `input` holds the row's values
    BoxInput input;
    // The texts the calculation reached; on an error, those filled before it.
    CalcResult result;
    std::string error;  // empty when the row was calculated
    // `error` in Russian words, where it was asked for and `error` is in
    // another language (ProcessOptions::russianMessages); else empty.
    std::string russianError;
    // The board thickness of the McKee estimate, when it is asked for and the
    // row was calculated.
    std::optional<BoardThickness> thickness;
    // The separator the numbers were read and the results written with.
    char32_t decimalSeparator = U'.';

    // A good row: its inputs were read and it was calculated without error.
    // Only such a row gets a report or a note.
    bool calculated() const { return inputRead && error.empty(); }
};

// What the margin columns show for one row (the command line's --margins
// columns and the table window's margin columns come from MarginTextsOf).
struct RowMarginTexts {
    std::string maxStack, maxMass, burstMargin, tearMargin, edgeCrushMargin;
    // The McKee estimate's columns, when asked for (FillMcKeeTexts).
    std::string bctMcKee, bctRatio;
};

// The margin texts in the order of their columns (OutputColumn::MaxStack onwards): every
// writer and the window take them in this order.
inline constexpr std::array<std::string RowMarginTexts::*, 5> kMarginTexts = {
    &RowMarginTexts::maxStack, &RowMarginTexts::maxMass, &RowMarginTexts::burstMargin,
    &RowMarginTexts::tearMargin, &RowMarginTexts::edgeCrushMargin};

// A row on its way from a reader to a writer.
struct TableRow {
    InputRow source;
    RowOutcome outcome;
    RowMarginTexts margins;  // filled only when the margin or estimate columns are asked for
};

}  // namespace tarvex::table
