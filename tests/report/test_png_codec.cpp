// DecodePng: PNG files made here with zlib, whole and damaged.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include <gtest/gtest.h>

#include "report/png_codec.h"
#include "report/report_error.h"

namespace tarvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds PNG files in memory and checks that DecodePng returns their pixels or refuses them with
// the right message. Picture makes repeatable pixels, FilteredRows applies the PNG row filters,
// Compress packs the rows with zlib, and Png wraps the result in chunks, each with its big-endian
// length and CRC. Since every step is separate, a test can damage one layer and leave the others
// valid, so the expected message points at that layer. The good cases call Picture again with the
// same size to get the expected pixels.
void Append32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The length counts the data alone, while the CRC covers type and data but not the length. That is
// why type and data are joined in body first.
void AppendChunk(Bytes& out, const std::string& type, const Bytes& data) {
    Append32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Append32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The result is 13 bytes: two 32-bit sizes and five single bytes. The defaults describe 8-bit RGB
// without interlacing; the two fixed zeros are the compression and filter methods, the only values
// PNG defines.
Bytes Header(std::uint32_t width, std::uint32_t height, int bitDepth = 8, int colourType = 2,
             int interlace = 0) {
    Bytes ihdr;
    Append32(ihdr, width);
    Append32(ihdr, height);
    ihdr.push_back(static_cast<std::uint8_t>(bitDepth));
    ihdr.push_back(static_cast<std::uint8_t>(colourType));
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(static_cast<std::uint8_t>(interlace));
    return ihdr;
}

Bytes Compress(const Bytes& raw) {
    // compressBound gives the worst case for this input. compress2 then overwrites size with the
    // length really used, and the resize cuts off the unused rest, which would otherwise end up in
    // the IDAT data.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. The order of
// the comparisons settles ties and must match the decoder's: for a = 6, b = 12, c = 10 the
// estimate is 8, a and c are both 2 away, and a wins. Plain int is needed because the estimate can
// leave the range 0 to 255.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Filters each row of an RGB picture with filters[y % filters.size()].
Bytes FilteredRows(int width, int height, const Bytes& rgb, const std::vector<int>& filters) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    Bytes raw;
    for (int y = 0; y < height; ++y) {
        // The list repeats down the picture: with {4, 1, 2}, row 3 uses filter 4 again.
        const int filter = filters[static_cast<std::size_t>(y) % filters.size()];
        const std::uint8_t* row = &rgb[static_cast<std::size_t>(y) * rowBytes];
        // The first row has no row above it. PNG treats the missing bytes as zero, so up stays
        // null and is tested before each use.
        const std::uint8_t* up = y > 0 ? row - rowBytes : nullptr;
        // The filter byte leads the row, so a row of 4 pixels takes 1 + 12 = 13 bytes. The damaged
        // cases below count on this.
        raw.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // Three bytes back is the same colour channel of the pixel to the left; the first
            // pixel has none and uses 0.
            const int a = i >= 3 ? row[i - 3] : 0;
            const int b = up != nullptr ? up[i] : 0;
            const int c = (i >= 3 && up != nullptr) ? up[i - 3] : 0;
            // Predictors are taken from the original bytes, not the filtered ones, as the decoder
            // will have restored those neighbours by then. The average is formed in int, so 200
            // and 100 give 150 and not a sum cut to eight bits.
            const int predictor = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? Paeth(a, b, c)
                                                : 0;
            // The difference wraps modulo 256, and the decoder's addition wraps back: 10 - 250 is
            // stored as 16, and 250 + 16 = 266 becomes 10 again.
            raw.push_back(static_cast<std::uint8_t>(row[i] - predictor));
        }
    }
    return raw;
}

// The fixed seed makes two calls with the same size return the same bytes, which the tests need to
// compare against. The ramp rises by one per pixel up to 250 and the noise adds 0 to 15, so a sum
// can pass 255 and wrap.
Bytes Picture(int width, int height) {
    Bytes rgb(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // Smooth ramps with some noise, so every filter has work to do.
        rgb[i] = static_cast<std::uint8_t>((i / 3) % 251 + (seed >> 28));
    }
    return rgb;
}

const Bytes kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Neither the header nor the compressed data is checked or matched to the other here, so callers
// can pass pairs that disagree. The chunk CRCs are still right, and a decoder gets past them to
// the fault under test.
Bytes Png(const Bytes& ihdr, const Bytes& compressed, std::size_t idatPieces = 1) {
    Bytes png = kSignature;
    AppendChunk(png, "IHDR", ihdr);
    const std::size_t piece = (compressed.size() + idatPieces - 1) / idatPieces;
    for (std::size_t pos = 0; pos < compressed.size(); pos += piece) {
        const std::size_t end = std::min(compressed.size(), pos + piece);
        AppendChunk(png, "IDAT", Bytes(compressed.begin() + static_cast<long>(pos),
                                       compressed.begin() + static_cast<long>(end)));
    }
    AppendChunk(png, "IEND", {});
    return png;
}

