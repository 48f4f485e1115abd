// WriteJpegPdf on a real file system: the file it leaves, what it does to an
// existing file, its failures, and a real page checked by PDF tools.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "report/jpeg_codec.h"
#include "report/jpeg_pdf_writer.h"
#include "report/report_error.h"
#include "tests/file_helpers.h"
#include "tests/report/written_pdf.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// An unprivileged user for permission checks when the tests run as root.
constexpr uid_t kNobody = 65534;

// Not a real JPEG, only a repeatable pattern (7, 38, 69, ...) that makes lost or shifted bytes
// visible. Multiplying by the odd 31 means no value repeats within 256 bytes.
std::vector<std::uint8_t> FakeJpeg(std::size_t size) {
    std::vector<std::uint8_t> jpeg(size);
    for (std::size_t i = 0; i < size; ++i) {
        jpeg[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    return jpeg;
}

using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::WriteFile;
using testing_support::WrittenPdf;

// Turns the outcome into text that one EXPECT_EQ can check. A call that succeeds yields "(no
// error)" and so fails the comparison. Only ReportError is caught here; in a child, other standard
// exceptions are caught by RunInChild.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ReportError& e) {
        return e.what();
    }
    return "(no error)";
}

// Runs `body` in a child process and returns the text it produced: for
// process-wide settings (file size limit, user, working folder) that must
// not leak into the other tests.
std::string RunInChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return "(pipe failed)";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        try {
            // A googletest failure recorded here would stay in the child's copy of memory, so
            // bodies return text and the parent does the checking.
            result = body();
        } catch (const std::exception& e) {
            result = std::string("(exception) ") + e.what();
        }
        const char* p = result.data();
        std::size_t left = result.size();
        // write() may accept only part of the data, so the loop continues from where it stopped.
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0) {
                break;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[512];
    // read() returns 0 only when every write end is closed, which is why the parent closes its own
    // copy first. Reading comes before waitpid() because a child with more output than the pipe
    // holds would block in write() and never exit.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code has a meaning only after a normal exit, so WIFEXITED is tested first. Whatever
    // the child wrote before it died is kept after the prefix.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "(child failed) " + output;
    }
    return output;
}

// Root passes every permission check, so a child that must be refused gives
// up root first.
bool DropRoot() {
    // An ordinary user is already subject to permission checks, so there is nothing to give up.
    if (::geteuid() != 0) {
        return true;
    }
    // The group goes first: once setuid() has given up root, the process may no longer change its
    // group. The change cannot be undone, so call this only inside RunInChild.
    return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Gives each test a fresh folder of its own, so tests can compare the complete list of file names
// and notice a stray temporary file.
class JpegPdfFile : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() overwrites the six X characters in place, so it needs a writable string, and
        // folder_ can be set only after the call.
        std::string pattern = testing::TempDir() + "tarvex_pdf_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        folder_ = pattern;
        // Searchable by the unprivileged user of the permission tests.
        fs::permissions(folder_, fs::perms(0755));
    }

    void TearDown() override {
        std::error_code ec;
        // Tests may leave folders without write rights, whose entries an ordinary user could not
        // delete. Each gets its owner rights back when visited, before the iterator descends into
        // it. The error_code overloads keep cleanup from throwing, also when SetUp failed and
        // folder_ is empty.
        for (const auto& entry : fs::recursive_directory_iterator(folder_, ec)) {
            if (entry.is_directory(ec)) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
        }
        fs::remove_all(folder_, ec);
    }

    fs::path folder_;
};

TEST_F(JpegPdfFile, NewFileHoldsExactlyThePdfAndNothingElseIsLeft) {
    const fs::path target = folder_ / "tarvex_20240131_142305.pdf";
    WriteJpegPdf(FakeJpeg(99), target.string(), 595, 842);
    EXPECT_EQ(ReadFile(target), WrittenPdf(FakeJpeg(99), 595, 842));
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{target.filename().string()});
}

