/*
 * Writes a table row's calculation note: RowPages supplies the page content and file stem, the
 * grades are assessed from the row's input and result, and the note goes into the folder opened
 * before.
 */
#include "report/row_notes.h"

#include <utility>

#include "engine/grade_assessment.h"
#include "platform/utf8_path.h"
#include "report/calc_note_content.h"

namespace tarvex {

RowNoteWriter::RowNoteWriter(ReportFolder folder) : folder_(std::move(folder)) {}

std::string RowNoteWriter::Write(const table::RowOutcome& outcome, const QDateTime& now) {
    // Take uses up the stem, so writing a "box" row twice also makes "box-2.note.pdf".
    const RowPages::Page page = pages_.Take(outcome, now);
    const std::string fileName = page.stem + std::string(kNoteFileSuffix);
    const CalcNote note =
        BuildCalcNote(page.content, outcome.input, outcome.result,
                      AssessGrades(outcome.input, outcome.result), outcome.decimalSeparator);
    notes_.WriteIn(*folder_.folder, fileName, folder_.shownPath / platform::PathFromUtf8(fileName),
                   note);
    return fileName;
}

}  // namespace tarvex
