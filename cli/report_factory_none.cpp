#include "cli/report_factory.h"

namespace tarvex::cli {

table::RowReporterFactory ReportFactory() { return {}; }

}  // namespace tarvex::cli
