// The locale's decimal separator as the system gives it, in UTF-8 whatever
// the locale's own encoding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/locale_separator.h"
#include "tests/file_helpers.h"

namespace tarvex::platform {
namespace {

#ifndef _WIN32
// Sets LC_ALL (and LOCPATH) for one reading, and takes them back after.
LocaleDecimalPoint ReadUnder(const std::string& locale, const std::string& path = "") {
    ::setenv("LC_ALL", locale.c_str(), 1);
    if (!path.empty()) ::setenv("LOCPATH", path.c_str(), 1);
    const LocaleDecimalPoint point = ReadLocaleDecimalPoint();
    ::unsetenv("LC_ALL");
    ::unsetenv("LOCPATH");
    return point;
}
#endif

TEST(LocaleDecimalPoint, ReadsTheLocaleInUtf8) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes the separator from the user's regional setting";
#else
    const LocaleDecimalPoint c = ReadUnder("C");
    EXPECT_EQ(c.text, ".");
    EXPECT_FALSE(c.localeMissing);

    const LocaleDecimalPoint missing = ReadUnder("xx_XX.UTF-8");
    EXPECT_TRUE(missing.localeMissing);
    EXPECT_EQ(missing.text, "");

    // A separator of two bytes in UTF-8 (U+066B), from a locale built on the
    // fly; skipped where its sources are missing.
    const std::filesystem::path dir = testing_support::NewScratchFolder("tarvex_locale");
    const std::string build =
        "localedef -i ps_AF -f UTF-8 '" + (dir / "ps_AF.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "localedef cannot build ps_AF.UTF-8 here";
    }
    const LocaleDecimalPoint arabic = ReadUnder("ps_AF.UTF-8", dir.string());
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(arabic.localeMissing);
    EXPECT_EQ(arabic.text, "\u066B");
#endif
}

}  // namespace
}  // namespace tarvex::platform
