// The one atomic file writer, on the system at hand: what it leaves, what it
// does to an existing file, and its refusals. tests/report runs the window's
// writer over it with the POSIX-only cases (other users, file size limits).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/temporary_name.h"
#include "platform/utf8_path.h"
#include "tests/file_helpers.h"

namespace tarvex::platform {
namespace {

namespace fs = std::filesystem;

// The span only views the text and copies nothing, so the text must outlive it; the string
// literals passed here do.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Lower case, with no prefix or padding: 26 gives "1a". The taken names below are built from it
// and have to match the writer's own spelling.
std::string Hex(std::uint64_t value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

// The errno value of the FileError `action` throws, and whether it was a
// write failure; -1 when it throws none.
std::pair<int, bool> FailureOf(const std::function<void()>& action) {
    // Only a FileError is turned into a value; an exception of another type leaves the helper and
    // fails the test.
    try {
        action();
    } catch (const FileError& error) {
        return {error.error(), error.whileWriting()};
    }
    // No errno value is negative, so an action that wrongly succeeds cannot match an expected
    // error.
    return {-1, false};
}

class AtomicFile : public testing::Test {
protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The test's own name in the path keeps cases that run side by side out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / (std::string("tarvex_atomic_") + test->name());
        // A run that was killed never reached TearDown, so its files are cleared here first;
        // otherwise the folder listings would include them.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        fs::remove_all(folder_, ec);
    }

    fs::path folder_;
};

TEST_F(AtomicFile, NewFileHoldsThePartsBackToBackAndNothingElseIsLeft) {
    {
        const Folder folder(folder_);
        // The empty second part must add nothing and not end the list early. The mixed "\r\n" and
        // "\n" must come out as given, which ReadFile can show because it reads in binary.
        ReplaceFileAtomically(folder, "report.pdf",
                              {Bytes("head\r\n"), Bytes(""), Bytes("body\n"), Bytes("end")});
    }
    EXPECT_EQ(ReadFile(folder_ / "report.pdf"), "head\r\nbody\nend");
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"report.pdf"});
}

TEST_F(AtomicFile, ReplacesALongerFileCompletely) {
    // Writing 3 bytes over 5000 without truncating would leave 4997 of the old ones behind "new".
    WriteFile(folder_ / "report.pdf", std::string(5000, 'x'));
    {
        const Folder folder(folder_);
        ReplaceFileAtomically(folder, "report.pdf", {Bytes("new")});
    }
    EXPECT_EQ(ReadFile(folder_ / "report.pdf"), "new");
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"report.pdf"});
}

TEST_F(AtomicFile, CyrillicFolderAndFileNames) {
    const fs::path cyrillic = folder_ / PathFromUtf8("Отчёты по ящикам");
    fs::create_directory(cyrillic);
    {
        const Folder folder(cyrillic);
        ReplaceFileAtomically(folder, "Ящик №1.pdf", {Bytes("pdf")});
    }
    EXPECT_EQ(ReadFile(cyrillic / PathFromUtf8("Ящик №1.pdf")), "pdf");
    EXPECT_EQ(FileNames(cyrillic), std::vector<std::string>{"Ящик №1.pdf"});
    EXPECT_EQ(Utf8FromPath(PathFromUtf8("Ящик №1.pdf")), "Ящик №1.pdf");
}

TEST_F(AtomicFile, FolderOfTheNameIsRefusedAndKept) {
    fs::create_directory(folder_ / "report.pdf");
    const Folder folder(folder_);
    // The false half says that the refusal is not reported as a write failure.
    EXPECT_EQ(FailureOf([&] { ReplaceFileAtomically(folder, "report.pdf", {Bytes("x")}); }),
              std::make_pair(EISDIR, false));
    EXPECT_TRUE(fs::is_directory(folder_ / "report.pdf"));
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"report.pdf"});
}

TEST_F(AtomicFile, ReadOnlyFileIsRefusedAndKept) {
    const fs::path target = folder_ / "report.pdf";
    WriteFile(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Opening for append tests the real permission without truncating "old". Where it succeeds,
    // the mode bits do not bind this user and the refusal below could not be expected.
    if (std::ofstream(target, std::ios::app)) {
        fs::permissions(target, fs::perms::owner_all);
        GTEST_SKIP() << "this user may write any file (root, also under wine); tests/report checks "
                        "this as another user";
    }
    {
        const Folder folder(folder_);
        // On POSIX, renaming over a file needs write permission on the folder only, so this
        // refusal has to come from the target's own permissions.
        EXPECT_EQ(FailureOf([&] { ReplaceFileAtomically(folder, "report.pdf", {Bytes("new")}); }),
                  std::make_pair(EACCES, false));
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"report.pdf"});
    // Made writable again so that TearDown can also delete it on systems that keep read-only files
    // from being removed.
    fs::permissions(target, fs::perms::owner_all);
}

