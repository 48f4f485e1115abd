#include "report/jpeg_codec.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "report/report_error.h"

// libjpeg reports fatal errors through a callback that must not return. We
// leave it with longjmp, never with a C++ exception (which would unwind
// through libjpeg's C frames). So every libjpeg call sits in a small "phase"
// function that calls setjmp and holds only trivially destructible locals;
// anything that allocates or throws (std::vector, ReportError) lives in the
// caller, and an RAII guard in the caller destroys the libjpeg object on every
// path.

namespace tarvex {
namespace {

// A progressive file may carry any number of scans, each costing a pass over
// the whole picture; a legitimate one has about ten.
constexpr int kMaxScans = 500;

// Memory libjpeg may take for whole-picture buffers (progressive or
// multi-scan files); beyond it the library fails instead of allocating.
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;  // first member: libjpeg hands back &pub as cinfo->err
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

ErrorManager& ErrorOf(j_common_ptr cinfo) {
    return *reinterpret_cast<ErrorManager*>(cinfo->err);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    ErrorManager& err = ErrorOf(cinfo);
    (*cinfo->err->format_message)(cinfo, err.message);
    std::longjmp(err.jump, 1);
}

// Level -1 is a corrupt-data warning ("Premature end of JPEG file", "Corrupt
// JPEG data: ..."): libjpeg would carry on and hand back a damaged picture,
// so we stop as for an error. Trace messages (level >= 0) are dropped, which
// also keeps libjpeg from printing to stderr.
void EmitMessage(j_common_ptr cinfo, int msgLevel) {
    if (msgLevel < 0) {
        ErrorExit(cinfo);
    }
}

void InstallErrorManager(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.message[0] = '\0';
}

void SetMessage(ErrorManager& err, const char* text) {
    std::snprintf(err.message, sizeof err.message, "%s", text);
}

// ---- Encoding ---------------------------------------------------------------

struct Encoder {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;  // malloc'ed by jpeg_mem_dest
    unsigned long size = 0;
    bool created = false;
    bool destinationSet = false;
    bool finished = false;

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    ~Encoder() {
        // While compressing, jpeg_mem_dest grows its buffer by allocating a
        // bigger one and freeing the old, but only publishes the current one
        // through `buffer` at term_destination. After a failure, call it
        // ourselves so that `buffer` names the live block and nothing leaks.
        if (destinationSet && !finished) {
            (*cinfo.dest->term_destination)(&cinfo);
        }
        if (created) {
            jpeg_destroy_compress(&cinfo);
        }
        std::free(buffer);
    }
};

// The compressor writing to memory, with the defaults for pixels of
// `layout` at `quality`. Called only inside a phase: a libjpeg error jumps
// back to the caller's setjmp.
void SetUpCompression(Encoder& enc, int width, int height, PixelLayout layout, int quality) {
    enc.created = true;
    jpeg_create_compress(&enc.cinfo);
    jpeg_mem_dest(&enc.cinfo, &enc.buffer, &enc.size);
    enc.destinationSet = true;

    enc.cinfo.image_width = static_cast<JDIMENSION>(width);
    enc.cinfo.image_height = static_cast<JDIMENSION>(height);
    enc.cinfo.input_components = layout == PixelLayout::Rgb ? 3 : 4;
    enc.cinfo.in_color_space = layout == PixelLayout::Rgb ? JCS_RGB : JCS_EXT_BGRX;
    jpeg_set_defaults(&enc.cinfo);
    jpeg_set_quality(&enc.cinfo, quality, TRUE);
}

bool CompressPhase(Encoder& enc, const std::uint8_t* rgb, PixelLayout layout, int width,
                   int height, std::size_t stride, int quality) {
    if (setjmp(enc.err.jump)) {
        return false;
    }
    SetUpCompression(enc, width, height, layout, quality);

    jpeg_start_compress(&enc.cinfo, TRUE);
    while (enc.cinfo.next_scanline < enc.cinfo.image_height) {
        // libjpeg only reads the rows; its interface just is not const.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + stride * enc.cinfo.next_scanline);
        jpeg_write_scanlines(&enc.cinfo, &row, 1);
    }
    jpeg_finish_compress(&enc.cinfo);
    enc.finished = true;
    return true;
}

// The picture's planes as they are, in the units libjpeg takes them: one
// row of 16-pixel blocks, 16 luma and 8 chroma rows, per call.
struct RawPlanes {
    const std::uint8_t* luma;
    const std::uint8_t* blue;
    const std::uint8_t* red;
    std::size_t lumaStride;
    std::size_t chromaStride;
};

bool CompressRawPhase(Encoder& enc, const RawPlanes& planes, int width, int height,
                      int quality) {
    if (setjmp(enc.err.jump)) {
        return false;
    }
    // Set up for what the pixels would have been: the defaults (YCbCr, 2x2
    // luma sampling) and the headers follow from it, as for CompressPhase.
    SetUpCompression(enc, width, height, PixelLayout::Rgb, quality);
    enc.cinfo.raw_data_in = TRUE;

    jpeg_start_compress(&enc.cinfo, TRUE);
    JSAMPROW lumaRows[2 * DCTSIZE];
    JSAMPROW blueRows[DCTSIZE];
    JSAMPROW redRows[DCTSIZE];
    JSAMPARRAY components[3] = {lumaRows, blueRows, redRows};
    while (enc.cinfo.next_scanline < enc.cinfo.image_height) {
        const std::size_t row = enc.cinfo.next_scanline;
        for (std::size_t i = 0; i < 2 * DCTSIZE; ++i) {
            lumaRows[i] = const_cast<JSAMPROW>(planes.luma + (row + i) * planes.lumaStride);
        }
        for (std::size_t i = 0; i < DCTSIZE; ++i) {
            blueRows[i] = const_cast<JSAMPROW>(planes.blue + (row / 2 + i) * planes.chromaStride);
            redRows[i] = const_cast<JSAMPROW>(planes.red + (row / 2 + i) * planes.chromaStride);
        }
        jpeg_write_raw_data(&enc.cinfo, components, 2 * DCTSIZE);
    }
    jpeg_finish_compress(&enc.cinfo);
    enc.finished = true;
    return true;
}

// libjpeg's RGB to YCbCr conversion, in its fixed point (16 fraction bits):
// the constants are its FIX(0.29900) and so on, with its rounding terms.
// Chroma is rounded down from half less a unit, so it never exceeds 255.
constexpr std::int32_t kRedToLuma = 19595;
constexpr std::int32_t kGreenToLuma = 38470;
constexpr std::int32_t kBlueToLuma = 7471;
constexpr std::int32_t kRedToBlue = 11059;
constexpr std::int32_t kGreenToBlue = 21709;
constexpr std::int32_t kGreenToRed = 27439;
constexpr std::int32_t kBlueToRed = 5329;
constexpr std::int32_t kHalf = 1 << 15;
constexpr std::int32_t kChromaOffset = (128 << 16) + kHalf - 1;

struct Ycc {
    std::int32_t luma;
    std::int32_t blue;
    std::int32_t red;
};

inline Ycc ToYcc(const std::uint8_t* bgrx) {
    const std::int32_t b = bgrx[0];
    const std::int32_t g = bgrx[1];
    const std::int32_t r = bgrx[2];
    return {(kRedToLuma * r + kGreenToLuma * g + kBlueToLuma * b + kHalf) >> 16,
            (-kRedToBlue * r - kGreenToBlue * g + (b << 15) + kChromaOffset) >> 16,
            ((r << 15) - kGreenToRed * g - kBlueToRed * b + kChromaOffset) >> 16};
}

// Writes the level of each pixel of a row as its luma, and tells whether
// every pixel was grey, where that is the whole conversion. A loop the
// compiler turns into vector instructions: text rows are all grey.
bool GreyLevels(const std::uint8_t* bgrx, std::size_t width, std::uint8_t* luma) {
    std::uint32_t notGrey = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (std::size_t x = 0; x < width; ++x) {
            std::uint32_t pixel;  // blue in the low byte
            std::memcpy(&pixel, bgrx + 4 * x, 4);
            notGrey |= (pixel ^ (pixel >> 8)) & 0xFFFFu;  // blue against green, green against red
            luma[x] = static_cast<std::uint8_t>(pixel);
        }
    } else {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* pixel = bgrx + 4 * x;
            notGrey |= static_cast<std::uint32_t>((pixel[0] ^ pixel[1]) | (pixel[1] ^ pixel[2]));
            luma[x] = pixel[0];
        }
    }
    return notGrey == 0;
}

