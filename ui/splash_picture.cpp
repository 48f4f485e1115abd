#include "ui/splash_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtGlobal>

namespace tarvex::ui {

QImage DecodeSplashPicture(QByteArrayView png) {
    QByteArray bytes = QByteArray::fromRawData(png.data(), png.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // PNG only: the bytes are never handed to another format's reader.
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    return image;
}

}  // namespace tarvex::ui
