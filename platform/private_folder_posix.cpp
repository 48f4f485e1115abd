#include "platform/private_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tarvex::platform {

std::filesystem::path MakePrivateFolder(const std::filesystem::path& base, std::string_view prefix,
                                        std::error_code& error) {
    // mkdtemp makes the folder with mode 0700 and fails rather than take a
    // name that exists.
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).native();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error.assign(errno, std::generic_category());
        return {};
    }
    error.clear();
    return std::filesystem::path(pattern);
}

}  // namespace tarvex::platform
