// The parts of the atomic writer that are the same on every system.
#include <cstring>
#include <string>

#include "platform/atomic_file.h"

namespace tarvex::platform {

FileError::FileError(int error, bool whileWriting)
    : std::runtime_error(std::strerror(error)), error_(error), whileWriting_(whileWriting) {}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace tarvex::platform
