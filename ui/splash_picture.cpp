#include "ui/splash_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtGlobal>

#include "assets/asset_resources.h"

namespace tarvex::ui {

QImage DecodeSplashPicture(QByteArrayView png) {
    QByteArray bytes = QByteArray::fromRawData(png.data(), png.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // PNG only: the bytes are never handed to another format's reader, and
    // no image plugin is loaded to ask whether it knows them (that alone
    // cost as much as the decoding).
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    return image;
}

QImage LoadSplashPicture() {
    // Read in place: the stored file is not copied before it is decoded.
    const QString path = QString::fromLatin1(kSplashResource);
    QByteArray copy;
    QByteArrayView png = AssetResourceInPlace(path);
    if (png.isEmpty()) {
        copy = ReadAssetResource(path);
        png = copy;
    }
    if (png.isEmpty()) {
        qWarning("tarvex: picture %s is missing", kSplashResource);
        return {};
    }
    QImage picture = DecodeSplashPicture(png);
    if (picture.isNull()) {
        qWarning("tarvex: picture %s cannot be decoded", kSplashResource);
    }
    return picture;
}

}  // namespace tarvex::ui
