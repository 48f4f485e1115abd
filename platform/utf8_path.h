#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvex::platform {

// Texts carry UTF-8 in this program, file names too, on every system; a
// path made so reaches the wide API on Windows and the bytes as they are on
// POSIX systems.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace tarvex::platform
