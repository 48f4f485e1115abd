#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace tarvex {

// Writes a one-page PDF 1.4 file whose page (width x height points) is filled
// by the given JPEG (width x height pixels). `fileName` is a UTF-8 path. The
// file is written to a temporary file beside it and renamed into place only
// when complete, so a failed write leaves an existing file untouched.
// Throws ReportError: "Cannot create file \"<absolute path>\". <system text>"
// or "Stream write error". Width and height must be positive
// (std::invalid_argument otherwise, before anything is created).
void WriteJpegPdf(std::span<const std::uint8_t> jpeg, const std::string& fileName,
                  std::int32_t width, std::int32_t height);

// The same file as `name` (a plain UTF-8 name) in a folder opened before,
// relative to it: a link of that name is replaced, never followed. Messages
// name `shownPath`. Throws as WriteJpegPdf.
void WriteJpegPdfIn(const platform::Folder& folder, std::string_view name,
                    const std::filesystem::path& shownPath, std::span<const std::uint8_t> jpeg,
                    std::int32_t width, std::int32_t height);

// Where the writer's bytes go.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Takes up to `size` bytes (size > 0) and returns how many it took;
    // 0 means the stream takes no more.
    virtual std::size_t WriteSome(const std::uint8_t* data, std::size_t size) = 0;
};

// Writes all bytes of an 8-bit text; nothing when it is empty. A short write
// is continued with the rest; throws ReportError("Stream write error") when
// the stream stops taking bytes before all are written.
void WriteAnsiText(OutputStream& stream, std::string_view text);

// The file's bytes, front to back in one pass, to any stream: the same bytes
// WriteJpegPdf puts in its file. Offsets are counted from the stream's first
// byte. Throws ReportError("Stream write error") as WriteAnsiText.
void WriteJpegPdfTo(OutputStream& stream, std::span<const std::uint8_t> jpeg, std::int32_t width,
                    std::int32_t height);

}  // namespace tarvex