TEST_F(JpegPdfFile, ReplacesALongerExistingFileCompletely) {
    const fs::path target = folder_ / "report.pdf";
    // Longer than the new PDF, so an overwrite without truncation would leave a tail of x
    // characters.
    WriteFile(target, std::string(5000, 'x'));
    WriteJpegPdf(FakeJpeg(10), target.string(), 595, 842);
    EXPECT_EQ(ReadFile(target), WrittenPdf(FakeJpeg(10), 595, 842));
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"report.pdf"});
}

TEST_F(JpegPdfFile, WritesThroughASymbolicLinkAndKeepsTheLink) {
    const fs::path real = folder_ / "real.pdf";
    const fs::path link = folder_ / "link.pdf";
    WriteFile(real, "old");
    // The link holds a bare file name, which is resolved against the link's own folder.
    fs::create_symlink(real.filename(), link);
    // Renaming a finished file over link.pdf itself would replace the link and leave "old" in
    // real.pdf; the checks below rule out both.
    WriteJpegPdf(FakeJpeg(9), link.string(), 595, 842);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), WrittenPdf(FakeJpeg(9), 595, 842));
    EXPECT_EQ(FileNames(folder_), (std::vector<std::string>{"link.pdf", "real.pdf"}));
}

TEST_F(JpegPdfFile, ModeOfTheNewFileFollowsTheUmask) {
    // The pairs are octal, and each mode is 0666 with the mask bits cleared: 0666 without 077 is
    // 0600. to_string prints decimal, so mask 022 gives "mask18.pdf"; the names only have to
    // differ.
    for (const auto& [mask, mode] :
         {std::pair{022, 0644}, std::pair{077, 0600}, std::pair{002, 0664}}) {
        const fs::path target = folder_ / ("mask" + std::to_string(mask) + ".pdf");
        // The umask belongs to the whole process, so the old value is put back before anything is
        // checked.
        const mode_t saved = ::umask(static_cast<mode_t>(mask));
        WriteJpegPdf(FakeJpeg(3), target.string(), 1, 1);
        ::umask(saved);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // st_mode also holds the file type; 07777 leaves just the permission and special bits.
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode)) << "umask " << mask;
    }
}

TEST_F(JpegPdfFile, MissingFolderNamesTheAbsolutePath) {
    const fs::path target = folder_ / "missing" / "report.pdf";
    EXPECT_EQ(MessageOf([&] { WriteJpegPdf(FakeJpeg(3), target.string(), 1, 1); }),
              "Cannot create file \"" + target.string() + "\". No such file or directory");
    EXPECT_TRUE(FileNames(folder_).empty());
}

TEST_F(JpegPdfFile, RelativePathIsShownAbsoluteAndNormalised) {
    fs::create_directory(folder_ / "sub");
    // chdir() would move the whole test process, hence the child.
    const std::string message = RunInChild([&] {
        if (::chdir(folder_.c_str()) != 0) {
            return std::string("(chdir failed)");
        }
        // "sub" exists, so the path as given can be walked up to "missing". The expected message
        // has both "./" and "sub/.." folded away.
        return MessageOf([] { WriteJpegPdf(FakeJpeg(3), "./sub/../missing/report.pdf", 1, 1); });
    });
    EXPECT_EQ(message, "Cannot create file \"" + (folder_ / "missing" / "report.pdf").string() +
                           "\". No such file or directory");
}

TEST_F(JpegPdfFile, FolderWithoutWriteRights) {
    const fs::path locked = folder_ / "locked";
    fs::create_directory(locked);
    // Reading and searching stay allowed, so creating the file is the only step that can be
    // refused.
    fs::permissions(locked, fs::perms(0555));
    const fs::path target = locked / "report.pdf";
    const std::string message = RunInChild([&] {
        if (!DropRoot()) {
            return std::string("(cannot drop root)");
        }
        return MessageOf([&] { WriteJpegPdf(FakeJpeg(3), target.string(), 1, 1); });
    });
    EXPECT_EQ(message, "Cannot create file \"" + target.string() + "\". Permission denied");
    EXPECT_TRUE(FileNames(locked).empty());
}

