#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvex::platform {

// Texts carry UTF-8 in this program, file names too, on every system; a
// path made so reaches the wide API on Windows and the bytes as they are on
// POSIX systems.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// The longest start of the UTF-8 text `name` that has at most `maxBytes`
// bytes and does not cut a character in two, for a file name kept under the
// file systems' limit.
std::string_view Utf8Prefix(std::string_view name, std::size_t maxBytes);

}  // namespace tarvex::platform
