/*
 * Writes one PDF report per calculated row into a single folder. `MakePdfRowReporter` proves the
 * folder usable before it builds the reporter, so a bad folder stops the run before Qt is started.
 * For each row the reporter finds the name cell, turns it into a file stem that is unique in the
 * run, fills the page content, draws it, and wraps the JPEG in a PDF. A report that fails is told
 * on the error stream and remembered in `failed()`, while later rows go on.
 */
#include "cli/pdf_reports.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QByteArray>
#include <QChar>
#include <QGuiApplication>
#include <QString>

#include "assets/asset_resources.h"
#include "cli/ascii_text.h"
#include "cli/run_cli.h"
#include "cli/text_encoding.h"
#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "report/jpeg_pdf_writer.h"
#include "report/report_date.h"
#include "report/report_error.h"
#include "report/report_renderer.h"

namespace tarvex::cli {

namespace {

// Room for "-<count>" and ".pdf" under the usual 255-byte limit of a file name.
constexpr std::size_t kMaxStemBytes = 200;

bool IsKept(char32_t c) {
    return QChar::isLetter(c) || QChar::isDigit(c) || c == U'-' || c == U'_' || c == U'.';
}

std::string RowStem(std::size_t rowNumber) { return "row-" + std::to_string(rowNumber); }

// Qt's own notes (a missing runtime folder and the like) are no business of
// the command line; only its critical messages reach standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray text = message.toLocal8Bit();
        std::fprintf(stderr, "%s: %s\n", kProgramName.data(), text.constData());
    }
}

class PdfRowReporter final : public RowReporter {
public:
    PdfRowReporter(std::unique_ptr<platform::Folder> folder, std::filesystem::path shownFolder,
                   std::ostream& standardError)
        : folder_(std::move(folder)), shownFolder_(std::move(shownFolder)), err_(standardError) {
        if (QCoreApplication::instance() == nullptr) {
            // No display is needed, and none is looked for.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // The platform variable and the handler must be in place before the application object
            // is made, because it picks its platform and may send messages while it starts.
            qInstallMessageHandler(QuietQtMessages);
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
            // Qt takes the user's locale for the C library too; the run keeps
            // "C" so that nothing else changes with it. QLocale still reads
            // the user's settings for the date line.
            std::setlocale(LC_ALL, "C");
        }
        banner_ = LoadBannerPicture();
    }

    PdfRowReporter(const PdfRowReporter&) = delete;
    PdfRowReporter& operator=(const PdfRowReporter&) = delete;

    void Report(const RowOutcome& outcome) override {
        // Rows with an error or without read input have no results to print. The pointer checks
        // also protect the dereferences below and in `RowReportContent`.
        if (!outcome.error.empty() || !outcome.inputRead || outcome.fields == nullptr ||
            outcome.header == nullptr) {
            return;
        }
        // Compares addresses, not texts, so the column lookups are done once for as long as rows
        // share one header object. `header_` starts null and a null header has returned above, so
        // the first row that gets here fills `columns_` before it is used.
        if (outcome.header != header_) {
            header_ = outcome.header;
            columns_ = ColumnMap::FromHeader(*header_);
            nameColumn_ = NameColumn(*header_);
        }
        std::string_view name;
        // A row may have fewer fields than the header; its name then stays empty and the stem
        // becomes "row-<number>".
        if (nameColumn_ >= 0 && static_cast<std::size_t>(nameColumn_) < outcome.fields->size()) {
            name = (*outcome.fields)[static_cast<std::size_t>(nameColumn_)];
        }
        // The stem is claimed before the report is attempted, so a failed report still uses up its
        // name and a later row of that name gets the next number.
        const std::string fileName = names_.Claim(ReportFileStem(name, outcome.rowNumber)) + ".pdf";
        try {
            ReportPageContent content =
                RowReportContent(outcome, *columns_, QDateTime::currentDateTime());
            content.banner = banner_;
            const std::vector<std::uint8_t> jpeg = EncodeReportPage(DrawReportPage(content));
            WriteJpegPdfIn(*folder_, fileName, shownFolder_ / platform::PathFromUtf8(fileName),
                           jpeg, kReportPageWidth, kReportPageHeight);
        } catch (const std::exception& error) {
            // Swallowed here so that one bad report does not end the run; `failed()` keeps the
            // fact for the caller.
            failed_ = true;
            err_ << kProgramName << ": row " << outcome.rowNumber << ": "
                 << EscapeForMessage(error.what()) << '\n';
            err_.flush();
        }
    }

    bool failed() const override { return failed_; }

private:
    // Static because QGuiApplication keeps references to the argument count and array, which must
    // stay valid as long as it lives.
    static inline int argc_ = 1;
    static inline char name_[] = "tarvex-calc";
    static inline char* argv_[] = {name_, nullptr};

