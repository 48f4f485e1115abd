// The JPEG decoder over any bytes; a picture it takes goes on as the report's
// page does: encoded again, decoded again, and written as a PDF into memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "report/jpeg_codec.h"
#include "report/jpeg_pdf_writer.h"
#include "report/report_error.h"

namespace {

// Each input takes one of two paths: a ReportError with a message ends the run early, or the
// decoded raster must pass CheckRaster and go on. The JPEG encoded from that raster is then the
// reference: its size and bytes are looked for in the PDF that MemoryStream collects. A broken
// property aborts through FUZZ_CHECK.
class MemoryStream final : public tarvex::OutputStream {
public:
    std::size_t WriteSome(const std::uint8_t* data, std::size_t size) override {
        bytes.insert(bytes.end(), data, data + size);
        return size;
    }
    std::vector<std::uint8_t> bytes;
};

void CheckRaster(const tarvex::RgbImage& image) {
    FUZZ_CHECK(!image.isNull(), "a decoded picture has pixels");
    // Widening the width first makes the product 64-bit, so large sides cannot overflow before the
    // comparison.
    FUZZ_CHECK(static_cast<std::int64_t>(image.width) * image.height <= tarvex::kMaxDecodedPixels,
               "a decoded picture stays within the pixel limit");
    // Rows carry no padding: 2 by 3 pixels need exactly 18 bytes, which is why the encoder's
    // stride below is width * 3.
    FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) *
                                          static_cast<std::size_t>(image.height) * 3,
               "a decoded picture holds three bytes a pixel");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvex::RgbImage image;
    try {
        image = tarvex::DecodeJpeg(std::span(data, size));
    } catch (const tarvex::ReportError& error) {
        FUZZ_CHECK(error.what()[0] != '\0', "a refusal says why");
        return 0;
    }
    CheckRaster(image);

    const std::vector<std::uint8_t> jpeg =
        tarvex::EncodeJpeg(image.pixels.data(), image.width, image.height,
                           static_cast<std::size_t>(image.width) * 3);
    // Outside the try on purpose of the check: a refusal of our own JPEG escapes and counts as a
    // finding.
    const tarvex::RgbImage again = tarvex::DecodeJpeg(jpeg);
    CheckRaster(again);
    FUZZ_CHECK(again.width == image.width && again.height == image.height,
               "the encoded picture decodes to the same size");

    MemoryStream pdf;
    tarvex::WriteJpegPdfTo(pdf, jpeg, image.width, image.height);
    const std::string_view file(reinterpret_cast<const char*>(pdf.bytes.data()), pdf.bytes.size());
    FUZZ_CHECK(file.starts_with("%PDF-1.4\r\n"), "the file begins with the PDF header");
    FUZZ_CHECK(file.ends_with("\r\n%%EOF"), "the file ends with the end marker");
    const std::string head = "/Length " + std::to_string(jpeg.size()) + " >>\r\nstream\r\n";
    const auto at = file.find(head);
    FUZZ_CHECK(at != std::string_view::npos, "the image's dictionary gives the JPEG's length");
    // substr clamps its length, so a cut-off file fails the comparison instead of being read past
    // its end.
    const std::string_view embedded = file.substr(at + head.size(), jpeg.size());
    FUZZ_CHECK(embedded == std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()),
               "the JPEG bytes stand unchanged in the file");
    FUZZ_CHECK(file.substr(at + head.size() + jpeg.size()).starts_with("\r\nendstream"),
               "the image stream ends right after the JPEG");
    // Searched from the end, as the JPEG's bytes could hold the same text.
    const auto startxref = file.rfind("startxref\r\n");
    FUZZ_CHECK(startxref != std::string_view::npos, "the file names its table");
    // "startxref\r\n" is 11 characters, so the digits start there; stoul stops at the first
    // non-digit.
    const std::size_t table = std::stoul(std::string(file.substr(startxref + 11, 20)));
    FUZZ_CHECK(file.substr(table).starts_with("xref\r\n"), "startxref points at the table");
    return 0;
}
