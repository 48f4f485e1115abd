/*
 * Gives empty factories, which MakeRowWriter answers with a "not available" failure.
 */
#include "cli/report_factory.h"

namespace tarvex::cli {

table::RowReporterFactory ReportFactory() { return {}; }

table::RowReporterFactory NoteFactory() { return {}; }

}  // namespace tarvex::cli
