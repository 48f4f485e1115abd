// The splash picture's decoder over any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_support.h"
#include "report/png_codec.h"
#include "report/report_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvex::RgbImage image;
    try {
        image = tarvex::DecodePng(std::span(data, size));
    } catch (const tarvex::ReportError& error) {
        FUZZ_CHECK(error.what()[0] != '\0', "a refusal says why");
        return 0;
    }
    FUZZ_CHECK(!image.isNull(), "a decoded picture has pixels");
    FUZZ_CHECK(static_cast<std::int64_t>(image.width) * image.height <= tarvex::kMaxDecodedPixels,
               "a decoded picture stays within the pixel limit");
    FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) *
                                          static_cast<std::size_t>(image.height) * 3,
               "a decoded picture holds three bytes a pixel");
    return 0;
}
