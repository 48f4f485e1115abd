// EncodeJpeg over libjpeg: the encoder's settings, round trips, the two
// pixel layouts and refusals of bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include "report/jpeg_codec.h"
#include "report/report_error.h"

namespace tarvex {
namespace {

// The buffer has no row padding, so its stride is width * 3. Widening width to size_t first makes
// the whole product run in size_t instead of int.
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

// Fixes the layout to Rgb and passes no quality, so tests that go through here see the encoder's
// default.
std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& rgb, int width, int height,
                                 std::size_t stride) {
    return EncodeJpeg(rgb.data(), PixelLayout::Rgb, width, height, stride);
}

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// The encoder's own files decoded back with libjpeg, as a reader would.
Decoded Decode(const std::vector<std::uint8_t>& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_decompress, which already reports
    // its own errors through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from the vector and makes no copy, so `jpeg` must stay alive until
    // decompression ends. A temporary passed by the caller lasts long enough.
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header picks a default output space, so the override has to come after it, and
    // before jpeg_start_decompress fixes the output format.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The output dimensions are filled in by jpeg_start_decompress and are not usable earlier.
    Decoded image{static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), {}};
    const std::size_t stride = cinfo.output_width * 3u;
    image.rgb.resize(stride * cinfo.output_height);
    // The library advances output_scanline itself; the row pointer is recomputed from it each
    // time. jpeg_finish_decompress expects all rows to have been read.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.rgb.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

// Finds a marker segment (0xFF, code) in the headers before the scan data.
std::size_t FindMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t code) {
    // Skips the two-byte start-of-image marker, which carries no length field.
    std::size_t pos = 2;
    // Four bytes are needed for the marker and its length, so the reads below stay inside the
    // file.
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        if (jpeg[pos + 1] == code) {
            return pos;
        }
        if (jpeg[pos + 1] == 0xDA) {
            break;  // start of scan: entropy data follows
        }
        // The big-endian length counts its own two bytes but not the marker's two. A segment at 2
        // with length bytes 0x00 0x10 is followed by the next one at 2 + 2 + 16 = 20.
        pos += 2 + (std::size_t{jpeg[pos + 2]} << 8 | jpeg[pos + 3]);
    }
    return std::string::npos;
}

TEST(EncodeJpeg, WritesBaselineJfifAtQuality95) {
    const auto rgb = Flat(595, 842, 255, 255, 255);
    const std::vector<std::uint8_t> jpeg = Encode(rgb, 595, 842, 595 * 3);
    // Fatal on failure, because the fixed offsets below index the file without further checks.
    ASSERT_GT(jpeg.size(), 20u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    // Two bytes of start marker, two of segment marker and two of length put the identifier at 6.
    // The explicit count of 5 keeps its final zero byte, which a plain literal would lose.
    EXPECT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg.back(), 0xD9);

    const std::size_t sof = FindMarker(jpeg, 0xC0);  // baseline frame
    ASSERT_NE(sof, std::string::npos);
    EXPECT_EQ(FindMarker(jpeg, 0xC2), std::string::npos);  // no progressive frame
    // After marker, length and one precision byte, height sits at offset 5 and width at 7, both
    // high byte first: 842 is 0x03 0x4A, or 768 + 74.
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

// googletest finds this by argument-dependent lookup and shows the name in failure messages
// instead of the raw bytes.
void PrintTo(const Colour& c, std::ostream* os) { *os << c.name; }

class JpegRoundTrip : public testing::TestWithParam<Colour> {};

TEST_P(JpegRoundTrip, FlatColourSurvives) {
    const Colour& c = GetParam();
    const auto rgb = Flat(37, 23, c.r, c.g, c.b);  // not a multiple of the block size
    const Decoded image = Decode(Encode(rgb, 37, 23, 37 * 3));
    ASSERT_EQ(image.width, 37);
    ASSERT_EQ(image.height, 23);
    ASSERT_EQ(image.rgb.size(), rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        ASSERT_NEAR(image.rgb[i], rgb[i], 3) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, JpegRoundTrip,
                         testing::Values(Colour{"White", 255, 255, 255}, Colour{"Black", 0, 0, 0},
                                         Colour{"Purple", 200, 30, 90},
                                         Colour{"Cardboard", 196, 160, 112}),
                         [](const testing::TestParamInfo<Colour>& row) {
                             // The name becomes part of the test name, so each must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(row.param.name);
                         });

TEST(EncodeJpeg, HonoursTheRowStride) {
    const int width = 16, height = 8;
    // The stride is 53 bytes for 48 bytes of pixels. An encoder that assumed 48 would read the
    // second row from the first row's black padding.
    const std::size_t stride = width * 3 + 5;
    std::vector<std::uint8_t> padded(stride * height, 0);  // black padding must not show
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 3; ++x) {
            padded[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = 250;
        }
    }
    const Decoded image = Decode(Encode(padded, width, height, stride));
    for (const std::uint8_t value : image.rgb) {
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
            // The fixed seed gives the same noise on every run, and uint32_t arithmetic wraps by
            // definition. The top byte is used because the low bits of such a generator repeat
            // quickly.
            seed = seed * 1103515245u + 12345u;
            rgb[i * 3 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(seed >> 24);
        }
        bgrx[i * 4] = rgb[i * 3 + 2];
        bgrx[i * 4 + 1] = rgb[i * 3 + 1];
        bgrx[i * 4 + 2] = rgb[i * 3];
        // Varies from pixel to pixel, so if it reached the encoder the two files would differ.
        bgrx[i * 4 + 3] = static_cast<std::uint8_t>(i);  // ignored
    }
    // Compares the compressed files byte for byte, so no tolerance for JPEG loss is needed.
    EXPECT_EQ(EncodeJpeg(bgrx.data(), PixelLayout::Bgrx, width, height, width * 4u),
              Encode(rgb, width, height, width * 3u));
    EXPECT_THROW(EncodeJpeg(bgrx.data(), PixelLayout::Bgrx, width, height, width * 4u - 1),
                 ReportError);
}

TEST(EncodeJpeg, RefusesBadArgumentsWithAMessage) {
    const auto rgb = Flat(4, 4, 1, 2, 3);
    EXPECT_THROW(EncodeJpeg(nullptr, PixelLayout::Rgb, 4, 4, 12), ReportError);
    // Four RGB pixels need 12 bytes, so 11 is the largest stride that is too short.
    EXPECT_THROW(Encode(rgb, 4, 4, 11), ReportError);
    try {
        Encode(rgb, 0, 4, 12);
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()), "");  // libjpeg's own text
    }
}

}  // namespace
}  // namespace tarvex