// ---- Decoding ---------------------------------------------------------------

struct Decoder {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    bool created = false;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    ~Decoder() {
        if (created) {
            jpeg_destroy_decompress(&cinfo);
        }
    }
};

void LimitScans(j_common_ptr cinfo) {
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxScans) {
        ErrorManager& err = ErrorOf(cinfo);
        SetMessage(err, "JPEG picture has too many scans");
        std::longjmp(err.jump, 1);
    }
}

bool ReadHeaderPhase(Decoder& dec, const std::uint8_t* data, std::size_t size) {
    if (setjmp(dec.err.jump)) {
        return false;
    }
    dec.created = true;
    jpeg_create_decompress(&dec.cinfo);
    dec.cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    dec.progress.progress_monitor = LimitScans;
    dec.cinfo.progress = &dec.progress;
    // An empty buffer is refused here by libjpeg itself ("Empty input buffer").
    jpeg_mem_src(&dec.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&dec.cinfo, TRUE);
    return true;
}

enum class PhaseResult { Done, Failed, UnexpectedLayout };

PhaseResult DecompressPhase(Decoder& dec, std::uint8_t* out, JDIMENSION width,
                            JDIMENSION height) {
    if (setjmp(dec.err.jump)) {
        return PhaseResult::Failed;
    }
    dec.cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&dec.cinfo);
    if (dec.cinfo.output_components != 3 || dec.cinfo.output_width != width ||
        dec.cinfo.output_height != height) {
        return PhaseResult::UnexpectedLayout;
    }
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (dec.cinfo.output_scanline < height) {
        JSAMPROW row = out + stride * dec.cinfo.output_scanline;
        jpeg_read_scanlines(&dec.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&dec.cinfo);
    return PhaseResult::Done;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* rgb, int width, int height,
                                     std::size_t stride, int quality) {
    return EncodeJpeg(rgb, PixelLayout::Rgb, width, height, stride, quality);
}

