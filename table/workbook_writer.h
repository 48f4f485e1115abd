#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/row_sink.h"

namespace tarvex::table {

// Writes the processed table as an Office Open XML workbook (.xlsx) of one
// sheet, through libxlsxwriter, and puts it at `path` atomically (see
// OutputFile): nothing is written unless the whole workbook is.
//
// - The input's fields come first, as they came in: a workbook's number cell
//   as a number holding the same double, whatever text the file stored it
//   with (a text once its field no longer reads as a number), anything else
//   as a text. From a CSV, the nine known columns (length ... humid: sizes,
//   mass, stack, board and flags given as 0 or 1) are numbers where their
//   text reads back the same (below).
// - Then the results: the five numeric ones, max_stack and max_mass as
//   numbers where the text is a number; the status words, the grade, the
//   error and the margins in percent as texts.
// - From a CSV and for the results, a number is written only where it reads
//   back to exactly its text (a plain decimal of at most 15 significant
//   digits, without leading or trailing zeros: "312,5" but not "312,50" or
//   "1E-3"); any other text stays a text, so no field changes on the way.
// - The header row is bold and frozen, with an autofilter; the columns are as
//   wide as their longest text (up to a limit); a row with an error has a
//   light red fill.
class WorkbookRowSink final : public RowSink {
public:
    // `sheet`: the sheet's name, or empty for that of the input's sheet (from
    // a CSV, kDefaultSheetName); `decimalSeparator`: the one the texts use.
    WorkbookRowSink(const std::string& path, std::string sheet, char32_t decimalSeparator);
    ~WorkbookRowSink() override;

    void Open(const RowSource& source) override;
    void Header(const std::vector<std::string>& header, const OutputColumns& outputs) override;
    void Row(const InputRow& row, const RowOutcome& outcome,
             const RowMarginTexts& margins) override;
    void Finish() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The value of `text` when it is a number that a workbook cell holds and
// gives back as exactly this text (see WorkbookRowSink); nothing otherwise.
std::optional<double> ExactNumberCell(std::string_view text, char32_t decimalSeparator);

// The default name of a sheet written from a CSV.
inline constexpr const char* kDefaultSheetName = "Лист1";

}  // namespace tarvex::table
