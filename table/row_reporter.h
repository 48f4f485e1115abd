#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "table/table_row.h"

namespace tarvex::table {

// Something written beside the table for each processed row: the PDF reports
// of --report-dir. The program supplies it, so the core needs no Qt.
class RowReporter {
public:
    virtual ~RowReporter() = default;

    // Called once per data row, after its output line.
    virtual void Report(const RowOutcome& outcome) = 0;

    // Whether some row's report could not be written (each failure has
    // already been told on standard error).
    virtual bool failed() const = 0;
};

// Makes the reporter for a folder. Throws std::runtime_error with the message
// to show when the folder cannot be used.
using RowReporterFactory = std::function<std::unique_ptr<RowReporter>(const std::string& folder,
                                                                      std::ostream& standardError)>;

}  // namespace tarvex::table
