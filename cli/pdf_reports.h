#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>

#include <QDateTime>
#include <QLocale>

#include "cli/columns.h"
#include "cli/row_reporter.h"
#include "report/report_page.h"

namespace tarvex::cli {

// The file name, without ".pdf", of a row's report. Of `name` (UTF-8) only
// letters (any script), digits, '-', '_' and '.' are kept, anything else
// becomes '_', so that no name can leave the report folder. An empty name,
// or one of dots only, becomes "row-<rowNumber>"; a long one is cut to 200
// bytes at a character boundary.
std::string ReportFileStem(std::string_view name, std::size_t rowNumber);

// Hands out the stems of one run: a stem given before gets "-2", "-3"...
class ReportNames {
public:
    std::string Claim(const std::string& stem);

private:
    std::unordered_set<std::string> used_;
};

// The page a window with this row's inputs and results would print: the
// row's texts as typed for the four numbers, the stack value used, the flags
// as the check boxes, the board as the radio item text, the result texts.
ReportPageContent RowReportContent(const RowOutcome& outcome, const ColumnMap& columns,
                                   const QDateTime& now, const QLocale& locale = QLocale());

// The index of the `name` column (ASCII case and surrounding spaces ignored),
// or -1 when the header has none.
std::ptrdiff_t NameColumn(const std::vector<std::string>& header);

// Creates `folder` when missing, opens it once, starts Qt on its offscreen
// platform when no application object exists yet, and writes one report per
// error-free row. Every report is created, written and renamed relative to the
// open folder (a link named like a report is replaced, never followed).
// Throws std::runtime_error when the folder cannot be created, opened or
// written in.
std::unique_ptr<RowReporter> MakePdfRowReporter(const std::string& folder,
                                                std::ostream& standardError);

}  // namespace tarvex::cli
