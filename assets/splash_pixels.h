#pragma once

namespace tarvex {

// The splash picture as the screen takes it, made at build time from
// splash.png (tools/splash_pixels.cpp): kSplashPixelsWidth x
// kSplashPixelsHeight 32-bit words 0xffRRGGBB in the machine's byte order
// (QImage::Format_RGB32), rows without padding. Shown as it lies in the
// program, with nothing decoded or copied at start.
extern const int kSplashPixelsWidth;
extern const int kSplashPixelsHeight;
extern const unsigned char kSplashPixels[];

}  // namespace tarvex
