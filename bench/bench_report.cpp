// The report's picture path: encoding the A4 page at quality 95, and writing
// the one-page PDF file around the JPEG.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "report/jpeg_codec.h"
#include "report/jpeg_pdf_writer.h"

namespace {

constexpr int kWidth = 595;
constexpr int kHeight = 842;

// Like a report page: a coloured banner, twenty lines of dark "text" strokes
// on white, the rest blank.
std::vector<std::uint8_t> PageRaster() {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3, 255);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            if (y < 78) {
                p[0] = static_cast<std::uint8_t>(40 + x % 160);
                p[1] = static_cast<std::uint8_t>(80 + y);
                p[2] = 190;
            } else if (y >= 120 && y < 500 && (y - 120) % 18 < 12 && x >= 36 &&
                       x < 36 + 9 * ((y * 7) % 50 + 10) && (x * 13 + y) % 5 < 2) {
                p[0] = p[1] = p[2] = 0;
            }
        }
    }
    return rgb;
}

void BM_EncodeJpegPage(benchmark::State& state) {
    const std::vector<std::uint8_t> rgb = PageRaster();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> jpeg = tarvex::EncodeJpeg(rgb.data(), tarvex::PixelLayout::Rgb,
                                                            kWidth, kHeight, kWidth * 3, 95);
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeJpegPage)->Unit(benchmark::kMillisecond);

// Includes what makes the file safe: temporary file, fsync and rename.
void BM_WriteJpegPdf(benchmark::State& state) {
    const std::vector<std::uint8_t> rgb = PageRaster();
    const std::vector<std::uint8_t> jpeg =
        tarvex::EncodeJpeg(rgb.data(), tarvex::PixelLayout::Rgb, kWidth, kHeight, kWidth * 3, 95);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "tarvex_bench_report.pdf";
    for (auto _ : state) {
        tarvex::WriteJpegPdf(jpeg, file.string(), kWidth, kHeight);
    }
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}
BENCHMARK(BM_WriteJpegPdf)->Unit(benchmark::kMillisecond);

}  // namespace
