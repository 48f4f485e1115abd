#include "report/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>

#include <jpeglib.h>

#include "report/report_error.h"

// libjpeg reports fatal errors through a callback that must not return. We
// leave it with longjmp, never with a C++ exception (which would unwind
// through libjpeg's C frames). So every libjpeg call sits in one function
// that calls setjmp and holds only trivially destructible locals; anything
// that allocates or throws (std::vector, ReportError) lives in its caller,
// and an RAII guard there destroys the libjpeg object on every path.

namespace tarvex {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;  // first member: libjpeg hands back &pub as cinfo->err
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto& err = *reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err.message);
    std::longjmp(err.jump, 1);
}

// Warnings and trace messages are dropped, which keeps libjpeg from printing
// to stderr.
void IgnoreMessage(j_common_ptr, int) {}

struct Encoder {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;  // malloc'ed by jpeg_mem_dest
    unsigned long size = 0;
    bool created = false;
    bool destinationSet = false;
    bool finished = false;

    Encoder() {
        jpeg_std_error(&err.pub);
        err.pub.error_exit = ErrorExit;
        err.pub.emit_message = IgnoreMessage;
        err.message[0] = '\0';
        cinfo.err = &err.pub;
    }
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

bool Compress(Encoder& enc, const std::uint8_t* pixels, PixelLayout layout, int width, int height,
              std::size_t stride, int quality) {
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
        JSAMPROW row = const_cast<JSAMPROW>(pixels + stride * enc.cinfo.next_scanline);
        jpeg_write_scanlines(&enc.cinfo, &row, 1);
    }
    jpeg_finish_compress(&enc.cinfo);
    enc.finished = true;
    return true;
}

}  // namespace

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
    if (!Compress(enc, pixels, layout, width, height, stride, quality)) {
        throw ReportError(enc.err.message);
    }
    return std::vector<std::uint8_t>(enc.buffer, enc.buffer + enc.size);
}

}  // namespace tarvex
