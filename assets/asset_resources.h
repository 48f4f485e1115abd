#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tarvex {

// Resource paths of the pictures compiled into the programs.
inline constexpr const char* kBannerResource = ":/assets/banner.jpg";
inline constexpr const char* kSplashResource = ":/assets/splash.png";
inline constexpr const char* kIconResource = ":/assets/tarvex.ico";

// The bytes of a compiled-in picture; empty when it is missing.
QByteArray ReadAssetResource(const QString& path);

// The bytes of a compiled-in picture stored without compression, read in
// place (no copy; they live as long as the program); empty when it is
// missing or stored compressed.
QByteArrayView AssetResourceInPlace(const QString& path);

}  // namespace tarvex
