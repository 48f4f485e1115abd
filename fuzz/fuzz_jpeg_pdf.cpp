// The report file's writer over any input: a raster of any small size,
// layout, row padding, quality and pixels goes through the JPEG encoder into
// a PDF, and any bytes at all are framed as the PDF's picture (the writer
// never looks inside them). Both files must have their table and image
// stream where they belong.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/utf8_path.h"
#include "report/jpeg_codec.h"
#include "report/jpeg_pdf_writer.h"

namespace {

// The file WriteJpegPdf writes, as the programs write it, read back.
std::string WrittenPdf(std::span<const std::uint8_t> jpeg, std::int32_t width,
                       std::int32_t height) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("fuzz_jpeg_pdf_" + std::to_string(::getpid()) + ".pdf");
    tarvex::WriteJpegPdf(jpeg, tarvex::platform::Utf8FromPath(path), width, height);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);
    return bytes.str();
}

std::size_t Number(std::string_view text) {
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

void CheckPdf(std::span<const std::uint8_t> jpeg, std::int32_t width, std::int32_t height) {
    const std::string pdf = WrittenPdf(jpeg, width, height);
    const std::string_view file = pdf;
    FUZZ_CHECK(file.starts_with("%PDF-1.4\r\n"), "the file begins with the PDF header");
    FUZZ_CHECK(file.ends_with("\r\n%%EOF"), "the file ends with the end marker");
    const std::string size = std::to_string(width) + " /Height " + std::to_string(height);
    FUZZ_CHECK(file.find("/Width " + size + " ") != std::string_view::npos,
               "the image's dictionary gives its size");
    const std::string head = "/Length " + std::to_string(jpeg.size()) + " >>\r\nstream\r\n";
    const auto at = file.find(head);
    FUZZ_CHECK(at != std::string_view::npos, "the image's dictionary gives the JPEG's length");
    const std::string_view embedded = file.substr(at + head.size(), jpeg.size());
    FUZZ_CHECK(
        embedded == std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()),
        "the JPEG bytes stand unchanged in the file");
    FUZZ_CHECK(file.substr(at + head.size() + jpeg.size()).starts_with("\r\nendstream"),
               "the image stream ends right after the JPEG");
    const auto startxref = file.rfind("startxref\r\n");
    FUZZ_CHECK(startxref != std::string_view::npos, "the file names its table");
    const std::size_t table = Number(file.substr(startxref + 11));
    FUZZ_CHECK(table < file.size() && file.substr(table).starts_with("xref\r\n0 6\r\n"),
               "startxref points at the table");
    for (std::size_t object = 1; object <= 5; ++object) {
        const std::size_t entry = table + 11 + 20 * object;
        const std::size_t offset = Number(file.substr(entry, 10));
        FUZZ_CHECK(offset < file.size() &&
                       file.substr(offset).starts_with(std::to_string(object) + " 0 obj\r\n"),
                   "each table entry points at its object");
    }
}

}  // namespace

// Input: width - 1, height - 1, a byte whose low bit picks the layout and
// whose next three bits pad each row, quality - 1 (modulo 100), then the
// pixels, repeated as often as the raster needs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckPdf(std::span(data, size), 595, 842);
    if (size < 4) return 0;

    const int width = data[0] + 1;
    const int height = data[1] + 1;
    const auto layout = (data[2] & 1) != 0 ? tarvex::PixelLayout::Bgrx : tarvex::PixelLayout::Rgb;
    const std::size_t pixelBytes = layout == tarvex::PixelLayout::Rgb ? 3 : 4;
    const std::size_t stride = static_cast<std::size_t>(width) * pixelBytes + ((data[2] >> 1) & 7);
    const int quality = data[3] % 100 + 1;
    const std::span<const std::uint8_t> pixels(data + 4, size - 4);
    std::vector<std::uint8_t> raster(stride * static_cast<std::size_t>(height), 0);
    for (std::size_t i = 0; i < raster.size() && !pixels.empty(); ++i) {
        raster[i] = pixels[i % pixels.size()];
    }

    const std::vector<std::uint8_t> jpeg =
        tarvex::EncodeJpeg(raster.data(), layout, width, height, stride, quality);
    FUZZ_CHECK(jpeg.size() > 4 && jpeg[0] == 0xFF && jpeg[1] == 0xD8 &&
                   jpeg[jpeg.size() - 2] == 0xFF && jpeg.back() == 0xD9,
               "the encoder writes a whole JPEG file");
    CheckPdf(jpeg, width, height);
    return 0;
}
