#include "cli/pdf_row_reporter.h"

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include <QByteArray>
#include <QDateTime>
#include <QGuiApplication>
#include <QString>

#include "cli/run_cli.h"
#include "report/row_notes.h"
#include "report/row_reports.h"
#include "table/text_encoding.h"

namespace tarvex::cli {

namespace {

// Qt's own notes (a missing runtime folder and the like) are no business of
// the command line; only its critical messages reach standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray text = message.toLocal8Bit();
        std::fprintf(stderr, "%s: %s\n", kProgramName.data(), text.constData());
    }
}

// Starts Qt on its offscreen platform when no application object exists yet:
// the report page is drawn with QPainter, and no display is needed.
std::unique_ptr<QGuiApplication> StartOffscreenQt() {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    static int argc = 1;
    static std::string name(kProgramName);
    static char* argv[] = {name.data(), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtMessages);
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    // Qt takes the user's locale for the C library too; the run keeps "C" so
    // that nothing else changes with it. QLocale still reads the user's
    // settings for the date line.
    std::setlocale(LC_ALL, "C");
    return app;
}

// Writes one file per error-free row with `Writer` (the report's or the
// note's); a row whose file fails is told and the run goes on.
template <class Writer>
class PdfRowReporter final : public table::RowReporter {
public:
    PdfRowReporter(ReportFolder folder, std::ostream& standardError)
        : err_(standardError), app_(StartOffscreenQt()), writer_(std::move(folder)) {}

    void Report(const table::RowOutcome& outcome) override {
        if (!outcome.calculated() || outcome.fields == nullptr || outcome.header == nullptr) {
            return;
        }
        try {
            writer_.Write(outcome, QDateTime::currentDateTime());
        } catch (const std::exception& error) {
            failed_ = true;
            err_ << kProgramName << ": row " << outcome.rowNumber << ": "
                 << table::EscapeForMessage(error.what()) << '\n';
            err_.flush();
        }
    }

    bool failed() const override { return failed_; }

private:
    std::ostream& err_;
    std::unique_ptr<QGuiApplication> app_;  // before the writer, which draws with it
    Writer writer_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<table::RowReporter> MakePdfRowReporter(const std::string& folder,
                                                       std::ostream& standardError) {
    return std::make_unique<PdfRowReporter<RowReportWriter>>(OpenReportFolder(folder),
                                                             standardError);
}

std::unique_ptr<table::RowReporter> MakeNoteRowReporter(const std::string& folder,
                                                        std::ostream& standardError) {
    return std::make_unique<PdfRowReporter<RowNoteWriter>>(OpenReportFolder(folder, "note"),
                                                           standardError);
}

}  // namespace tarvex::cli
