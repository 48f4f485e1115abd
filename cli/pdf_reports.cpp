#include "cli/pdf_reports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

#include "cli/ascii_text.h"
#include "cli/run_cli.h"
#include "cli/text_encoding.h"
#include "report/banner_picture.h"
#include "report/jpeg_pdf_writer.h"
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

std::string CannotCreate(const std::filesystem::path& shownPath, int error) {
    return "Cannot create file \"" + shownPath.string() + "\". " + std::strerror(error);
}

class FileDescriptorStream final : public OutputStream {
public:
    explicit FileDescriptorStream(int fd) : fd_(fd) {}

    std::size_t WriteSome(const std::uint8_t* data, std::size_t size) override {
        for (;;) {
            const ssize_t written = ::write(fd_, data, size);
            if (written > 0) return static_cast<std::size_t>(written);
            if (written < 0 && errno == EINTR) continue;
            return 0;  // disk full, I/O error: the writer says "Stream write error"
        }
    }

private:
    int fd_;
};

std::string HexSuffix(std::uint64_t value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 8; ++i, value >>= 4) text.push_back(kHex[value & 0xF]);
    return text;
}

// A new file made beside the report in the open folder, removed again unless
// it is renamed into place.
class TemporaryReportFile {
public:
    TemporaryReportFile(int folder, const std::string& fileName,
                        const std::filesystem::path& shownPath)
        : folder_(folder) {
        static std::uint64_t counter = 0;
        const auto now = static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        for (int attempt = 0;; ++attempt) {
            const std::uint64_t seed = now * 6364136223846793005ULL +
                                       (static_cast<std::uint64_t>(::getpid()) << 20) +
                                       ++counter * 1442695040888963407ULL;
            name_ = "." + fileName + "." + HexSuffix(seed ^ (seed >> 29)) + ".tmp";
            // O_EXCL and O_NOFOLLOW: never an existing file, never through a link.
            fd_ = ::openat(folder_, name_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0) return;
            if (errno != EEXIST || attempt >= 100) throw ReportError(CannotCreate(shownPath, errno));
        }
    }
    TemporaryReportFile(const TemporaryReportFile&) = delete;
    TemporaryReportFile& operator=(const TemporaryReportFile&) = delete;

    ~TemporaryReportFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlinkat(folder_, name_.c_str(), 0);
    }

    int fd() const { return fd_; }

    // Durable first, then in place of `fileName` in one step. rename replaces
    // the name itself: a symbolic link of that name is replaced, never
    // followed.
    void Commit(const std::string& fileName, const std::filesystem::path& shownPath) {
        if (::fsync(fd_) != 0) throw ReportError("Stream write error");
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw ReportError("Stream write error");
        if (::renameat(folder_, name_.c_str(), folder_, fileName.c_str()) != 0) {
            throw ReportError(CannotCreate(shownPath, errno));
        }
        committed_ = true;
        ::fsync(folder_);
    }

private:
    int folder_;
    std::string name_;
    int fd_ = -1;
    bool committed_ = false;
};

// The report `fileName` (a plain name, no '/') in the open folder `folder`.
// The window's writer works on paths; here every step is relative to the
// folder opened at the start, so neither a link inside it nor a swap of the
// folder itself can send the file elsewhere.
void WriteReportAt(int folder, const std::string& fileName, const std::filesystem::path& shownPath,
                   std::span<const std::uint8_t> jpeg) {
    struct stat st {};
    if (::fstatat(folder, fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) throw ReportError(CannotCreate(shownPath, EISDIR));
        // Devices, pipes and sockets are not replaced; a link is, as a name.
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            throw ReportError(CannotCreate(shownPath, EINVAL));
        }
        // As the window does: a read-only report is not replaced.
        if (S_ISREG(st.st_mode) && ::faccessat(folder, fileName.c_str(), W_OK, AT_EACCESS) != 0) {
            throw ReportError(CannotCreate(shownPath, errno));
        }
    } else if (errno != ENOENT) {
        throw ReportError(CannotCreate(shownPath, errno));
    }
    TemporaryReportFile file(folder, fileName, shownPath);
    FileDescriptorStream stream(file.fd());
    WriteJpegPdfTo(stream, jpeg, kReportPageWidth, kReportPageHeight);
    file.Commit(fileName, shownPath);
}

