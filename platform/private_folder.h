#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace tarvex::platform {

// Makes a new folder in `base` whose name begins with `prefix`, open to its
// owner only from the moment it exists, under a name no other folder had:
// the system picks the name and creates the folder in one step (mkdtemp on
// POSIX systems; on Windows, where the temporary folder is the user's own,
// names are tried until one is free). Returns its path; on failure, an empty
// path with `error` set.
std::filesystem::path MakePrivateFolder(const std::filesystem::path& base, std::string_view prefix,
                                        std::error_code& error);

}  // namespace tarvex::platform