std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* pixels, PixelLayout layout, int width,
                                     int height, std::size_t stride, int quality) {
    const std::size_t pixelBytes = layout == PixelLayout::Rgb ? 3 : 4;
    if (width > 0 && height > 0) {
        if (pixels == nullptr) {
            throw ReportError("Cannot encode JPEG: no pixels");
        }
        if (stride < static_cast<std::size_t>(width) * pixelBytes) {
            throw ReportError("Cannot encode JPEG: row stride shorter than a row");
        }
    }
    // A zero or oversized width or height is refused by libjpeg with its own
    // message ("Empty JPEG image", "Maximum supported image dimension ...").

    Encoder enc;
    InstallErrorManager(enc.err);
    enc.cinfo.err = &enc.err.pub;
    if (!CompressPhase(enc, pixels, layout, width, height, stride, quality)) {
        throw ReportError(enc.err.message);
    }
    return std::vector<std::uint8_t>(enc.buffer, enc.buffer + enc.size);
}

RgbImage DecodeJpeg(std::span<const std::uint8_t> jpeg) {
    Decoder dec;
    InstallErrorManager(dec.err);
    dec.cinfo.err = &dec.err.pub;
    if (!ReadHeaderPhase(dec, jpeg.data(), jpeg.size())) {
        throw ReportError(dec.err.message);
    }

    const int components = dec.cinfo.num_components;
    const J_COLOR_SPACE space = dec.cinfo.jpeg_color_space;
    if (components != 3 || (space != JCS_YCbCr && space != JCS_RGB)) {
        throw ReportError(components == 1
                              ? std::string("Unsupported JPEG picture: greyscale, colour expected")
                              : "Unsupported JPEG picture: " + std::to_string(components) +
                                    " colour components, RGB or YCbCr expected");
    }
    const JDIMENSION width = dec.cinfo.image_width;
    const JDIMENSION height = dec.cinfo.image_height;
    if (static_cast<std::int64_t>(width) * height > kMaxDecodedPixels) {
        throw ReportError("JPEG picture too large: " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels");
    }

    RgbImage image;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    switch (DecompressPhase(dec, image.pixels.data(), width, height)) {
    case PhaseResult::Failed:
        throw ReportError(dec.err.message);
    case PhaseResult::UnexpectedLayout:
        throw ReportError("JPEG picture decoded to an unexpected layout");
    case PhaseResult::Done:
        break;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    return image;
}


YccPicture::YccPicture(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        throw ReportError("Cannot encode JPEG: picture size out of range");
    }
    lumaStride_ = (static_cast<std::size_t>(width) + 15) / 16 * 16;
    chromaStride_ = lumaStride_ / 2;
    chromaRows_ = (height + 15) / 16 * 8;
    luma_.assign(lumaStride_ * static_cast<std::size_t>(chromaRows_) * 2, 0);
    blue_.assign(chromaStride_ * static_cast<std::size_t>(chromaRows_), 0);
    red_.assign(chromaStride_ * static_cast<std::size_t>(chromaRows_), 0);
}

// One chroma row and the two luma rows it is taken from. White and grey
// squares, most of a report page, take a short way with the same result:
// grey gives luma equal to its level and chroma 128 exactly.
void YccPicture::ConvertPair(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t pair) {
    std::uint8_t* lumaTop = luma_.data() + lumaStride_ * 2 * pair;
    std::uint8_t* lumaBottom = lumaTop + lumaStride_;
    std::uint8_t* blue = blue_.data() + chromaStride_ * pair;
    std::uint8_t* red = red_.data() + chromaStride_ * pair;
    constexpr std::uint64_t kWhitePair = 0x00FFFFFF00FFFFFFu;  // two BGRX pixels, X ignored
    const auto whiteAt = [&](std::size_t column) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, top + 8 * column, 8);
        std::memcpy(&b, bottom + 8 * column, 8);
        return (a & b & kWhitePair) == kWhitePair;
    };
    const std::size_t width = static_cast<std::size_t>(width_);
    if (GreyLevels(top, width, lumaTop) && GreyLevels(bottom, width, lumaBottom)) {
        std::memset(lumaTop + width, lumaTop[width - 1], lumaStride_ - width);
        std::memset(lumaBottom + width, lumaBottom[width - 1], lumaStride_ - width);
        std::memset(blue, 128, chromaStride_);
        std::memset(red, 128, chromaStride_);
        return;
    }
    const auto isGrey = [](const std::uint8_t* p) { return p[0] == p[1] && p[1] == p[2]; };
    // Columns whose two pixels both lie in the picture; the rest repeat its last.
    const std::size_t inside = static_cast<std::size_t>(width_) / 2;
    const std::size_t lastPixel = static_cast<std::size_t>(width_) - 1;
    for (std::size_t column = 0; column < chromaStride_;) {
        if (column < inside && whiteAt(column)) {
            std::size_t end = column + 1;
            while (end < inside && whiteAt(end)) ++end;
            std::memset(lumaTop + 2 * column, 255, 2 * (end - column));
            std::memset(lumaBottom + 2 * column, 255, 2 * (end - column));
            std::memset(blue + column, 128, end - column);
            std::memset(red + column, 128, end - column);
            column = end;
            continue;
        }
        const std::uint8_t* a = top + 4 * std::min(2 * column, lastPixel);
        const std::uint8_t* b = top + 4 * std::min(2 * column + 1, lastPixel);
        const std::uint8_t* c = bottom + 4 * std::min(2 * column, lastPixel);
        const std::uint8_t* d = bottom + 4 * std::min(2 * column + 1, lastPixel);
        if (isGrey(a) && isGrey(b) && isGrey(c) && isGrey(d)) {
            lumaTop[2 * column] = a[0];
            lumaTop[2 * column + 1] = b[0];
            lumaBottom[2 * column] = c[0];
            lumaBottom[2 * column + 1] = d[0];
            blue[column] = 128;
            red[column] = 128;
            ++column;
            continue;
        }
        const Ycc ya = ToYcc(a);
        const Ycc yb = ToYcc(b);
        const Ycc yc = ToYcc(c);
        const Ycc yd = ToYcc(d);
        lumaTop[2 * column] = static_cast<std::uint8_t>(ya.luma);
        lumaTop[2 * column + 1] = static_cast<std::uint8_t>(yb.luma);
        lumaBottom[2 * column] = static_cast<std::uint8_t>(yc.luma);
        lumaBottom[2 * column + 1] = static_cast<std::uint8_t>(yd.luma);
        const std::int32_t bias = (column & 1) == 0 ? 1 : 2;
        blue[column] = static_cast<std::uint8_t>((ya.blue + yb.blue + yc.blue + yd.blue + bias) >> 2);
        red[column] = static_cast<std::uint8_t>((ya.red + yb.red + yc.red + yd.red + bias) >> 2);
        ++column;
    }
}