    // Opened once: every report is made relative to it.
    std::unique_ptr<platform::Folder> folder_;
    std::filesystem::path shownFolder_;
    std::ostream& err_;
    // Null when an application object existed already; this reporter then neither owns nor ends
    // it.
    std::unique_ptr<QGuiApplication> app_;
    QImage banner_;
    ReportNames names_;
    // Not owned: only the address seen last, kept to notice a change of header.
    const std::vector<std::string>* header_ = nullptr;
    std::optional<ColumnMap> columns_;
    std::ptrdiff_t nameColumn_ = -1;
    bool failed_ = false;
};

}  // namespace

// Trims first, so that outer blanks do not turn into underscores: " Box 3/4 " becomes "Box_3_4".
// The length is limited after the replacement, since it counts UTF-8 bytes and not characters.
std::string ReportFileStem(std::string_view name, std::size_t rowNumber) {
    // Composed form first, so that a letter typed as base and accent stays a letter.
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                             .trimmed()
                             .normalized(QString::NormalizationForm_C);
    QString kept;
    kept.reserve(text.size());
    // Malformed UTF-8 arrives as U+FFFD and is replaced like any other sign.
    for (const char32_t c : text.toUcs4()) {
        if (IsKept(c)) {
            kept.append(QString::fromUcs4(&c, 1));
        } else {
            kept.append(u'_');
        }
    }
    std::string stem = kept.toStdString();
    if (stem.size() > kMaxStemBytes) {
        // `stem[cut]` is the first byte to be dropped. If it is a continuation byte, the cut would
        // split a character, so it moves back to that character's lead byte: a two-byte letter at
        // 199 and 200 gives a stem of 199 bytes.
        std::size_t cut = kMaxStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    // "", "." and ".." name no file of their own.
    if (stem.find_first_not_of('.') == std::string::npos) return RowStem(rowNumber);
    return stem;
}

// Numbered candidates go into the same set, so they cannot clash with a row really named that way:
// "a", "a", "a-2" give "a", "a-2", "a-2-2".
std::string ReportNames::Claim(const std::string& stem) {
    if (used_.insert(stem).second) return stem;
    for (std::size_t n = 2;; ++n) {
        std::string candidate = stem + "-" + std::to_string(n);
        if (used_.insert(candidate).second) return candidate;
    }
}

// The first match wins when several columns carry the name.
std::ptrdiff_t NameColumn(const std::vector<std::string>& header) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        // Spaces or tabs around the name, as a hand-edited header may have.
        if (EqualsIgnoringAsciiCase(TrimAscii(header[i], " \t"), "name")) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

// `outcome.fields` must not be null. The four measures come from the row's own cells, while the
// stack count, flags and board type come from the parsed input.
ReportPageContent RowReportContent(const RowOutcome& outcome, const ColumnMap& columns,
                                   const QDateTime& now, const QLocale& locale) {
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
    const CalcResult& result = outcome.result;
    content.compressionForceText = result.compressionForceText;
    content.stackMassText = result.stackMassText;
    content.edgeCrushText = result.edgeCrushText;
    content.burstText = result.burstText;
    content.tearText = result.tearText;
    content.gradeText = result.gradeText;
    content.dateTimeText = ReportDateTimeText(now, locale).toStdString();
    return content;
}

std::unique_ptr<RowReporter> MakePdfRowReporter(const std::string& folder,
                                                std::ostream& standardError) {
    const std::filesystem::path path = platform::PathFromUtf8(folder);
    const auto refuse = [&](const std::string& reason) {
        return std::runtime_error("cannot use the report folder '" + folder + "': " + reason);
    };
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The state of the path decides, not the error from creating it. That error is reported only
    // when nothing exists there; a file in the way gets its own message.
    if (!std::filesystem::is_directory(path)) {
        throw refuse(std::filesystem::exists(path) ? "it is not a folder"
                     : error                       ? error.message()
                                                   : "it cannot be created");
    }
    std::unique_ptr<platform::Folder> opened;
    try {
        opened = std::make_unique<platform::Folder>(path);
    } catch (const platform::FileError& failure) {
        throw refuse(failure.what());
    }
    // Found now, not once per row: a folder that cannot take new files.
    if (const int code = opened->NewFileError(); code != 0) {
        throw refuse(std::string("no file can be written in it (") + std::strerror(code) + ")");
    }
    // Used only for the path passed along with each file name, so a failure here is no reason to
    // stop: the path is then kept as given.
    std::filesystem::path shown = std::filesystem::absolute(path, error);
    if (error) shown = path;
    return std::make_unique<PdfRowReporter>(std::move(opened), shown.lexically_normal(),
                                            standardError);
}

}  // namespace tarvex::cli
