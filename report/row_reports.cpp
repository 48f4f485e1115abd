/*
 * Prepares table rows for output as files and writes their one-page reports. OpenReportFolder
 * checks the folder before the run. After that RowReportWriter::Write asks RowPages::Take for the
 * row's name, an unused file stem and the page content, adds the banner, draws and encodes the
 * page and writes the PDF. RowPages keeps the current header's column map and the stems already
 * claimed, so one instance must serve all rows of a run for their names to stay distinct.
 */
#include "report/row_reports.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <stdexcept>
#include <utility>

#include <QChar>
#include <QString>

#include "assets/asset_resources.h"
#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "report/jpeg_pdf_writer.h"
#include "report/report_date.h"
#include "report/report_renderer.h"

namespace tarvex {

using table::Column;

namespace {

// Room for "-<count>" and ".pdf" under the usual 255-byte limit of a file name.
constexpr std::size_t kMaxStemBytes = 200;

// Blanks, slashes and other signs fail this test and become "_": "A/B 12" gives "A_B_12".
bool IsKept(char32_t c) {
    return QChar::isLetter(c) || QChar::isDigit(c) || c == U'-' || c == U'_' || c == U'.';
}

std::string RowStem(std::size_t rowNumber) { return "row-" + std::to_string(rowNumber); }

}  // namespace

std::string ReportFileStem(std::string_view name, std::size_t rowNumber) {
    // Composed form first, so that a letter typed as base and accent stays a letter.
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                             .trimmed()
                             .normalized(QString::NormalizationForm_C);
    QString kept;
    kept.reserve(text.size());
    // Malformed UTF-8 arrives as U+FFFD and is replaced like any other sign.
    for (const char32_t c : text.toUcs4()) {
        // Whole code points are tested, not UTF-16 units, so a letter outside the basic plane is
        // kept and a rejected sign gives a single "_".
        if (IsKept(c)) {
            kept.append(QString::fromUcs4(&c, 1));
        } else {
            kept.append(u'_');
        }
    }
    std::string stem = kept.toStdString();
    // The limit counts bytes, so the cut comes after the conversion to UTF-8: 200 bytes hold 200
    // Latin letters but only 100 Russian ones.
    stem.resize(platform::Utf8Prefix(stem, kMaxStemBytes).size());
    // "", "." and ".." name no file of their own.
    if (stem.find_first_not_of('.') == std::string::npos) return RowStem(rowNumber);
    return stem;
}

// Numbered forms are recorded as well, so they can't be handed out again: "box", "box" and "box-2"
// in turn give "box", "box-2" and "box-2-2".
std::string ReportNames::Claim(const std::string& stem) {
    if (used_.insert(stem).second) return stem;
    for (std::size_t n = 2;; ++n) {
        std::string candidate = stem + "-" + std::to_string(n);
        if (used_.insert(candidate).second) return candidate;
    }
}

// The first matching column wins; -1 means the header has none.
std::ptrdiff_t NameColumn(const std::vector<std::string>& header) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (table::IsNameColumn(header[i])) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

// Sizes and mass are the row's own text, while the stack count, the switches and the board type
// come from the input the calculation used. The banner stays null for the caller to set.
ReportPageContent RowReportContent(const table::RowOutcome& outcome,
                                   const table::ColumnMap& columns, const QDateTime& now,
                                   const QLocale& locale) {
    ReportPageContent content;
    const std::vector<std::string>& fields = *outcome.fields;
    content.lengthText = std::string(columns.Text(fields, Column::Length));
    content.widthText = std::string(columns.Text(fields, Column::Width));
    content.heightText = std::string(columns.Text(fields, Column::Height));
    content.grossMassText = std::string(columns.Text(fields, Column::Mass));
    content.stackCountText = std::to_string(outcome.input.stackCount);
    content.cutoutsChecked = outcome.input.hasCutouts;
    content.productLoadChecked = outcome.input.productBearsLoad;
    content.humidityChecked = outcome.input.humidStorage;
    content.boardTypeText = BoardTypeName(outcome.input.boardType);
    // The cast to the ResultTexts base copies just the texts out of the result.
    content.results = static_cast<const ResultTexts&>(outcome.result);
    content.dateTimeText = ReportDateTimeText(now, locale).toStdString();
    return content;
}

ReportFolder OpenReportFolder(const std::string& folder, std::string_view kind) {
    const std::filesystem::path path = platform::PathFromUtf8(folder);
    const auto refuse = [&](const std::string& reason) {
        return std::runtime_error("cannot use the " + std::string(kind) + " folder '" + folder +
                                  "': " + reason);
    };
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The folder's presence decides, not the error code, which only helps to word the refusal.
    if (!std::filesystem::is_directory(path)) {
        throw refuse(std::filesystem::exists(path) ? "it is not a folder"
                     : error                       ? error.message()
                                                   : "it cannot be created");
    }
    ReportFolder result;
    try {
        result.folder = std::make_unique<platform::Folder>(path);
    } catch (const platform::FileError& failure) {
        throw refuse(failure.what());
    }
    // Found now, not once per row: a folder that cannot take new files.
    if (const int code = result.folder->NewFileError(); code != 0) {
        throw refuse(std::string("no file can be written in it (") + std::strerror(code) + ")");
    }
    std::filesystem::path shown = std::filesystem::absolute(path, error);
    // If no absolute form can be found, the path stays as given.
    result.shownPath = error ? path : shown.lexically_normal();
    return result;
}

// Each call claims a new stem, so call it once per row: a second call for the same row gets a
// numbered stem.
RowPages::Page RowPages::Take(const table::RowOutcome& outcome, const QDateTime& now) {
    // Mapped again whenever the header differs: a header that has gone may
    // leave its address to another one.
    if (!columns_ || *outcome.header != header_) {
        header_ = *outcome.header;
        columns_ = table::ColumnMap::FromHeader(header_);
        nameColumn_ = NameColumn(header_);
    }
    std::string_view name;
    // A row may have fewer fields than its header. Its name then counts as empty, and the stem
    // comes from the row number.
    if (nameColumn_ >= 0 && static_cast<std::size_t>(nameColumn_) < outcome.fields->size()) {
        name = (*outcome.fields)[static_cast<std::size_t>(nameColumn_)];
    }
    return {std::string(name), names_.Claim(ReportFileStem(name, outcome.rowNumber)),
            RowReportContent(outcome, *columns_, now)};
}

std::string RowReportWriter::Write(const table::RowOutcome& outcome, const QDateTime& now) {
    // The stem is claimed before anything is drawn, so it stays taken even if a later step throws.
    RowPages::Page page = pages_.Take(outcome, now);
    const std::string fileName = page.stem + ".pdf";
    ReportPageContent& content = page.content;
    // QImage shares its pixels, so this assignment does not copy the picture.
    content.banner = banner_;
    const std::vector<std::uint8_t> jpeg = EncodeReportPage(DrawReportPage(content));
    // The box's name, as the table gives it, is the document's title.
    const std::u16string title = QString::fromStdString(page.name).toStdU16String();
    WriteJpegPdfIn(*folder_.folder, fileName, folder_.shownPath / platform::PathFromUtf8(fileName),
                   jpeg, kReportPageWidth, kReportPageHeight, title);
    return fileName;
}

// The banner is loaded once here and serves every row the writer handles.
RowReportWriter::RowReportWriter(ReportFolder folder)
    : folder_(std::move(folder)), banner_(LoadBannerPicture()) {}

}  // namespace tarvex
