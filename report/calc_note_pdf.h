#pragma once

#include <filesystem>
#include <memory>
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

class QPdfWriter;

namespace tarvex {

namespace detail {
class NoteShaper;
}

// The calculation note as a PDF file, through Qt's own PDF output: A4 pages,
// text as text (selectable, searchable) in the report's font family with the
// font embedded, each page numbered "Страница N из M".
//
// A writer keeps the fonts it has resolved and the texts it has shaped for as
// long as it lives: most of a note's texts recur in every note of a table, so
// a run writing many notes keeps one writer. It needs a QGuiApplication, on
// its thread, for its whole life (its fonts belong to the application's font
// cache). Errors are ReportErrors with the user's message.
class CalcNoteWriter {
public:
    CalcNoteWriter();
    ~CalcNoteWriter();
    CalcNoteWriter(const CalcNoteWriter&) = delete;
    CalcNoteWriter& operator=(const CalcNoteWriter&) = delete;

    // The whole file's bytes.
    QByteArray Pdf(const CalcNote& note);

    // Writes the file `fileName` (UTF-8 path) atomically, as the report is
    // written, with the report writer's messages.
    void Write(const CalcNote& note, const std::string& fileName);

    // The same as `name` in a folder opened before (see WriteReportFileIn).
    void WriteIn(const platform::Folder& folder, std::string_view name,
                 const std::filesystem::path& shownPath, const CalcNote& note);

    // Sets `pdf` up for the note (A4, the layout's resolution, the title) and
    // paints the note on it.
    void Paint(const CalcNote& note, QPdfWriter& pdf);

private:
    std::unique_ptr<detail::NoteShaper> shaper_;
};

// One note written with a writer of its own, as the main window writes one.
void WriteCalcNote(const CalcNote& note, const std::string& fileName);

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
