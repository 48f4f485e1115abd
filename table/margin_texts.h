#pragma once

#include "table/table_row.h"

namespace tarvex::table {

// The margin columns of a row: the largest stack count and gross mass at which
// the reported grade still meets every requirement, and its three margins over
// the requirements as the window's margins dialog shows them ("+9,1 %"; edge
// crush in the calculation's own words where it takes no part). Every text is
// empty for a row with an error or one that names no grade.
RowMarginTexts MarginTextsOf(const RowOutcome& outcome);

}  // namespace tarvex::table
