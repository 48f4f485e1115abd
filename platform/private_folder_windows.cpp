#include "platform/private_folder.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/temporary_name.h"
#include "platform/utf8_path.h"

namespace tarvex::platform {

std::filesystem::path MakePrivateFolder(const std::filesystem::path& base, std::string_view prefix,
                                        std::error_code& error) {
    // The user's temporary folder is private to the user already. Each name
    // is new to this process; one left by another is skipped, as
    // create_directory does not take a folder that exists.
    for (;;) {
        const std::filesystem::path path =
            base / PathFromUtf8(std::string(prefix) +
                                detail::TemporaryName("folder", ::GetCurrentProcessId()));
        if (std::filesystem::create_directory(path, error)) return path;
        if (error) return {};
    }
}

}  // namespace tarvex::platform
