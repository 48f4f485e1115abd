#pragma once

#include <iterator>

#include "table/table_row.h"

namespace tarvex::table {

// The result columns appended to every row, in the order of the window's
// result labels, then the error message.
inline constexpr const char* kResultColumns[] = {
    "force", "stack_mass", "edge_crush", "burst", "tear", "grade", "error",
};

// With --margins, after those: the largest stack count and gross mass at
// which the reported grade still reaches every requirement, and its margins
// over the three requirements (see MarginTextsOf).
inline constexpr const char* kMarginColumns[] = {
    "max_stack", "max_mass", "burst_margin", "tear_margin", "edge_crush_margin",
};
static_assert(std::size(kMarginColumns) == kMarginTexts.size());
static_assert(std::size(kResultColumns) == kResultTexts.size() + 1);

}  // namespace tarvex::table