// The folder would let a temporary file be renamed over the target, but the
// target itself is read-only: refused as opening it for writing would be.
TEST_F(JpegPdfFile, ReadOnlyExistingFileIsRefusedAndKept) {
    const fs::path open = folder_ / "open";
    fs::create_directory(open);
    // After DropRoot the child may no longer own this folder. Opening it to everyone leaves the
    // target's own mode as the only reason for a refusal.
    fs::permissions(open, fs::perms(0777));
    const fs::path target = open / "report.pdf";
    WriteFile(target, "old bytes");
    // No write bit for anyone, so the refusal also holds when the tests run as an ordinary user
    // who owns the file.
    fs::permissions(target, fs::perms(0444));
    const std::string message = RunInChild([&] {
        if (!DropRoot()) {
            return std::string("(cannot drop root)");
        }
        return MessageOf([&] { WriteJpegPdf(FakeJpeg(3), target.string(), 1, 1); });
    });
    EXPECT_EQ(message, "Cannot create file \"" + target.string() + "\". Permission denied");
    EXPECT_EQ(ReadFile(target), "old bytes");
    EXPECT_EQ(FileNames(open), std::vector<std::string>{"report.pdf"});
}

TEST_F(JpegPdfFile, FolderAsTargetIsRefused) {
    const fs::path target = folder_ / "report.pdf";
    fs::create_directory(target);
    EXPECT_EQ(MessageOf([&] { WriteJpegPdf(FakeJpeg(3), target.string(), 1, 1); }),
              "Cannot create file \"" + target.string() + "\". Is a directory");
    // The folder must still be there: it was neither removed nor replaced by a file.
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"report.pdf"});
}

// A file size limit makes write() fail part way (EFBIG), as a full disk
// would. The old file must survive and no temporary file may stay.
TEST_F(JpegPdfFile, WriteFailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing target" : "new target");
        const fs::path target = folder_ / "report.pdf";
        // Clears what the first round left, since both rounds use the same name. Removing a file
        // that does not exist is not an error.
        fs::remove(target);
        if (existing) {
            WriteFile(target, "old bytes");
        }
        const std::string message = RunInChild([&] {
            // By default this signal kills the process at the limit; when it is ignored, write()
            // returns EFBIG instead.
            std::signal(SIGXFSZ, SIG_IGN);
            // The 99 image bytes alone would fit in 300, but the PDF around them takes the file
            // past it. The limit covers regular files and not pipes, so the child can still send
            // its message back. It ends with the child.
            const rlimit limit{300, 300};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return std::string("(setrlimit failed)");
            }
            return MessageOf([&] { WriteJpegPdf(FakeJpeg(99), target.string(), 595, 842); });
        });
        EXPECT_EQ(message, "Stream write error");
        if (existing) {
            EXPECT_EQ(ReadFile(target), "old bytes");
            EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"report.pdf"});
        } else {
            EXPECT_TRUE(FileNames(folder_).empty());
        }
    }
}

// ---- A real page, checked by independent PDF tools ------------------------

struct CommandResult {
    // Stays -1 when the command could not be started or did not exit normally, so it never looks
    // like success.
    int status = -1;
    std::string output;
};

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // red, green, blue
};

// A binary PPM (P6, 8 bits per sample) as pdftoppm writes it; empty when it is not one.
Raster ReadPpm(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();  // the one blank before the samples
    // Worked out before the header is checked. The cast makes even a negative size harmless
    // arithmetic, and the result is used only once both dimensions are known to be positive.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    const auto start = static_cast<std::size_t>(in.tellg());
    Raster image;
    // The stream state is tested first because tellg() gives -1 on a failed stream, which would
    // make `start` meaningless. With a good stream, start is at most ppm.size(), so the
    // subtraction cannot wrap.
    if (!in || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0 ||
        ppm.size() - start < size) {
        return image;
    }
    image.width = width;
    image.height = height;
    image.pixels.assign(ppm.begin() + static_cast<long>(start),
                        ppm.begin() + static_cast<long>(start + size));
    return image;
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // Error output is merged in, so a failing check can print the tool's complaint. The command
    // goes through the shell, so callers put paths in single quotes.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[512];
    std::size_t n = 0;
    // Reads to end of file before pclose(), which waits for the command; closing early could cut
    // it off in the middle of its output.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // pclose() returns a wait status, not the exit code itself.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// "command" is built into the shell, which popen() starts anyway, so the lookup needs no extra
// program.
bool HaveTool(const std::string& name) { return RunCommand("command -v " + name).status == 0; }

// A page like the report's: a blue banner on top, a black bar, white below.
std::vector<std::uint8_t> PageRaster(int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // Rows 0 to 77 are banner; the bar covers columns 36 to 399 of rows 300 to 339. The
            // sample points in RealPagePassesPdfTools depend on these bounds.
            if (y < 78) {
                p[0] = 20, p[1] = 60, p[2] = 200;
            } else if (y >= 300 && y < 340 && x >= 36 && x < 400) {
                p[0] = p[1] = p[2] = 0;
            }
        }
    }
    return rgb;
}

