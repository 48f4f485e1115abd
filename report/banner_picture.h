#pragma once

#include "report/jpeg_codec.h"

namespace tarvex {

// The banner of the window and of the report page, decoded with the
// project's JPEG decoder; a null image when the resource is missing or
// damaged (the band then stays in the background colour).
RgbImage LoadBannerPicture();

}  // namespace tarvex
