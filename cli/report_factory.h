#pragma once

#include "table/row_reporter.h"

namespace tarvex::cli {

// What --report-dir makes in this build: the PDF reports, or nothing in a
// build without Qt (the option then says it is not available).
table::RowReporterFactory ReportFactory();

}  // namespace tarvex::cli
