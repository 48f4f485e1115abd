#include "report/row_notes.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/grade_assessment.h"
#include "platform/utf8_path.h"
#include "report/calc_note_content.h"

namespace tarvex {

namespace {

// The lines that say which box of which table the note is about, put after
// the note's own lines under its title.
void NameTheBox(CalcNote& note, const std::string& boxName, const std::string& tableName,
                std::size_t rowNumber) {
    std::vector<NoteBlock> lines;
    if (!boxName.empty()) lines.push_back({NoteBlockKind::Subtitle, "Ящик: " + boxName, {}});
    lines.push_back({NoteBlockKind::Subtitle,
                     "Источник: таблица " + tableName + ", строка " + std::to_string(rowNumber),
                     {}});
    auto at = note.blocks.begin();
    while (at != note.blocks.end() &&
           (at->kind == NoteBlockKind::Title || at->kind == NoteBlockKind::Subtitle)) {
        ++at;
    }
    note.blocks.insert(at, lines.begin(), lines.end());
}

}  // namespace

RowNoteWriter::RowNoteWriter(ReportFolder folder, std::string tableName)
    : folder_(std::move(folder)), tableName_(std::move(tableName)) {}

std::string RowNoteWriter::Write(const table::RowOutcome& outcome, const QDateTime& now) {
    const RowPages::Page page = pages_.Take(outcome, now);
    const std::string fileName = page.stem + std::string(kNoteFileSuffix);
    CalcNote note = BuildCalcNote(page.content, outcome.input, outcome.result,
                                  AssessGrades(outcome.input, outcome.result),
                                  outcome.decimalSeparator, outcome.thickness);
    if (!tableName_.empty()) NameTheBox(note, page.name, tableName_, outcome.rowNumber);
    notes_.WriteIn(*folder_.folder, fileName, folder_.shownPath / platform::PathFromUtf8(fileName),
                   note);
    return fileName;
}

}  // namespace tarvex
