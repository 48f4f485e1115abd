// The splash picture's decoder (Qt's PNG reader, PNG only) over any bytes.
#include <cstddef>
#include <cstdint>

#include <QByteArrayView>
#include <QImage>
#include <QImageReader>

#include "fuzz/fuzz_support.h"
#include "ui/splash_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QImage image = tarvex::ui::DecodeSplashPicture(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (image.isNull()) return 0;
    FUZZ_CHECK(image.width() > 0 && image.height() > 0, "a decoded picture has pixels");
    FUZZ_CHECK(image.format() != QImage::Format_Invalid, "a decoded picture has a pixel format");
    FUZZ_CHECK(image.sizeInBytes() >= static_cast<qsizetype>(image.bytesPerLine()) * image.height(),
               "a decoded picture holds all its rows");
    // The reader refuses a picture beyond its allocation limit.
    const qsizetype limit = static_cast<qsizetype>(QImageReader::allocationLimit()) * 1024 * 1024;
    FUZZ_CHECK(limit <= 0 || image.sizeInBytes() <= limit, "a decoded picture stays within the limit");
    // Every row can be read to its end.
    const uchar* last = image.constScanLine(image.height() - 1);
    volatile uchar sink = last[image.bytesPerLine() - 1];
    (void)sink;
    return 0;
}