class PdfRowReporter final : public RowReporter {
public:
    PdfRowReporter(int folder, std::filesystem::path shownFolder, std::ostream& standardError)
        : folder_(folder), shownFolder_(std::move(shownFolder)), err_(standardError) {
        if (QCoreApplication::instance() == nullptr) {
            // No display is needed, and none is looked for.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            qInstallMessageHandler(QuietQtMessages);
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
            // Qt takes the user's locale for the C library too; the run keeps
            // "C" so that nothing else changes with it. QLocale still reads
            // the user's settings for the date line.
            std::setlocale(LC_ALL, "C");
        }
        banner_ = LoadBannerPicture();
    }

    ~PdfRowReporter() override { ::close(folder_); }
    PdfRowReporter(const PdfRowReporter&) = delete;
    PdfRowReporter& operator=(const PdfRowReporter&) = delete;

    void Report(const RowOutcome& outcome) override {
        if (!outcome.error.empty() || !outcome.inputRead || outcome.fields == nullptr ||
            outcome.header == nullptr) {
            return;
        }
        if (outcome.header != header_) {
            header_ = outcome.header;
            columns_ = ColumnMap::FromHeader(*header_);
            nameColumn_ = NameColumn(*header_);
        }
        std::string_view name;
        if (nameColumn_ >= 0 && static_cast<std::size_t>(nameColumn_) < outcome.fields->size()) {
            name = (*outcome.fields)[static_cast<std::size_t>(nameColumn_)];
        }
        const std::string fileName = names_.Claim(ReportFileStem(name, outcome.rowNumber)) + ".pdf";
        try {
            ReportPageContent content =
                RowReportContent(outcome, *columns_, QDateTime::currentDateTime());
            content.banner = banner_;
            const std::vector<std::uint8_t> jpeg = RenderAndEncodeReport(content);
            WriteReportAt(folder_, fileName, shownFolder_ / fileName, jpeg);
        } catch (const std::exception& error) {
            failed_ = true;
            err_ << kProgramName << ": row " << outcome.rowNumber << ": "
                 << EscapeForMessage(error.what()) << '\n';
            err_.flush();
        }
    }

    bool failed() const override { return failed_; }

private:
    static inline int argc_ = 1;
    static inline char name_[] = "tarvex-calc";
    static inline char* argv_[] = {name_, nullptr};

    int folder_;
    std::filesystem::path shownFolder_;
    std::ostream& err_;
    std::unique_ptr<QGuiApplication> app_;
    RgbImage banner_;
    ReportNames names_;
    const std::vector<std::string>* header_ = nullptr;
    std::optional<ColumnMap> columns_;
    std::ptrdiff_t nameColumn_ = -1;
    bool failed_ = false;
};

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
        if (IsKept(c)) {
            kept.append(QString::fromUcs4(&c, 1));
        } else {
            kept.append(u'_');
        }
    }
    std::string stem = kept.toStdString();
    if (stem.size() > kMaxStemBytes) {
        std::size_t cut = kMaxStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    // "", "." and ".." name no file of their own.
    if (stem.find_first_not_of('.') == std::string::npos) return RowStem(rowNumber);
    return stem;
}

std::string ReportNames::Claim(const std::string& stem) {
    if (used_.insert(stem).second) return stem;
    for (std::size_t n = 2;; ++n) {
        std::string candidate = stem + "-" + std::to_string(n);
        if (used_.insert(candidate).second) return candidate;
    }
}

std::ptrdiff_t NameColumn(const std::vector<std::string>& header) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        // Spaces or tabs around the name, as a hand-edited header may have.
        if (EqualsIgnoringAsciiCase(TrimAscii(header[i], " \t"), "name")) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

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
    const std::filesystem::path path(folder);
    const auto refuse = [&](const std::string& reason) {
        return std::runtime_error("cannot use the report folder '" + folder + "': " + reason);
    };
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (!std::filesystem::is_directory(path)) {
        throw refuse(std::filesystem::exists(path) ? "it is not a folder"
                     : error                        ? error.message()
                                                    : "it cannot be created");
    }
    // Opened once: every report is made relative to this descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw refuse(std::strerror(errno));
    // Found now, not once per row: a folder that cannot take new files.
    if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        const int code = errno;
        ::close(fd);
        throw refuse(std::string("no file can be written in it (") + std::strerror(code) + ")");
    }
    std::filesystem::path shown = std::filesystem::absolute(path, error);
    if (error) shown = path;
    try {
        return std::make_unique<PdfRowReporter>(fd, shown.lexically_normal(), standardError);
    } catch (...) {
        ::close(fd);
        throw;
    }
}

}  // namespace tarvex::cli
