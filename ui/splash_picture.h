#pragma once

#include <QByteArrayView>
#include <QImage>

namespace tarvex::ui {

// The splash picture from the bytes of a PNG file, decoded by Qt's own PNG
// reader; a null image for anything that is not a readable PNG. Kept apart
// from the window (Qt Gui only) so that it can be tried on any bytes. The
// build reads splash.png with it; the program itself decodes nothing.
QImage DecodeSplashPicture(QByteArrayView png);

}  // namespace tarvex::ui
