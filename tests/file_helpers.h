#pragma once

// Whole files and folder listings for the tests that look at what a writer
// left on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/private_folder.h"
#include "platform/utf8_path.h"

namespace tarvex::testing_support {

// The bytes of `path`; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// The names in `folder`, in UTF-8 and sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(platform::Utf8FromPath(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh, empty folder in the temporary folder that no other test shares:
// ctest runs the cases of one program side by side, each in its own process.
inline std::filesystem::path NewScratchFolder(const std::string& prefix) {
    std::string name =
        prefix + "_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
    std::replace(name.begin(), name.end(), '/', '_');
    std::error_code error;
    std::filesystem::path folder =
        platform::MakePrivateFolder(std::filesystem::temp_directory_path(), name, error);
    if (error) throw std::system_error(error, "cannot make a scratch folder for " + name);
    return folder;
}

}  // namespace tarvex::testing_support
