#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/calc_types.h"
#include "engine/grade_assessment.h"
#include "engine/mckee_estimate.h"
#include "report/report_page.h"

namespace tarvex {

// The calculation note ("Расчетная записка"): how the results of one
// calculation were reached, block by block in reading order. Texts are UTF-8;
// every number in them is one the engine computed or holds in its tables,
// written by the engine's own number text. The note computes nothing.

// A table of the note: one row of column titles, then the body rows.
struct NoteTable {
    std::vector<std::string> titles;  // a '\n' breaks a title into lines
    std::vector<std::vector<std::string>> rows;
    // Columns whose texts are set left (the others are centred).
    int leftColumns = 1;
    // The table cell the requirement was read from, framed and shaded;
    // -1 when no cell gives it.
    int markedRow = -1;
    int markedColumn = -1;
    // A body row shaded (the grade the calculation names); -1: none.
    int chosenRow = -1;

    bool operator==(const NoteTable&) const = default;
};

enum class NoteBlockKind {
    Title,       // "Расчетная записка"
    Subtitle,    // the standard, the date, the program
    Heading,     // a numbered section
    Line,        // an ordinary line of text
    Lead,        // a line that leads into the formula after it, kept with it
    Formula,     // a formula or a line with the numbers put in, indented
    Conclusion,  // what a section found, shaded
    Caption,     // the caption of the table that follows
    Table,
    Remark,  // an explanation in a smaller size
};

struct NoteBlock {
    NoteBlockKind kind = NoteBlockKind::Line;
    std::string text;  // every kind but Table
    NoteTable table;   // Table only

    bool operator==(const NoteBlock&) const = default;
};

struct CalcNote {
    std::vector<NoteBlock> blocks;
};

// The note of one calculation. `page` holds what the report page would print
// (the inputs as typed, the stack count used, the check boxes, the board type
// and the date line); `input` and `result` are what Calculate read and
// filled without an error, `grades` what AssessGrades gave for them, and
// `decimalSeparator` the one the result texts were written with. With
// `thickness`, a last section gives every grade's McKee estimate for it, for
// reference.
CalcNote BuildCalcNote(const ReportPageContent& page, const BoxInput& input,
                       const CalcResult& result, const GradeAssessments& grades,
                       char32_t decimalSeparator,
                       const std::optional<BoardThickness>& thickness = std::nullopt);

// The band of a burst and tear table row (gross mass, kg) or column (the
// smallest inner dimension, mm), as the table heads it ("(10; 13,5]") and as
// a condition on the variable ("10 < m ≤ 13,5"). Rows 1..7, columns 1..10.
std::string MassBandText(int massRow, char32_t decimalSeparator);
std::string MassBandCondition(int massRow, char32_t decimalSeparator);
std::string SizeBandText(int sizeColumn, char32_t decimalSeparator);
std::string SizeBandCondition(int sizeColumn, char32_t decimalSeparator);

}  // namespace tarvex