Bytes RgbPng(int width, int height, const std::vector<int>& filters = {0}) {
    return Png(Header(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)),
               Compress(FilteredRows(width, height, Picture(width, height), filters)));
}

struct FilterCase {
    const char* name;
    std::vector<int> filters;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class PngFilters : public testing::TestWithParam<FilterCase> {};

// 17 rows are enough for the mixed list of five filters to run three times and start a fourth. Its
// first row uses Paeth, which there has no row above to look at.
TEST_P(PngFilters, DecodeGivesThePixelsBack) {
    const int width = 29, height = 17;
    const RgbImage image = DecodePng(RgbPng(width, height, GetParam().filters));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.pixels, Picture(width, height));
}

INSTANTIATE_TEST_SUITE_P(
    Types, PngFilters,
    testing::Values(FilterCase{"None", {0}}, FilterCase{"Sub", {1}}, FilterCase{"Up", {2}},
                    FilterCase{"Average", {3}}, FilterCase{"Paeth", {4}},
                    FilterCase{"MixedPerRow", {4, 0, 3, 1, 2}}),
    [](const testing::TestParamInfo<FilterCase>& row) { return std::string(row.param.name); });

// The compressed stream is cut every 8192 bytes without regard to rows, so a decoder has to read
// the IDAT chunks as one stream. Chunk names with a small first letter, sRGB and tEXt here, are
// ones PNG allows a decoder to skip.
TEST(DecodePng, SplashSizedPictureInSeveralIdatChunksWithAncillaryChunks) {
    const int width = 1576, height = 998;
    const Bytes compressed = Compress(FilteredRows(width, height, Picture(width, height), {4, 1, 2}));
    Bytes png = kSignature;
    AppendChunk(png, "IHDR", Header(width, height));
    AppendChunk(png, "sRGB", {0});
    AppendChunk(png, "PLTE", {0, 0, 0, 255, 255, 255});  // a suggested palette: ignored
    const std::size_t piece = 8192;
    for (std::size_t pos = 0; pos < compressed.size(); pos += piece) {
        const std::size_t end = std::min(compressed.size(), pos + piece);
        AppendChunk(png, "IDAT", Bytes(compressed.begin() + static_cast<long>(pos),
                                       compressed.begin() + static_cast<long>(end)));
    }
    AppendChunk(png, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
    AppendChunk(png, "IEND", {});
    const RgbImage image = DecodePng(png);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_TRUE(image.pixels == Picture(width, height));
}

// make runs inside the test, not when the table is set up. message leaves out the prefix "PNG
// picture: ", which the test adds.
struct BadPng {
    const char* name;
    std::function<Bytes()> make;
    const char* message;
};

void PrintTo(const BadPng& c, std::ostream* os) { *os << c.name; }

class PngRefused : public testing::TestWithParam<BadPng> {};

TEST_P(PngRefused, WithAClearMessage) {
    const Bytes png = GetParam().make();
    try {
        DecodePng(png);
        FAIL() << "no error";
    } catch (const ReportError& e) {
        // The whole text is compared, so a change of wording in the decoder has to be repeated in
        // the table below.
        EXPECT_EQ(std::string(e.what()), std::string("PNG picture: ") + GetParam().message);
    }
}

// The image data is always right for a 4 x 4 RGB picture, so a refusal has to come from the
// header.
Bytes WithHeader(const Bytes& ihdr) {
    return Png(ihdr, Compress(FilteredRows(4, 4, Picture(4, 4), {0})));
}

// The header is valid and the stream compresses cleanly; just the unpacked rows can be wrong.
Bytes WithRaw(const Bytes& raw) { return Png(Header(4, 4), Compress(raw)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PngRefused,
    testing::Values(
        BadPng{"Empty", [] { return Bytes{}; }, "the file is empty"},
        BadPng{"JpegSignature", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'}; },
               "not a PNG file"},
        BadPng{"SignatureOnly", [] { return kSignature; }, "the file is truncated"},
        BadPng{"DamagedImageData",
               [] {
                   Bytes png = RgbPng(4, 4);
                   // Skips the signature (8), the IHDR chunk (4 + 4 + 13 + 4 = 25) and the length
                   // and type of IDAT (8), landing on the fourth data byte. The stored CRC is left
                   // as it was and no longer fits.
                   png[8 + 25 + 8 + 3] ^= 0x01;  // a byte inside the IDAT data
                   return png;
               },
               "the file is damaged (CRC error in chunk IDAT)"},
        BadPng{"CutInImageData",
               [] {
                   Bytes png = RgbPng(4, 4);
                   // Keeps five bytes of IDAT data, fewer than the chunk's length field promises.
                   png.resize(8 + 25 + 8 + 5);
                   return png;
               },
               "the file is truncated"},
        BadPng{"EndChunkMissing",
               [] {
                   Bytes png = RgbPng(4, 4);
                   // An IEND chunk is 12 bytes: length, type and CRC with no data. The cut falls
                   // between two chunks, so what is left is whole and the missing end needs its
                   // own message.
                   png.resize(png.size() - 12);
                   return png;
               },
               "the file is truncated (IEND chunk missing)"},
        BadPng{"HeaderNotFirst",
               [] {
                   Bytes png = kSignature;
                   AppendChunk(png, "IEND", {});
                   return png;
               },
               "the file is damaged (IHDR chunk missing)"},
        BadPng{"NoImageData",
               [] {
                   Bytes png = kSignature;
                   AppendChunk(png, "IHDR", Header(4, 4));
                   AppendChunk(png, "IEND", {});
                   return png;
               },
               "the file is damaged (no image data)"},
        BadPng{"Palette", [] { return WithHeader(Header(4, 4, 8, 3)); },
               "palette pictures are not supported, 8-bit RGB expected"},
        BadPng{"Greyscale", [] { return WithHeader(Header(4, 4, 8, 0)); },
               "greyscale pictures are not supported, 8-bit RGB expected"},
        BadPng{"Alpha", [] { return WithHeader(Header(4, 4, 8, 6)); },
               "pictures with alpha are not supported, 8-bit RGB expected"},
        BadPng{"SixteenBit", [] { return WithHeader(Header(4, 4, 16, 2)); },
               "16-bit pictures are not supported, 8-bit RGB expected"},
        BadPng{"Interlaced", [] { return WithHeader(Header(4, 4, 8, 2, 1)); },
               "interlaced pictures are not supported"},
        BadPng{"ZeroWidth", [] { return WithHeader(Header(0, 4)); },
               "the file is damaged (bad picture size)"},
        BadPng{"Oversized", [] { return WithHeader(Header(100000, 100000)); },
               "the picture is too large: 100000 x 100000 pixels"},
        BadPng{"UnknownRowFilter",
               [] {
                   Bytes raw = FilteredRows(4, 4, Picture(4, 4), {0});
                   // Row 0 fills bytes 0 to 12. PNG defines filters 0 to 4, so 5 is the first
                   // unknown value.
                   raw[13] = 5;  // filter byte of the second row
                   return WithRaw(raw);
               },
               "the file is damaged (bad row filter 5)"},
        BadPng{"RowMissing",
               [] {
                   Bytes raw = FilteredRows(4, 4, Picture(4, 4), {0});
                   // Takes away exactly one row before compression, so the zlib stream itself is
                   // complete and just the amount of data is short.
                   raw.resize(raw.size() - 13);
                   return WithRaw(raw);
               },
               "the file is damaged (too little image data)"},
        BadPng{"RowTooMany",
               [] { return WithRaw(FilteredRows(4, 5, Picture(4, 5), {0})); },
               "the file is damaged (too much image data)"},
        BadPng{"GarbageCompressedData",
               [] { return Png(Header(4, 4), Bytes(40, 0xA5)); },
               "the file is damaged (bad compressed data)"},
        BadPng{"CompressedStreamCut",
               [] {
                   Bytes compressed = Compress(FilteredRows(4, 4, Picture(4, 4), {0}));
                   // Png computes the CRC over the shortened data, so the chunk looks intact and
                   // the loss shows up only when unpacking.
                   compressed.resize(compressed.size() / 2);
                   return Png(Header(4, 4), compressed);
               },
               "the file is truncated (image data ends early)"},
        BadPng{"UnknownCriticalChunk",
               [] {
                   Bytes png = kSignature;
                   AppendChunk(png, "IHDR", Header(4, 4));
                   // The capital first letter marks a chunk that a decoder may not skip. Nothing
                   // follows it, so this message also shows that the chunk is reported ahead of
                   // the missing IDAT and IEND.
                   AppendChunk(png, "ZZZZ", {1, 2, 3});
                   return png;
               },
               "unsupported chunk ZZZZ"}),
    [](const testing::TestParamInfo<BadPng>& row) { return std::string(row.param.name); });

// Cut anywhere, a PNG gives an error, never a crash.
TEST(DecodePng, EveryTruncationIsRefused) {
    // The loop stops one byte short of the full size, as the whole file is valid. Just the
    // exception type is checked, because the message depends on where the cut falls.
    const Bytes png = RgbPng(7, 5, {4, 1});
    for (std::size_t size = 0; size < png.size(); ++size) {
        EXPECT_THROW(DecodePng(Bytes(png.begin(), png.begin() + static_cast<long>(size))), ReportError)
            << "cut at " << size;
    }
}

}  // namespace
}  // namespace tarvex
