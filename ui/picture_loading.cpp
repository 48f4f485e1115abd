/*
 * Turns raw rasters and icon bytes into Qt images. The program icon goes from its resource to Qt's
 * ICO reader and, when that gives no image, through a search of the icon directory for PNG data.
 * Failures come back as null or empty values.
 */
#include "ui/picture_loading.h"

#include <cstring>

#include <QPixmap>
#include <QtGlobal>

#include "assets/asset_resources.h"

namespace tarvex::ui {

QImage ToQImage(const RgbImage& image) {
    if (image.isNull()) {
        return {};
    }
    const qsizetype stride = static_cast<qsizetype>(image.width) * 3;
    // Rows are packed, three bytes a pixel without padding, so 2 by 2 pixels need 12 bytes; with
    // fewer, the copy below would read past the buffer.
    if (image.pixels.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height)) {
        return {};
    }
    // The wrapping constructor does not copy; copy() detaches from the raster.
    return QImage(image.pixels.data(), image.width, image.height, stride, QImage::Format_RGB888)
        .copy();
}

QByteArray PngFromIco(const QByteArray& ico) {
    // ICONDIR: reserved 0, type 1, count; then 16-byte entries whose last
    // two fields are the data size and offset (little-endian).
    auto u16 = [&](qsizetype at) {
        return static_cast<quint32>(static_cast<quint8>(ico[at])) |
               static_cast<quint32>(static_cast<quint8>(ico[at + 1])) << 8;
    };
    // Neither reader checks bounds: callers first make sure that the bytes at `at` exist.
    auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    if (ico.size() < 6 || u16(0) != 0 || u16(2) != 1) {
        return {};
    }
    const quint32 count = u16(4);
    static const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = 6 + static_cast<qsizetype>(i) * 16;
        if (entry + 16 > ico.size()) {
            break;
        }
        const quint32 size = u32(entry + 8);
        const quint32 offset = u32(entry + 12);
        // The sum is taken in 64 bits: offset 22 with size 4294967290 would wrap to 16 in 32 bits
        // and pass. Eight bytes are the least the signature comparison reads.
        if (size < 8 || offset > static_cast<quint64>(ico.size()) ||
            static_cast<quint64>(offset) + size > static_cast<quint64>(ico.size())) {
            continue;
        }
        if (std::memcmp(ico.constData() + offset, kPngSignature, 8) == 0) {
            return ico.mid(offset, size);
        }
    }
    return {};
}

QIcon LoadProgramIcon() {
    const QByteArray ico = ReadAssetResource(QString::fromLatin1(kIconResource));
    if (ico.isEmpty()) {
        return {};
    }
    QImage image;
    if (!image.loadFromData(ico, "ICO") || image.isNull()) {
        image.loadFromData(PngFromIco(ico), "PNG");
    }
    if (image.isNull()) {
        return {};
    }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace tarvex::ui
