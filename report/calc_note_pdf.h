#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QPointF>

#include "platform/atomic_file.h"
#include "report/calc_note_content.h"

namespace tarvex {

// The calculation note as a PDF file, through Qt's own PDF output: A4 pages,
// text as text (selectable, searchable) in the report's font family with the
// font embedded, each page numbered "Страница N из M". Needs a
// QGuiApplication, on its thread.

// The whole file's bytes.
QByteArray CalcNotePdf(const CalcNote& note);

// Writes the file `fileName` (UTF-8 path) atomically, as the report is
// written; throws ReportError with the report writer's messages.
void WriteCalcNote(const CalcNote& note, const std::string& fileName);

// The same as `name` in a folder opened before (see WriteReportFileIn).
void WriteCalcNoteIn(const platform::Folder& folder, std::string_view name,
                     const std::filesystem::path& shownPath, const CalcNote& note);

namespace detail {

// A text on a note's page: its runs, shaped with the baseline at the origin,
// to be drawn at `baseline` (rounded to whole writer units) in `colour`.
struct PlacedText {
    QPointF baseline;
    QList<QGlyphRun> runs;
    QColor colour;
};

// A run with its glyphs at their places on the page, drawn at the origin.
struct ColouredRun {
    QGlyphRun run;
    QColor colour;
};

// The texts in order, each stretch in one colour and one font joined into
// one run: the writer starts a text object and sets the colour and the font
// for every run it draws, a fifth of a page's content with a run per text.
// Drawn at the origin, the runs paint what the texts drawn one by one paint.
std::vector<ColouredRun> JoinedRuns(const std::vector<PlacedText>& texts);

}  // namespace detail

}  // namespace tarvex
