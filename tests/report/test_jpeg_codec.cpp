// EncodeJpeg and DecodeJpeg over libjpeg: the encoder's settings, round
// trips, and refusals of damaged or unsuitable pictures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include "report/jpeg_codec.h"
#include "report/report_error.h"

namespace tarvex {
namespace {

std::vector<std::uint8_t> Flat(int width, int height, std::uint8_t r, std::uint8_t g,
                               std::uint8_t b) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    return rgb;
}

std::string MessageOf(std::span<const std::uint8_t> jpeg) {
    try {
        DecodeJpeg(jpeg);
    } catch (const ReportError& e) {
        return e.what();
    }
    return "(no error)";
}

// Finds a marker segment (0xFF, code) in the headers before the scan data.
std::size_t FindMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t code) {
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        if (jpeg[pos + 1] == code) {
            return pos;
        }
        if (jpeg[pos + 1] == 0xDA) {
            break;  // start of scan: entropy data follows
        }
        pos += 2 + (std::size_t{jpeg[pos + 2]} << 8 | jpeg[pos + 3]);
    }
    return std::string::npos;
}

// A greyscale JPEG made with libjpeg directly, as another program would.
std::vector<std::uint8_t> GreyJpeg(int width, int height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width), 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return jpeg;
}

TEST(EncodeJpeg, WritesBaselineJfifAtQuality95) {
    const auto rgb = Flat(595, 842, 255, 255, 255);
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(rgb.data(), 595, 842, 595 * 3);
    ASSERT_GT(jpeg.size(), 20u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg.back(), 0xD9);

    const std::size_t sof = FindMarker(jpeg, 0xC0);  // baseline frame
    ASSERT_NE(sof, std::string::npos);
    EXPECT_EQ(FindMarker(jpeg, 0xC2), std::string::npos);  // no progressive frame
    EXPECT_EQ(jpeg[sof + 5] << 8 | jpeg[sof + 6], 842);
    EXPECT_EQ(jpeg[sof + 7] << 8 | jpeg[sof + 8], 595);
    EXPECT_EQ(jpeg[sof + 9], 3);  // three components

    // Quality 95 scales the standard tables to 10 %: the luminance DC
    // quantizer 16 becomes (16 * 10 + 50) / 100 = 2.
    const std::size_t dqt = FindMarker(jpeg, 0xDB);
    ASSERT_NE(dqt, std::string::npos);
    EXPECT_EQ(jpeg[dqt + 4], 0x00);  // 8-bit table 0, the luminance one
    EXPECT_EQ(jpeg[dqt + 5], 2);
}

struct Colour {
    const char* name;
    std::uint8_t r, g, b;
};

void PrintTo(const Colour& c, std::ostream* os) { *os << c.name; }

class JpegRoundTrip : public testing::TestWithParam<Colour> {};

TEST_P(JpegRoundTrip, FlatColourSurvives) {
    const Colour& c = GetParam();
    const auto rgb = Flat(37, 23, c.r, c.g, c.b);  // not a multiple of the block size
    const RgbImage image = DecodeJpeg(EncodeJpeg(rgb.data(), 37, 23, 37 * 3));
    ASSERT_EQ(image.width, 37);
    ASSERT_EQ(image.height, 23);
    ASSERT_EQ(image.pixels.size(), rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        ASSERT_NEAR(image.pixels[i], rgb[i], 3) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, JpegRoundTrip,
    testing::Values(Colour{"White", 255, 255, 255}, Colour{"Black", 0, 0, 0},
                    Colour{"Purple", 200, 30, 90}, Colour{"Cardboard", 196, 160, 112}),
    [](const testing::TestParamInfo<Colour>& row) { return std::string(row.param.name); });

TEST(EncodeJpeg, HonoursTheRowStride) {
    const int width = 16, height = 8;
    const std::size_t stride = width * 3 + 5;
    std::vector<std::uint8_t> padded(stride * height, 0);  // black padding must not show
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 3; ++x) {
            padded[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = 250;
        }
    }
    const RgbImage image = DecodeJpeg(EncodeJpeg(padded.data(), width, height, stride));
    for (const std::uint8_t value : image.pixels) {
        ASSERT_NEAR(value, 250, 3);
    }
}

// The report page is drawn on a 32-bit raster and encoded from it directly.
TEST(EncodeJpeg, BgrxRowsGiveTheSameFileAsRgbRows) {
    const int width = 37, height = 23;  // not a multiple of the 8 x 8 or 16 x 16 blocks
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
        for (int c = 0; c < 3; ++c) {
            seed = seed * 1103515245u + 12345u;
            rgb[i * 3 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(seed >> 24);
        }
        bgrx[i * 4] = rgb[i * 3 + 2];
        bgrx[i * 4 + 1] = rgb[i * 3 + 1];
        bgrx[i * 4 + 2] = rgb[i * 3];
        bgrx[i * 4 + 3] = static_cast<std::uint8_t>(i);  // ignored
    }
    EXPECT_EQ(EncodeJpeg(bgrx.data(), PixelLayout::Bgrx, width, height, width * 4u),
              EncodeJpeg(rgb.data(), width, height, width * 3u));
    EXPECT_THROW(EncodeJpeg(bgrx.data(), PixelLayout::Bgrx, width, height, width * 4u - 1),
                 ReportError);
}