TEST_F(JpegPdfFile, RealPagePassesPdfTools) {
    for (const char* tool : {"qpdf", "pdfimages", "pdftoppm"}) {
        if (!HaveTool(tool)) {
            // Ends the test as skipped at the first missing tool, so a machine without them does
            // not report a failure.
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
        }
    }
    const std::vector<std::uint8_t> raster = PageRaster(595, 842);
    const std::vector<std::uint8_t> jpeg =
        EncodeJpeg(raster.data(), PixelLayout::Rgb, 595, 842, 595 * 3, 95);
    const fs::path pdf = folder_ / "page.pdf";
    WriteJpegPdf(jpeg, pdf.string(), 595, 842);

    const CommandResult check = RunCommand("qpdf --check '" + pdf.string() + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos)
        << check.output;

    // pdfimages prints two header lines, then one line per image.
    const CommandResult list = RunCommand("pdfimages -list '" + pdf.string() + "'");
    ASSERT_EQ(list.status, 0) << list.output;
    std::istringstream lines(list.output);
    std::vector<std::string> images;
    for (std::string line; std::getline(lines, line);) {
        // Keeps rows of type "image" and drops the column titles, which contain "page", and the
        // dashed rule, which contains neither word.
        if (!line.empty() && line.find("image") != std::string::npos &&
            line.find("page") == std::string::npos) {
            images.push_back(line);
        }
    }
    ASSERT_EQ(images.size(), 1u) << list.output;
    std::istringstream fields(images[0]);
    std::string page, num, type, width, height, color, comp, bpc, enc;
    // Reads the columns in the order pdfimages prints them. The later ones, such as resolution and
    // size, are left unread.
    fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
    EXPECT_EQ(width + "x" + height, "595x842");
    EXPECT_EQ(color, "rgb");
    // Shows that the page holds the JPEG data as such and not unpacked pixels.
    EXPECT_EQ(enc, "jpeg");

    // At 72 dpi one page point is one pixel, so the rendering is the raster.
    const fs::path rendered = folder_ / "rendered";
    // With -singlefile no page number is added to the name, so the output is exactly
    // "rendered.ppm".
    const CommandResult render =
        RunCommand("pdftoppm -r 72 -singlefile '" + pdf.string() + "' '" + rendered.string() + "'");
    ASSERT_EQ(render.status, 0) << render.output;
    const Raster image = ReadPpm(ReadFile(rendered.string() + ".ppm"));
    ASSERT_EQ(image.width, 595);
    ASSERT_EQ(image.height, 842);
    // The fixed row width of 595 is valid because the assertions above have checked it. The bytes
    // are promoted to int, so differences may be negative; 8 levels leave room for JPEG loss.
    const auto near = [&](int x, int y, int r, int g, int b) {
        const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * 595 + x) * 3];
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    };
    // The three points lie well inside their areas, away from edges where JPEG smears colours.
    // They also catch a page turned upside down, where row 40 would show source row 801, which is
    // white, and swapped red and blue in the banner.
    EXPECT_TRUE(near(300, 40, 20, 60, 200)) << "banner";
    EXPECT_TRUE(near(200, 320, 0, 0, 0)) << "bar";
    EXPECT_TRUE(near(500, 700, 255, 255, 255)) << "background";
}

}  // namespace
}  // namespace tarvex
