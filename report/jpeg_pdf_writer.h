#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarvex {

// Writes a one-page PDF 1.4 file whose page (width x height points) is filled
// by the given JPEG (width x height pixels). `fileName` is a UTF-8 path. The
// file is written to a temporary file beside it and renamed into place only
// when complete, so a failed write leaves an existing file untouched.
// Throws ReportError: "Cannot create file \"<absolute path>\". <system text>"
// or "Stream write error".
void WriteJpegPdf(std::span<const std::uint8_t> jpeg, const std::string& fileName,
                  std::int32_t width, std::int32_t height);

}  // namespace tarvex
