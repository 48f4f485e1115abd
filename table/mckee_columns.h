#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/column_names.h"
#include "table/table_row.h"

namespace tarvex::table {

// The board thickness column, under any of its names, matched by the rule of
// every column name (a unit after a comma or in brackets aside).
inline constexpr std::string_view kThicknessColumnNames[] = {"thickness", "Толщина, мм",
                                                             "Толщина гофрокартона"};

// Where the thickness column stands; nothing when the header has none.
// Throws HeaderError, worded in `language`, when two fields name it.
std::optional<std::size_t> FindThicknessColumn(const std::vector<std::string>& header,
                                               Language language = Language::English);

// For a row calculated without error: sets `outcome.thickness` from the
// row's thickness field, else `given` (--thickness), else the board type's
// default; a field that is not a positive number becomes the row's error.
void ReadRowThickness(const std::vector<std::string>& fields,
                      std::optional<std::size_t> thicknessColumn, std::optional<double> given,
                      Language language, RowOutcome& outcome);

// The estimate's two texts for the row's grade; both stay empty for a row
// with an error, one that names no grade, or one without a thickness, and
// the ratio stays empty where P is not positive.
void FillMcKeeTexts(const RowOutcome& outcome, RowMarginTexts& texts);

}  // namespace tarvex::table
