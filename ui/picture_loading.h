#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

#include "report/jpeg_codec.h"

namespace tarvex::ui {

// A deep copy of a 24-bit raster as a QImage (null for a null raster).
QImage ToQImage(const RgbImage& image);

// The program icon. Qt's ICO reader does not take every PNG-compressed entry,
// so the PNG bytes are taken out of the icon directory when it fails.
QIcon LoadProgramIcon();

// The PNG bytes of the first PNG-compressed entry of an ICO file; empty when
// the file is not an icon or holds no such entry.
QByteArray PngFromIco(const QByteArray& ico);

}  // namespace tarvex::ui
