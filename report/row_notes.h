#pragma once

#include <string>
#include <string_view>

#include <QDateTime>

#include "report/calc_note_pdf.h"
#include "report/row_reports.h"
#include "table/table_row.h"

namespace tarvex {

// The ending of a row's note file, after the stem its report has: the note
// of "box" is "box.note.pdf", beside the report "box.pdf" in a shared folder.
inline constexpr std::string_view kNoteFileSuffix = ".note.pdf";

// Writes the calculation notes of one table's rows into one folder (--note-dir
// and the table window), named as the reports are with kNoteFileSuffix.
// Needs a Qt application object (a QGuiApplication) for its whole life.
class RowNoteWriter {
public:
    explicit RowNoteWriter(ReportFolder folder);

    // Writes the note of a row calculated without error and returns its file
    // name. Throws what the layout or the writer throws.
    std::string Write(const table::RowOutcome& outcome, const QDateTime& now);

private:
    ReportFolder folder_;
    RowPages pages_;
    CalcNoteWriter notes_;  // one for the run: its fonts and shaped texts serve every row
};

}  // namespace tarvex
