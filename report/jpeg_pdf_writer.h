#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace tarvex {

// Writes a one-page PDF 1.4 file whose page (width x height points) is filled
// by the given JPEG (width x height pixels). `fileName` is a UTF-8 path. The
// file goes to disk as every report file does (WriteReportFile): whole or not
// at all, a failure thrown as its ReportError. Width and height must be
// positive (std::invalid_argument otherwise, before anything is created).
void WriteJpegPdf(std::span<const std::uint8_t> jpeg, const std::string& fileName,
                  std::int32_t width, std::int32_t height);

// The same file as `name` (a plain UTF-8 name) in a folder opened before,
// relative to it: a link of that name is replaced, never followed. Messages
// name `shownPath`. A `title` (UTF-16) goes into the document's information
// as its title; without one the file holds none. Throws as WriteJpegPdf.
void WriteJpegPdfIn(const platform::Folder& folder, std::string_view name,
                    const std::filesystem::path& shownPath, std::span<const std::uint8_t> jpeg,
                    std::int32_t width, std::int32_t height, std::u16string_view title = {});

}  // namespace tarvex