// Random BGRX pixels; every fifth one grey, as antialiased text is.
std::vector<std::uint8_t> NoiseBgrx(int width, int height, std::size_t stride, std::uint32_t seed) {
    std::vector<std::uint8_t> bgrx(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bgrx.data() + stride * static_cast<std::size_t>(y) + 4u * static_cast<std::size_t>(x);
            for (int c = 0; c < 4; ++c) {
                seed = seed * 1103515245u + 12345u;
                p[c] = static_cast<std::uint8_t>(seed >> 24);
            }
            if (x % 5 == 0) p[0] = p[1] = p[2];
        }
    }
    return bgrx;
}

struct PlaneCase {
    const char* name;
    int width;
    int height;
};

class YccPictureFile : public ::testing::TestWithParam<PlaneCase> {};

// The conversion is libjpeg's own, so the file is the same byte for byte,
// also where only the changed rows were converted again.
TEST_P(YccPictureFile, SameFileAsEncodingThePixels) {
    const int width = GetParam().width;
    const int height = GetParam().height;
    const std::size_t stride = static_cast<std::size_t>(width) * 4 + 8;
    std::vector<std::uint8_t> bgrx = NoiseBgrx(width, height, stride, 7);
    YccPicture picture(width, height);
    picture.Update(bgrx.data(), stride, 0, height);
    EXPECT_TRUE(picture.Encode(95) == EncodeJpeg(bgrx.data(), PixelLayout::Bgrx, width, height, stride, 95));

    // Rows changed at the top, in the middle (odd start, odd end) and at the bottom.
    const std::vector<std::uint8_t> other = NoiseBgrx(width, height, stride, 99);
    for (const auto& [first, end] : {std::pair{0, 1}, std::pair{height / 3 | 1, height / 2 | 1},
                                     std::pair{height - 1, height}}) {
        for (int y = first; y < std::min(end, height); ++y) {
            std::copy_n(other.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y)),
                        stride, bgrx.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y)));
        }
        picture.Update(bgrx.data(), stride, first, end);
        EXPECT_TRUE(picture.Encode(80) == EncodeJpeg(bgrx.data(), PixelLayout::Bgrx, width, height, stride, 80))
            << "rows " << first << " to " << end;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, YccPictureFile,
                         ::testing::Values(PlaneCase{"OnePixel", 1, 1}, PlaneCase{"Odd37x23", 37, 23},
                                           PlaneCase{"WholeBlocks32x48", 32, 48},
                                           PlaneCase{"EvenRowsShortOfABand18x42", 18, 42},
                                           PlaneCase{"ReportPage", 595, 842}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(YccPictureFile, RefusesSizesOutOfRange) {
    EXPECT_THROW(YccPicture(0, 5), ReportError);
    EXPECT_THROW(YccPicture(5, -1), ReportError);
    EXPECT_THROW(YccPicture(65501, 1), ReportError);
}

TEST(EncodeJpeg, RefusesBadArgumentsWithAMessage) {
    const auto rgb = Flat(4, 4, 1, 2, 3);
    EXPECT_THROW(EncodeJpeg(nullptr, 4, 4, 12), ReportError);
    EXPECT_THROW(EncodeJpeg(rgb.data(), 4, 4, 11), ReportError);
    try {
        EncodeJpeg(rgb.data(), 0, 4, 12);
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()), "");  // libjpeg's own text
    }
}

TEST(DecodeJpeg, RefusesWithLibjpegsMessage) {
    const auto rgb = Flat(32, 32, 10, 200, 10);
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(rgb.data(), 32, 32, 32 * 3);
    const std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};

    EXPECT_EQ(MessageOf({}), "Empty input file");
    EXPECT_EQ(MessageOf(truncated), "Premature end of JPEG file");
    EXPECT_EQ(MessageOf(text), "Not a JPEG file: starts with 0x68 0x65");
}

TEST(DecodeJpeg, RefusesAGreyscalePicture) {
    EXPECT_EQ(MessageOf(GreyJpeg(8, 8)), "Unsupported JPEG picture: greyscale, colour expected");
}

TEST(DecodeJpeg, RefusesAnOversizedPictureBeforeDecoding) {
    const auto rgb = Flat(8, 8, 0, 0, 0);
    std::vector<std::uint8_t> jpeg = EncodeJpeg(rgb.data(), 8, 8, 8 * 3);
    const std::size_t sof = FindMarker(jpeg, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    // 60000 x 60000 in the frame header: 3.6 gigapixels, 10.8 GB of RGB.
    jpeg[sof + 5] = 0xEA, jpeg[sof + 6] = 0x60;
    jpeg[sof + 7] = 0xEA, jpeg[sof + 8] = 0x60;
    EXPECT_EQ(MessageOf(jpeg), "JPEG picture too large: 60000 x 60000 pixels");
}

// Cut anywhere or damaged anywhere, a JPEG gives an error or a picture,
// never a crash or a hang (the sanitizer build makes this strict).
TEST(DecodeJpeg, SurvivesEveryTruncationAndByteDamage) {
    std::vector<std::uint8_t> rgb(24 * 16 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(rgb.data(), 24, 16, 24 * 3);
    for (std::size_t size = 0; size < jpeg.size(); ++size) {
        const std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<long>(size));
        EXPECT_THROW(DecodeJpeg(cut), ReportError) << "cut at " << size;
    }
    for (std::size_t pos = 2; pos < jpeg.size(); ++pos) {
        std::vector<std::uint8_t> damaged = jpeg;
        damaged[pos] = static_cast<std::uint8_t>(damaged[pos] ^ 0x5A);
        try {
            const RgbImage image = DecodeJpeg(damaged);
            EXPECT_EQ(image.pixels.size(),
                      static_cast<std::size_t>(image.width) * image.height * 3);
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

}  // namespace
}  // namespace tarvex
