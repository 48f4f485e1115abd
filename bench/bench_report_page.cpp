// One report of the start values: drawing, JPEG encoding, and the whole
// render + encode + write path, so the encoder's share can be read off.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "report/report_renderer.h"
#include "tests/report/start_content.h"

namespace {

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

// The program's banner when the source tree is at hand, else a gradient of the same size.
tarvex::RgbImage Banner() {
    const auto path = std::filesystem::path(__FILE__).parent_path() / ".." / "assets" / "banner.jpg";
    std::ifstream in(path, std::ios::binary);
    if (in) {
        const std::vector<std::uint8_t> jpeg((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        return tarvex::DecodeJpeg(jpeg);
    }
    tarvex::RgbImage picture;
    picture.width = 959;
    picture.height = 173;
    picture.pixels.resize(959u * 173u * 3u);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    }
    return picture;
}

tarvex::ReportPageContent StartContent() {
    tarvex::ReportPageContent c = tarvex::StartContent();
    c.banner = Banner();
    return c;
}

void BM_RenderPage(benchmark::State& state) {
    EnsureGuiApplication();
    const tarvex::ReportPageContent content = StartContent();
    for (auto _ : state) {
        QImage page = tarvex::RenderReportPage(content);
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond);

void BM_EncodeJpegOnly(benchmark::State& state) {
    EnsureGuiApplication();
    const QImage page = tarvex::RenderReportPage(StartContent());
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
    for (auto _ : state) {
        tarvex::WriteReport(content, path);
    }
}
BENCHMARK(BM_WholeReport)->Unit(benchmark::kMillisecond);

}  // namespace
