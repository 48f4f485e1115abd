#pragma once

#include <cstdint>
#include <span>

#include "report/jpeg_codec.h"

namespace tarvex {

// Decodes a PNG file in memory (8-bit RGB true colour, not interlaced: the
// format of the program's own splash picture) to 24-bit RGB, inflating the
// image data with zlib. Throws ReportError for anything else or a damaged file.
RgbImage DecodePng(std::span<const std::uint8_t> png);

}  // namespace tarvex
