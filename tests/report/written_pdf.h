#pragma once

// The bytes WriteJpegPdf puts in a file, read back from a folder of their own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "report/jpeg_pdf_writer.h"
#include "tests/file_helpers.h"

namespace tarvex::testing_support {

inline std::string WrittenPdf(const std::vector<std::uint8_t>& jpeg, std::int32_t width,
                              std::int32_t height) {
    const std::filesystem::path folder = NewScratchFolder("tarvex_pdf_bytes");
    const std::filesystem::path file = folder / "page.pdf";
    WriteJpegPdf(jpeg, file.string(), width, height);
    std::string bytes = ReadFile(file);
    std::filesystem::remove_all(folder);
    return bytes;
}

}  // namespace tarvex::testing_support
