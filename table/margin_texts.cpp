/*
 * Formats the limits and margins of a row's reported grade with the row's own decimal separator. A
 * row that was not calculated, or whose grade index is 0, gets default-constructed texts.
 */
#include "table/margin_texts.h"

#include <string>

#include "engine/grade_assessment.h"

namespace tarvex::table {

RowMarginTexts MarginTextsOf(const RowOutcome& outcome) {
    RowMarginTexts texts;
    if (!outcome.calculated() || outcome.result.gradeIndex == 0) return texts;
    const char32_t separator = outcome.decimalSeparator;
    const GradeAssessment reported =
        AssessGrade(outcome.input, outcome.result, outcome.result.gradeIndex);
    // The reported grade reaches everything at the row's own stack count, so
    // both limits exist.
    if (reported.maxStackCount) texts.maxStack = std::to_string(*reported.maxStackCount);
    texts.maxMass = MassLimitText(reported.maxMass, separator);
    texts.burstMargin = MarginText(reported.burstMargin, separator);
    texts.tearMargin = MarginText(reported.tearMargin, separator);
    // The edge crush margin is optional: when absent, the text already in the result is repeated.
    texts.edgeCrushMargin = reported.edgeCrushMargin
                                ? MarginText(*reported.edgeCrushMargin, separator)
                                : outcome.result.edgeCrushText;
    return texts;
}

}  // namespace tarvex::table
