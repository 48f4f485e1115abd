#include "cli/report_factory.h"

namespace tarvex::cli {

RowReporterFactory ReportFactory() { return {}; }

}  // namespace tarvex::cli
