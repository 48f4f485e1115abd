#pragma once

#include <QIcon>
#include <QImage>

namespace tarvex {

// The pictures compiled into the programs, decoded by Qt.

// The banner of the window and of the report page, 959 x 173; a null image
// when it is missing (the band then stays in the background colour). A PNG,
// as Qt reads it on every platform without a plugin; its pixels are those of
// the banner's first form, a JPEG.
QImage LoadBannerPicture();

// The program icon at every size drawn, 16 to 256 pixels.
QIcon LoadProgramIcon();

}  // namespace tarvex
