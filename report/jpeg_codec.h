#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvex {

// The byte order of a row's pixels, as libjpeg takes them without a copy.
enum class PixelLayout {
    Rgb,   // 3 bytes: red, green, blue
    Bgrx,  // 4 bytes: blue, green, red, unused (a little-endian 0xffRRGGBB word)
};

// Encodes rows of pixels (each `stride` bytes apart) as a complete baseline
// JFIF file in memory: libjpeg's defaults, the given quality with baseline
// tables forced, no progressive mode. libjpeg converts either layout to
// YCbCr alike, so equal colours give the same file. Throws ReportError with
// libjpeg's message on failure.
std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* pixels, PixelLayout layout, int width,
                                     int height, std::size_t stride, int quality = 95);

}  // namespace tarvex
