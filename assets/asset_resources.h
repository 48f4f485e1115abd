#pragma once

#include <QByteArray>
#include <QString>

namespace tarvex {

// Resource paths of the pictures compiled into the programs.
inline constexpr const char* kBannerResource = ":/assets/banner.jpg";
inline constexpr const char* kIconResource = ":/assets/tarvex.ico";

// The bytes of a compiled-in picture; empty when it is missing.
QByteArray ReadAssetResource(const QString& path);

}  // namespace tarvex
