#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QLocale>

#include "platform/atomic_file.h"
#include "report/report_page.h"
#include "table/columns.h"
#include "table/table_row.h"

namespace tarvex {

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
ReportPageContent RowReportContent(const table::RowOutcome& outcome,
                                   const table::ColumnMap& columns, const QDateTime& now,
                                   const QLocale& locale = QLocale());

// The index of the `name` column (ASCII case and surrounding spaces ignored),
// or -1 when the header has none.
std::ptrdiff_t NameColumn(const std::vector<std::string>& header);

// A report folder opened once: every report is created, written and renamed
// relative to it (a link named like a report is replaced, never followed).
struct ReportFolder {
    std::unique_ptr<platform::Folder> folder;
    std::filesystem::path shownPath;  // absolute, for messages
};

// Creates `folder` (UTF-8) when missing and opens it. Throws
// std::runtime_error with the message to show when it cannot be created,
// opened or written in; the message calls it the `kind` folder.
ReportFolder OpenReportFolder(const std::string& folder, std::string_view kind = "report");

// The rows of one table as the reports of a run see them: each row's page
// content and the stem of its file name (ReportFileStem of its name column,
// made unique by ReportNames).
class RowPages {
public:
    struct Page {
        std::string stem;
        ReportPageContent content;
    };
    Page Take(const table::RowOutcome& outcome, const QDateTime& now);

private:
    ReportNames names_;
    std::vector<std::string> header_;  // the header `columns_` maps
    std::optional<table::ColumnMap> columns_;
    std::ptrdiff_t nameColumn_ = -1;
};

// Writes the reports of one table's rows into one folder, each under its own
// name (RowPages) with ".pdf". Needs a Qt application object (a
// QGuiApplication) for the drawing.
class RowReportWriter {
public:
    explicit RowReportWriter(ReportFolder folder);

    // Writes the report of a row calculated without error and returns its
    // file name. Throws what the drawing or the writer throws.
    std::string Write(const table::RowOutcome& outcome, const QDateTime& now);

private:
    ReportFolder folder_;
    QImage banner_;
    RowPages pages_;
};

}  // namespace tarvex
