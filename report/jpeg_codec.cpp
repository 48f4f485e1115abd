#include "report/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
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

bool CompressPhase(Encoder& enc, const std::uint8_t* rgb, PixelLayout layout, int width,
                   int height, std::size_t stride, int quality) {
    if (setjmp(enc.err.jump)) {
        return false;
    }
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

}  // namespace tarvex
