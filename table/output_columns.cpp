/*
 * Decides which output columns overwrite fields of the input and which are appended, then supplies
 * the text for each. The constructor settles both lists once per table from the header and the
 * options; FillInPlace then applies the in-place list to each row. It needs the row's outcome and
 * margin texts worked out beforehand, because it copies them through OutputText over whatever the
 * fields held.
 */
#include "table/output_columns.h"

namespace tarvex::table {

OutputColumns::OutputColumns(const ColumnMap& columns, bool marginsAsked, bool mckeeAsked)
    : language_(columns.language()) {
    // The column numbers run in three groups: results below kResultColumnCount, margins from there
    // up to kMarginColumnEnd, the estimate after that.
    for (int c = 0; c < kOutputColumnCount; ++c) {
        const auto column = static_cast<OutputColumn>(c);
        if (const std::optional<std::size_t> index = columns.Index(column)) {
            inPlace_.emplace_back(*index, column);
            if (c >= kMarginColumnEnd) {
                mckee_ = true;
            } else if (c >= kResultColumnCount) {
                margins_ = true;
            }
        }
    }
    margins_ = margins_ || marginsAsked;
    mckee_ = mckee_ || mckeeAsked;
    for (int c = 0; c < kOutputColumnCount; ++c) {
        const auto column = static_cast<OutputColumn>(c);
        // Only the options append margins or estimate columns. A header that holds just the
        // MaxStack column, without --margins, gets that column rewritten and margins_ set, but no
        // other margin column is added.
        const bool asked = c < kResultColumnCount ? true
                           : c < kMarginColumnEnd ? marginsAsked
                                                  : mckeeAsked;
        if (asked && !columns.Index(column)) appended_.push_back(column);
    }
    // Testing mckeeAsked is enough here: an estimate column found in the header has already made
    // inPlace_ non-empty.
    plain_ = inPlace_.empty() && !mckeeAsked;
}

std::vector<std::string> OutputColumns::AppendedNames() const {
    std::vector<std::string> names;
    names.reserve(appended_.size());
    for (const OutputColumn column : appended_) {
        names.emplace_back(OutputColumnName(column, language_));
    }
    return names;
}

void OutputColumns::FillInPlace(InputRow& row, const RowOutcome& outcome,
                                const RowMarginTexts& margins) const {
    for (const auto& [index, column] : inPlace_) {
        // A row may have fewer fields than the header, and kinds may be shorter than fields, so
        // each index is checked against its own vector.
        if (index >= row.fields.size()) continue;
        row.fields[index] = OutputText(column, outcome, margins);
        if (index < row.kinds.size()) {
            row.kinds[index] = IsNumberColumn(column) ? CellKind::Number : CellKind::Text;
        }
    }
}

// The reference points into `outcome` or `margins`, so it holds only while they live and keep
// their texts.
const std::string& OutputText(OutputColumn column, const RowOutcome& outcome,
                              const RowMarginTexts& margins) {
    const CalcResult& r = outcome.result;
    switch (column) {
        case OutputColumn::Force: return r.compressionForceText;
        case OutputColumn::StackMass: return r.stackMassText;
        case OutputColumn::EdgeCrush: return r.edgeCrushText;
        case OutputColumn::Burst: return r.burstText;
        case OutputColumn::Tear: return r.tearText;
        case OutputColumn::Grade: return r.gradeText;
        case OutputColumn::Error: return outcome.error;
        case OutputColumn::MaxStack: return margins.maxStack;
        case OutputColumn::MaxMass: return margins.maxMass;
        case OutputColumn::BurstMargin: return margins.burstMargin;
        case OutputColumn::TearMargin: return margins.tearMargin;
        case OutputColumn::EdgeCrushMargin: return margins.edgeCrushMargin;
        case OutputColumn::BctMcKee: return margins.bctMcKee;
        case OutputColumn::BctRatio: return margins.bctRatio;
    }
    return outcome.error;  // not reached
}

// Margins count as text because they carry a sign and a percent sign, as in "+9,1 %". A column not
// listed here is taken as a number.
bool IsNumberColumn(OutputColumn column) {
    switch (column) {
        case OutputColumn::Grade:
        case OutputColumn::Error:
        case OutputColumn::BurstMargin:
        case OutputColumn::TearMargin:
        case OutputColumn::EdgeCrushMargin: return false;
        default: return true;
    }
}

}  // namespace tarvex::table
