/*
 * Converts paths through char8_t strings, which std::filesystem takes as UTF-8 whatever the
 * locale, and shortens names between characters.
 */
#include "platform/utf8_path.h"

namespace tarvex::platform {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string_view Utf8Prefix(std::string_view name, std::size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    // The first byte dropped, in range because size exceeds maxBytes; two two-byte characters with
    // a limit of 3 leave 2 bytes.
    std::size_t cut = maxBytes;
    // Back over continuation bytes (10xxxxxx) to the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

}  // namespace tarvex::platform
