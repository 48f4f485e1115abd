#include "cli/pdf_reports.h"
#include "cli/report_factory.h"

namespace tarvex::cli {

RowReporterFactory ReportFactory() { return MakePdfRowReporter; }

}  // namespace tarvex::cli
