#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvex {

// A 24-bit RGB raster, rows top to bottom, 3 bytes per pixel, no padding
// between rows (stride = width * 3).
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool isNull() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

// The decoders refuse larger pictures, so a damaged or hostile header cannot
// make them allocate without bound. The program's own pictures are far below
// it (the banner is 959 x 173); 50 million pixels is 150 MB of RGB.
inline constexpr std::int64_t kMaxDecodedPixels = 50'000'000;

// Encodes 24-bit RGB rows (each `stride` bytes apart) as a complete baseline
// JFIF file in memory: libjpeg defaults, the given quality with baseline
// tables forced, no progressive mode. Throws ReportError with libjpeg's
// message on failure.
std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* rgb, int width, int height,
                                     std::size_t stride, int quality = 95);

// The byte order of a row's pixels for EncodeJpeg below.
enum class PixelLayout {
    Rgb,   // 3 bytes: red, green, blue
    Bgrx,  // 4 bytes: blue, green, red, unused (a little-endian 0xffRRGGBB word)
};

// The same from rows in the given layout: the encoder converts each layout
// to YCbCr alike, so equal colours give the same file.
std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* pixels, PixelLayout layout, int width,
                                     int height, std::size_t stride, int quality = 95);

// A picture in the encoder's own colour form, converted as EncodeJpeg
// converts its pixels: luma at full size and both chroma planes halved each
// way (4:2:0), padded to whole 16-pixel blocks by repeating the last column
// and row. The converted rows are kept, so a picture that changes in a few
// rows is converted again only there. Encode gives the same file as
// EncodeJpeg(pixels, PixelLayout::Bgrx, width, height, stride, quality).
class YccPicture {
public:
    // Throws ReportError unless both sizes are positive and at most 65500
    // (the format's limit).
    YccPicture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Converts again what rows [first, end) of the picture feed. `bgrx` holds
    // the whole picture (height rows, `stride` bytes apart), since a chroma
    // sample takes two rows.
    void Update(const std::uint8_t* bgrx, std::size_t stride, int first, int end);

    // Throws ReportError with libjpeg's message on failure.
    std::vector<std::uint8_t> Encode(int quality = 95) const;

private:
    void ConvertPair(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t pair);

    int width_;
    int height_;
    std::size_t lumaStride_;    // the width rounded up to 16
    std::size_t chromaStride_;  // half of that
    int chromaRows_;            // half of the height rounded up to 16
    std::vector<std::uint8_t> luma_;
    std::vector<std::uint8_t> blue_;  // Cb
    std::vector<std::uint8_t> red_;   // Cr
};

// Decodes a JPEG file in memory to 24-bit RGB. Throws ReportError for an
// empty, corrupt, truncated, non-colour or oversized picture.
RgbImage DecodeJpeg(std::span<const std::uint8_t> jpeg);

}  // namespace tarvex
