/*
 * Reads the banner from the program's resources and decodes it, turning a missing resource or a
 * decoder's exception into a logged warning and a null image.
 */
#include "report/banner_picture.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include <QtGlobal>

#include "assets/asset_resources.h"

namespace tarvex {

RgbImage LoadBannerPicture() {
    const QByteArray bytes = ReadAssetResource(QString::fromLatin1(kBannerResource));
    if (bytes.isEmpty()) {
        qWarning("tarvex: picture %s is missing", kBannerResource);
        return {};
    }
    try {
        // The span borrows the bytes, so `bytes` has to live until the decoder returns.
        return DecodeJpeg(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception& error) {
        qWarning("tarvex: picture %s cannot be decoded: %s", kBannerResource, error.what());
        return {};
    }
}

}  // namespace tarvex
