#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/column_names.h"
#include "table/columns.h"
#include "table/table_row.h"

namespace tarvex::table {

// Where the columns the program writes go. An output column the header
// already holds (a table this program wrote, read again) is written again in
// its own place, so nothing is added twice and no old value survives; the
// others are appended after the input's fields, in their order, named in the
// header's language.
class OutputColumns {
public:
    // `marginsAsked`: the margin columns are appended (--margins);
    // `mckeeAsked`: the estimate's two columns are appended (--mckee).
    OutputColumns(const ColumnMap& columns, bool marginsAsked, bool mckeeAsked = false);

    // Whether the margin texts are written: asked for, or some margin column
    // stands in the header.
    bool margins() const { return margins_; }
    // Whether the estimate's texts are written: asked for, or one of its
    // columns stands in the header.
    bool mckee() const { return mckee_; }
    // Nothing in place, no estimate, and the seven result columns appended,
    // with the margins or without: the common shape, written without a look-up.
    bool plain() const { return plain_; }
    const std::vector<OutputColumn>& appended() const { return appended_; }
    const std::vector<std::pair<std::size_t, OutputColumn>>& inPlace() const { return inPlace_; }
    // The names of the appended columns.
    std::vector<std::string> AppendedNames() const;

    // Writes the row's output texts into the output columns its fields hold,
    // setting their kinds where the row has kinds.
    void FillInPlace(InputRow& row, const RowOutcome& outcome, const RowMarginTexts& margins) const;

private:
    std::vector<OutputColumn> appended_;
    std::vector<std::pair<std::size_t, OutputColumn>> inPlace_;
    Language language_ = Language::English;
    bool margins_ = false;
    bool mckee_ = false;
    bool plain_ = true;
};

// The text of one output column for a row.
const std::string& OutputText(OutputColumn column, const RowOutcome& outcome,
                              const RowMarginTexts& margins);
// Whether a workbook writes the column's texts as numbers where they are.
bool IsNumberColumn(OutputColumn column);

}  // namespace tarvex::table