// A link named like the file is replaced itself: the file it points to stays
// as it was (on Windows a symbolic link is a reparse point).
TEST_F(AtomicFile, LinkOfTheNameIsReplacedNotFollowed) {
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directory(elsewhere);
    WriteFile(elsewhere / "victim.pdf", "keep");
    std::error_code ec;
    fs::create_symlink(elsewhere / "victim.pdf", folder_ / "report.pdf", ec);
    if (ec) GTEST_SKIP() << "no symbolic link can be made here: " << ec.message();
    {
        const Folder folder(folder_);
        ReplaceFileAtomically(folder, "report.pdf", {Bytes("new")});
    }
    // ReadFile follows links, so reading "new" would not show by itself that the link is gone.
    EXPECT_FALSE(fs::is_symlink(folder_ / "report.pdf"));
    EXPECT_EQ(ReadFile(folder_ / "report.pdf"), "new");
    EXPECT_EQ(ReadFile(elsewhere / "victim.pdf"), "keep");
    // FollowLink is what the window uses to write through a link instead.
    fs::create_symlink(elsewhere / "victim.pdf", folder_ / "link.pdf", ec);
    ASSERT_FALSE(ec) << ec.message();
    // Compares the files themselves and not the spelling of the paths, which may differ if the
    // temporary folder is reached through a link.
    EXPECT_TRUE(fs::equivalent(FollowLink(folder_ / "link.pdf"), elsewhere / "victim.pdf"));
}

TEST_F(AtomicFile, PlainPathIsNotChangedByFollowLink) {
    // A path with nothing at its end comes back as it is, without an error, so a new file can be
    // named this way.
    EXPECT_EQ(FollowLink(folder_ / "missing.pdf"), folder_ / "missing.pdf");
    WriteFile(folder_ / "plain.pdf", "x");
    EXPECT_EQ(FollowLink(folder_ / "plain.pdf"), folder_ / "plain.pdf");
}

TEST_F(AtomicFile, MissingFolderCannotBeOpened) {
    // Constructing the Folder is enough to fail; no write is needed.
    EXPECT_EQ(FailureOf([&] { Folder folder(folder_ / "missing"); }),
              std::make_pair(ENOENT, false));
    WriteFile(folder_ / "file", "x");
    EXPECT_EQ(FailureOf([&] { Folder folder(folder_ / "file"); }).first, ENOTDIR);
}

// Names left by a process that died (same process id) are passed over and
// kept as they are.
TEST_F(AtomicFile, TakenTemporaryNamesAreSkipped) {
    // ".report.pdf.0-<count>.tmp": the calls so far; the writer's are next.
    const std::string last = detail::TemporaryName("report.pdf", 0);
    // The count is hexadecimal and follows the last '-'. From "-a.tmp" the substring is "a.tmp",
    // and stoull stops at the dot and gives 10.
    const std::uint64_t count = std::stoull(last.substr(last.rfind('-') + 1), nullptr, 16);
    const auto process = static_cast<std::uint64_t>(::getpid());
    std::vector<std::string> taken;
    // With a count of 10 this takes b, c and d, so the writer has to pass over three names.
    // Another TemporaryName call before the write would shift the count and weaken the test.
    for (std::uint64_t next = count + 1; next <= count + 3; ++next) {
        std::string name = ".report.pdf." + Hex(process) + "-" + Hex(next) + ".tmp";
        WriteFile(folder_ / name, "left behind");
        taken.push_back(std::move(name));
    }
    {
        const Folder folder(folder_);
        ReplaceFileAtomically(folder, "report.pdf", {Bytes("new")});
    }
    EXPECT_EQ(ReadFile(folder_ / "report.pdf"), "new");
    // FileNames sorts, and '.' comes before 'r', so the report belongs after the hidden names.
    taken.push_back("report.pdf");
    EXPECT_EQ(FileNames(folder_), taken);
    // The bound leaves out the last entry, report.pdf, which holds "new".
    for (std::size_t i = 0; i + 1 < taken.size(); ++i) {
        EXPECT_EQ(ReadFile(folder_ / taken[i]), "left behind");
    }
}

TEST(TemporaryName, LongNameStaysShortAndWhole) {
    std::string name;
    for (int i = 0; i < 150; ++i) name += "я";  // 300 bytes
    const std::string temporary = detail::TemporaryName(name, 12345);
    EXPECT_LT(temporary.size(), 255u);
    // Each letter takes two bytes, so 100 bytes are 50 whole letters; the dot right after them
    // shows that the cut is exactly there.
    EXPECT_TRUE(temporary.starts_with("." + name.substr(0, 100) + "."));
    // The same name and process number must still give a new result, since the count moves on with
    // each call.
    EXPECT_NE(detail::TemporaryName(name, 12345), temporary);
}

TEST_F(AtomicFile, WritableFolderTakesNewFilesAndKeepsNoProbe) {
    const Folder folder(folder_);
    EXPECT_EQ(folder.NewFileError(), 0);
    // An empty listing shows that asking whether a new file can be made leaves none behind.
    EXPECT_TRUE(FileNames(folder_).empty());
}

}  // namespace
}  // namespace tarvex::platform
