/*
 * Returns the functions themselves without calling them, so no writer exists until requested.
 */
#include "cli/pdf_row_reporter.h"
#include "cli/report_factory.h"

namespace tarvex::cli {

table::RowReporterFactory ReportFactory() { return MakePdfRowReporter; }

table::RowReporterFactory NoteFactory() { return MakeNoteRowReporter; }

}  // namespace tarvex::cli
