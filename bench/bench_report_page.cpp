// One report of the start values: drawing, JPEG encoding, and the whole
// render + encode + write path, so the encoder's share can be read off.
// After the benchmarks it prints the whole report against its encoding
// alone, as medians of runs that alternate between the two.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "assets/asset_resources.h"
#include "report/jpeg_pdf_writer.h"
#include "report/report_renderer.h"
#include "tests/report/start_content.h"

namespace {

// Safe to call from each benchmark and again after them: the static pointer is set once, so a
// process never gets a second application, which Qt does not allow.
void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "bench_report_page";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// The program's own banner, as the window hands it to the page.
QImage Banner() {
    // A missing banner is only reported. The null picture still goes into the page, and the runs
    // continue without it.
    QImage picture = tarvex::LoadBannerPicture();
    if (picture.isNull()) std::fprintf(stderr, "bench_report_page: the banner is missing\n");
    return picture;
}

// Loads the banner, so callers build the content before their timed loops. The qualified call
// inside picks the shared start values rather than this function.
tarvex::ReportPageContent StartContent() {
    tarvex::ReportPageContent c = tarvex::StartContent();
    c.banner = Banner();
    return c;
}

void BM_RenderPage(benchmark::State& state) {
    EnsureGuiApplication();
    const tarvex::ReportPageContent content = StartContent();
    for (auto _ : state) {
        // Reading through constBits() does not detach the image, so no copy of the pixels enters
        // the time.
        QImage page = tarvex::DrawReportPage(content);
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond);

void BM_EncodeJpegOnly(benchmark::State& state) {
    EnsureGuiApplication();
    // Drawn once before the loop, so that only the encoding is timed.
    const QImage page = tarvex::DrawReportPage(StartContent());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> jpeg = tarvex::EncodeReportPage(page);
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeJpegOnly)->Unit(benchmark::kMillisecond);

// Render, encode and write: what the user waits for after the dialog closes.
void BM_WholeReport(benchmark::State& state) {
    EnsureGuiApplication();
    const tarvex::ReportPageContent content = StartContent();
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/report.pdf").toStdString();
    // Every pass writes to the same path; the directory and what is in it go when dir is
    // destroyed.
    for (auto _ : state) {
        tarvex::WriteReport(content, path);
    }
}
BENCHMARK(BM_WholeReport)->Unit(benchmark::kMillisecond);

// The PDF writing alone: temporary file, write, flush to disk, rename.
void BM_WriteOnly(benchmark::State& state) {
    EnsureGuiApplication();
    const std::vector<std::uint8_t> jpeg =
        tarvex::EncodeReportPage(tarvex::DrawReportPage(StartContent()));
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/report.pdf").toStdString();
    for (auto _ : state) tarvex::WriteJpegPdf(jpeg, path, 595, 842);
}
BENCHMARK(BM_WriteOnly)->Unit(benchmark::kMillisecond);

// What one call of the measured work took. Time spent waiting, as for the disk, shows in wall but
// not in cpu.
struct Times {
    double cpu = 0;   // ms of this thread's processor time
    double wall = 0;  // ms
};

template <class Work>
Times Measure(Work&& work) {
    // The processor clock is read outside the wall clock, so its two system calls do not count in
    // the wall time. It covers the calling thread alone; work handed to other threads would be
    // missing from cpu.
    timespec cpuStart{};
    timespec cpuEnd{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
    const auto wallStart = std::chrono::steady_clock::now();
    work();
    const auto wallEnd = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
    // The nanosecond difference may be negative and the sum still holds: from 2 s 900,000,000 ns
    // to 3 s 100,000,000 ns gives 1000 - 800 = 200 ms.
    return {static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 +
                static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6,
            std::chrono::duration<double, std::milli>(wallEnd - wallStart).count()};
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. 41 values
// give the one at index 20, the true middle; an even count would give the upper of the two middle
// values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintWholeToEncodeRatio() {
    EnsureGuiApplication();
    const tarvex::ReportPageContent content = StartContent();
    const QImage page = tarvex::DrawReportPage(content);
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/report.pdf").toStdString();
    constexpr int kRuns = 41;
    std::vector<double> wholeCpu, wholeWall, unsavedCpu, unsavedWall, encodeCpu, encodeWall;
    // The three measurements take turns within each run, so a slow change in the machine's speed
    // affects them alike instead of favouring one. The warm-up run does the same work but is
    // dropped below, which leaves 41 samples in each list.
    for (int run = -1; run < kRuns; ++run) {  // run -1 warms up
        const Times whole = Measure([&] { tarvex::WriteReport(content, path); });
        // Draws the page again each time, as the whole report does, so its distance from the whole
        // is roughly the cost of the file.
        const Times unsaved = Measure([&] {
            benchmark::DoNotOptimize(tarvex::EncodeReportPage(tarvex::DrawReportPage(content)));
        });
        // Encodes the page drawn before the loop, so no drawing counts here.
        const Times encode =
            Measure([&] { benchmark::DoNotOptimize(tarvex::EncodeReportPage(page)); });
        if (run < 0) continue;
        wholeCpu.push_back(whole.cpu);
        wholeWall.push_back(whole.wall);
        unsavedCpu.push_back(unsaved.cpu);
        unsavedWall.push_back(unsaved.wall);
        encodeCpu.push_back(encode.cpu);
        encodeWall.push_back(encode.wall);
    }
    // These two medians are the divisors of the ratios printed below. Each ratio is a quotient of
    // medians, not a median of per-run quotients: 12 ms against 8 ms prints as 1.50x.
    const double encCpu = Median(encodeCpu);
    const double encWall = Median(encodeWall);
    std::printf("\nWhole report / JPEG encoding alone, medians of %d alternating runs:\n", kRuns);
    std::printf(
        "  processor time: %.2fx (%.3f ms / %.3f ms); render + encode without the file: %.2fx\n",
        Median(wholeCpu) / encCpu, Median(wholeCpu), encCpu, Median(unsavedCpu) / encCpu);
    std::printf(
        "  wall time:      %.2fx (%.3f ms / %.3f ms); render + encode without the file: %.2fx\n",
        Median(wholeWall) / encWall, Median(wholeWall), encWall, Median(unsavedWall) / encWall);
}

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the flags it knows out of the argument list, so whatever is left is unknown
    // and ends the program before anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs whatever benchmarks were selected, even with a filter that matches none, since it
    // measures for itself and makes the application if no benchmark has.
    PrintWholeToEncodeRatio();
    return 0;
}
