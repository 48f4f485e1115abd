/*
 * Supplies the McKee estimate of a table row: it locates the header's thickness column, settles
 * the row's board thickness and turns it into the two estimate texts. The index from
 * FindThicknessColumn goes into ReadRowThickness, which leaves a thickness or an error in the
 * RowOutcome that FillMcKeeTexts reads later. The row must be calculated before either row
 * function runs, since both give up on an error or unread input.
 */
#include "table/mckee_columns.h"

#include "engine/mckee_estimate.h"
#include "table/columns.h"
#include "table/table_messages.h"

namespace tarvex::table {

std::optional<std::size_t> FindThicknessColumn(const std::vector<std::string>& header,
                                               Language language) {
    std::optional<std::size_t> found;
    for (std::size_t position = 0; position < header.size(); ++position) {
        const std::string field = NormalizeColumnName(header[position]).name;
        for (const std::string_view name : kThicknessColumnNames) {
            if (field != NormalizeColumnName(name).name) continue;
            // The scan goes on after a match so that a second one is caught: with the name at
            // positions 2 and 5, position 5 throws.
            if (found) {
                throw HeaderError(
                    DuplicateColumnMessage("thickness", kThicknessColumnNames[2], language),
                    language);
            }
            found = position;
        }
    }
    return found;
}

void ReadRowThickness(const std::vector<std::string>& fields,
                      std::optional<std::size_t> thicknessColumn, std::optional<double> given,
                      Language language, RowOutcome& outcome) {
    // Outcomes are reused from row to row, so the old thickness must go before the early return.
    outcome.thickness.reset();
    if (!outcome.error.empty() || !outcome.inputRead) return;
    std::string_view text;
    if (thicknessColumn && *thicknessColumn < fields.size()) text = fields[*thicknessColumn];
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // A field that is missing, empty or only spaces lands here.
    if (text.empty()) {
        outcome.thickness =
            given ? BoardThickness{*given, true} : DefaultThickness(outcome.input.boardType);
        return;
    }
    if (const std::optional<double> mm = ParseThickness(text, outcome.decimalSeparator)) {
        outcome.thickness = BoardThickness{*mm, true};
        return;
    }
    // Thickness stays unset, and the error makes FillMcKeeTexts leave both texts empty.
    outcome.error =
        language == Language::Russian
            ? "толщина гофрокартона — положительное число мм, а не '" + std::string(text) + "'"
            : "'" + std::string(text) +
                  "' is not a valid thickness value (a positive number of mm)";
}

void FillMcKeeTexts(const RowOutcome& outcome, RowMarginTexts& texts) {
    texts.bctMcKee.clear();
    texts.bctRatio.clear();
    if (!outcome.error.empty() || !outcome.inputRead || !outcome.thickness ||
        outcome.result.gradeIndex == 0) {
        return;
    }
    try {
        McKeeEstimate estimate =
            EstimateGrade(outcome.input, outcome.result, outcome.result.gradeIndex,
                          outcome.thickness->mm, outcome.decimalSeparator);
        // Reached only when the estimate did not throw, so both texts are set or both stay
        // cleared.
        texts.bctMcKee = std::move(estimate.strengthText);
        texts.bctRatio = std::move(estimate.ratioText);
    } catch (const CalcError&) {
        // A box of no positive perimeter has no estimate.
    }
}

}  // namespace tarvex::table