// Each chroma sample is the mean of a 2 x 2 square of full-size samples,
// rounded with a bias that alternates 1, 2 along the row (libjpeg's h2v2
// downsampling). As in libjpeg, columns past the picture and an odd last row
// repeat the last pixels before the means are taken, and the rows that fill
// the last 16-row band repeat the last luma and chroma rows after.
void YccPicture::Update(const std::uint8_t* bgrx, std::size_t stride, int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, height_);
    if (first >= end) return;
    const int pairs = (height_ + 1) / 2;
    const int lastPair = std::min((end + 1) / 2, pairs);
    for (int pair = first / 2; pair < lastPair; ++pair) {
        const std::uint8_t* top = bgrx + stride * static_cast<std::size_t>(std::min(2 * pair, height_ - 1));
        const std::uint8_t* bottom =
            bgrx + stride * static_cast<std::size_t>(std::min(2 * pair + 1, height_ - 1));
        ConvertPair(top, bottom, static_cast<std::size_t>(pair));
    }
    if (lastPair == pairs) {
        const std::uint8_t* lastLuma = luma_.data() + lumaStride_ * static_cast<std::size_t>(2 * pairs - 1);
        const std::uint8_t* lastBlue = blue_.data() + chromaStride_ * static_cast<std::size_t>(pairs - 1);
        const std::uint8_t* lastRed = red_.data() + chromaStride_ * static_cast<std::size_t>(pairs - 1);
        for (int pair = pairs; pair < chromaRows_; ++pair) {
            const auto row = static_cast<std::size_t>(pair);
            std::copy_n(lastLuma, lumaStride_, luma_.data() + lumaStride_ * 2 * row);
            std::copy_n(lastLuma, lumaStride_, luma_.data() + lumaStride_ * (2 * row + 1));
            std::copy_n(lastBlue, chromaStride_, blue_.data() + chromaStride_ * row);
            std::copy_n(lastRed, chromaStride_, red_.data() + chromaStride_ * row);
        }
    }
}

std::vector<std::uint8_t> YccPicture::Encode(int quality) const {
    Encoder enc;
    InstallErrorManager(enc.err);
    enc.cinfo.err = &enc.err.pub;
    const RawPlanes planes{luma_.data(), blue_.data(), red_.data(), lumaStride_, chromaStride_};
    if (!CompressRawPhase(enc, planes, width_, height_, quality)) {
        throw ReportError(enc.err.message);
    }
    return std::vector<std::uint8_t>(enc.buffer, enc.buffer + enc.size);
}

}  // namespace tarvex
