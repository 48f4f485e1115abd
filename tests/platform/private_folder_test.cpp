// A new private folder: made in one step under a name no other folder has.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "platform/private_folder.h"

namespace tarvex::platform {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFolder, EachCallMakesANewFolderOpenToItsOwnerOnly) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path();
    const fs::path first = MakePrivateFolder(base, "tarvex_private_", error);
    ASSERT_FALSE(error) << error.message();
    const fs::path second = MakePrivateFolder(base, "tarvex_private_", error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_TRUE(fs::is_directory(second));
    // Windows gives the temporary folder with a closing separator.
    EXPECT_EQ((first.parent_path() / "").lexically_normal(), (base / "").lexically_normal());
    EXPECT_TRUE(first.filename().string().starts_with("tarvex_private_"));
#ifndef _WIN32
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    fs::remove_all(first);
    fs::remove_all(second);
}

TEST(PrivateFolder, AMissingBaseIsAnErrorAndNoPath) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path() / "tarvex_no_such_base" / "below";
    const fs::path made = MakePrivateFolder(base, "x", error);
    EXPECT_TRUE(error);
    EXPECT_TRUE(made.empty());
}

}  // namespace
}  // namespace tarvex::platform
