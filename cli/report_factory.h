#pragma once

#include "table/row_reporter.h"

namespace tarvex::cli {

// What --report-dir and --note-dir make in this build: the PDF reports and
// notes, or nothing in a build without Qt (the options then say they are not
// available).
table::RowReporterFactory ReportFactory();
table::RowReporterFactory NoteFactory();

}  // namespace tarvex::cli
