// The calculation note of the window's start values: its content, its PDF
// in memory, and the whole note written to a file.
#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "engine/calculate.h"
#include "engine/grade_assessment.h"
#include "report/calc_note_content.h"
#include "report/calc_note_pdf.h"
#include "tests/report/start_content.h"

namespace {

// The application is made on the first call and kept for the rest of the process. The argument
// count and array are static because QGuiApplication refers to them for as long as it lives.
void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "bench_calc_note";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        // This has to come before the constructor, which picks the platform plugin; a platform
        // that is already set is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

struct Start {
    tarvex::BoxInput input{
        .length = 300, .width = 200, .height = 100, .grossMass = 3, .stackCount = 8};
    tarvex::CalcResult result;
    tarvex::ReportPageContent page = tarvex::StartContent();
    // Note() reads the result filled here, so the calculation is done once per Start, outside the
    // timed loops.
    Start() { tarvex::Calculate(input, U',', result); }
    // Grades are assessed anew on each call, so their cost counts in BM_NoteContent and
    // BM_WholeNote, but not in BM_NotePdf, which makes its note beforehand.
    tarvex::CalcNote Note() const {
        return tarvex::BuildCalcNote(page, input, result, tarvex::AssessGrades(input, result),
                                     U',');
    }
};

void BM_NoteContent(benchmark::State& state) {
    const Start start;
    for (auto _ : state) benchmark::DoNotOptimize(start.Note());
}
BENCHMARK(BM_NoteContent)->Unit(benchmark::kMicrosecond);

void BM_NotePdf(benchmark::State& state) {
    EnsureGuiApplication();
    const tarvex::CalcNote note = Start().Note();
    tarvex::CalcNoteWriter writer;  // kept, as a run over a table keeps it
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = writer.Pdf(note);
        bytes = static_cast<std::size_t>(pdf.size());
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NotePdf)->Unit(benchmark::kMillisecond);

void BM_WholeNote(benchmark::State& state) {
    EnsureGuiApplication();
    const Start start;
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/note.pdf").toStdString();
    tarvex::CalcNoteWriter writer;
    // Each pass builds the content again and writes to the same path.
    for (auto _ : state) writer.Write(start.Note(), path);
}
BENCHMARK(BM_WholeNote)->Unit(benchmark::kMillisecond);

}  // namespace
