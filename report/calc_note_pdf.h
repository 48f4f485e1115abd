#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <QByteArray>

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

}  // namespace tarvex
