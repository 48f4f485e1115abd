#include "report/jpeg_pdf_writer.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "report/report_error.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStreamWriteError = "Stream write error";

// A cross-reference entry holds its offset in exactly ten digits, so no
// offset may reach 10^10; a JPEG below this size keeps every offset in range.
constexpr std::size_t kMaxJpegBytes = 9'000'000'000;

// std::to_chars writes plain ASCII digits whatever the locale says (the
// window program runs with a Russian one).
void AppendDecimal(std::string& out, std::uint64_t value, int minDigits = 1) {
    char digits[20];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto count = static_cast<int>(end - digits);
    if (count < minDigits) out.append(static_cast<std::size_t>(minDigits - count), '0');
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void WriteAll(OutputStream& stream, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::size_t taken = stream.WriteSome(data, size);
        if (taken == 0) {
            throw ReportError(kStreamWriteError);
        }
        data += taken;
        size -= taken;
    }
}

// Writes the parts one after another with as few calls as the system
// allows; a short write is continued with the rest. Throws ReportError
// ("Stream write error") on an error (disk full, file too large, I/O) or no
// progress.
void WriteGathered(int fd, std::array<std::span<const std::uint8_t>, 3> parts) {
    std::array<iovec, 3> vectors{};
    std::size_t count = 0;
    for (const auto part : parts) {
        if (!part.empty()) {
            vectors[count++] = iovec{const_cast<std::uint8_t*>(part.data()), part.size()};
        }
    }
    iovec* next = vectors.data();
    while (count > 0) {
        const ssize_t written = ::writev(fd, next, static_cast<int>(count));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw ReportError(kStreamWriteError);
        }
        auto left = static_cast<std::size_t>(written);
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
}

std::string CannotCreate(const fs::path& shownPath, int error) {
    return "Cannot create file \"" + shownPath.string() + "\". " + std::strerror(error);
}

// The path as the user should read it in a message: absolute, without "."
// and ".." parts.
fs::path ShownPath(const std::string& fileName) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(fileName), ec);
    if (ec) {
        absolute = fs::path(fileName);
    }
    return absolute.lexically_normal();
}

// The file that is really to be replaced: a symbolic link is followed, so the
// link stays and the file it names gets the new content, as writing through
// the link would do.
fs::path ResolveTarget(const std::string& fileName) {
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(fileName.c_str(), nullptr)) {
            fs::path resolved(real);
            std::free(real);
            return resolved;
        }
        // A dangling link is simply replaced by the new file.
    }
    return fs::path(fileName);
}

// Fails as opening the target for writing would: an existing file must be a
// writable regular file. The temporary file makes the open itself
// unnecessary, but without this check a read-only file would be replaced.
void CheckTarget(const fs::path& target, const fs::path& shownPath) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return;  // a new file; the folder is checked by creating the temporary file
        }
        throw ReportError(CannotCreate(shownPath, errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw ReportError(CannotCreate(shownPath, EISDIR));
    }
    if (!S_ISREG(st.st_mode)) {
        // Devices, pipes and sockets are not replaced by a report file.
        throw ReportError(CannotCreate(shownPath, EINVAL));
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        throw ReportError(CannotCreate(shownPath, errno));
    }
}

// The first `maxBytes` bytes of a UTF-8 name, not cutting a character.
std::string ShortenName(const std::string& name, std::size_t maxBytes) {
    if (name.size() <= maxBytes) {
        return name;
    }
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut);
}

std::string HexSuffix(std::uint64_t value) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 8; ++i) {
        text.push_back(kHex[value & 0xF]);
        value >>= 4;
    }
    return text;
}

// The new file's content goes to a hidden temporary file in the target's
// folder, so the rename that puts it in place never crosses file systems.
// Unless committed, the temporary file is removed on every path.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& target, const fs::path& shownPath) : target_(target) {
        const fs::path folder = target.parent_path();
        // Keep the name short enough for the file system whatever the target's length.
        const std::string base = "." + ShortenName(target.filename().string(), 100) + ".";
        static std::uint64_t counter = 0;
        const auto now = static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        for (int attempt = 0;; ++attempt) {
            const std::uint64_t seed =
                now * 6364136223846793005ULL + (static_cast<std::uint64_t>(::getpid()) << 20) +
                ++counter * 1442695040888963407ULL;
            path_ = folder / (base + HexSuffix(seed ^ (seed >> 29)) + ".tmp");
            // Mode 0666 lets the umask decide, as for any newly created file.
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                return;
            }
            if (errno != EEXIST || attempt >= 100) {
                throw ReportError(CannotCreate(shownPath, errno));
            }
        }
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    ~TemporaryFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!committed_) {
            ::unlink(path_.c_str());
        }
    }

    int fd() const { return fd_; }

    // Makes the content durable, then puts it in place of the target in one
    // step: a reader sees the old file or the complete new one.
    void commit(const fs::path& shownPath) {
        if (::fsync(fd_) != 0) {
            throw ReportError(kStreamWriteError);
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            throw ReportError(kStreamWriteError);
        }
        if (::rename(path_.c_str(), target_.c_str()) != 0) {
            throw ReportError(CannotCreate(shownPath, errno));
        }
        committed_ = true;
        SyncFolder();
    }

private:
    // Records the rename itself; a failure here loses nothing already written.
    void SyncFolder() const {
        fs::path folder = target_.parent_path();
        if (folder.empty()) {
            folder = ".";
        }
        const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }

    fs::path target_;
    fs::path path_;
    int fd_ = -1;
    bool committed_ = false;
};

void CheckArguments(std::span<const std::uint8_t> jpeg, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("WriteJpegPdf: width and height must be positive");
    }
    if (jpeg.size() > kMaxJpegBytes) {
        throw std::invalid_argument("WriteJpegPdf: JPEG too large for the cross-reference table");
    }
}

// The file's text before and after the JPEG: every offset follows from the
// JPEG's size, so both are built before anything is written.
struct PdfFrame {
    std::string head;  // from "%PDF-1.4" to the image stream's "stream\r\n"
    std::string tail;  // from the stream's end to "%%EOF"
};

PdfFrame FrameAround(std::size_t jpegSize, std::int32_t width, std::int32_t height) {
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    std::uint64_t offsets[5] = {};

    PdfFrame frame;
    std::string& head = frame.head;
    head.reserve(512);
    head += "%PDF-1.4\r\n";
    offsets[0] = head.size();
    head += "1 0 obj\r\n<< /Type /Catalog /Pages 2 0 R >>\r\nendobj\r\n";
    offsets[1] = head.size();
    head += "2 0 obj\r\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\r\nendobj\r\n";
    offsets[2] = head.size();
    head += "3 0 obj\r\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    AppendDecimal(head, w);
    head += ' ';
    AppendDecimal(head, h);
    head += "] /Resources << /XObject << /Im1 4 0 R >> >> /Contents 5 0 R >>\r\nendobj\r\n";
    offsets[3] = head.size();
    head += "4 0 obj\r\n<< /Type /XObject /Subtype /Image /Width ";
    AppendDecimal(head, w);
    head += " /Height ";
    AppendDecimal(head, h);
    head += " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ";
    AppendDecimal(head, jpegSize);
    head += " >>\r\nstream\r\n";

    // Offsets in the tail count the head and the JPEG before it.
    const std::uint64_t tailStart = head.size() + static_cast<std::uint64_t>(jpegSize);
    std::string& tail = frame.tail;
    tail.reserve(512);
    tail += "\r\nendstream\r\nendobj\r\n";

    std::string content = "q\r\n";
    AppendDecimal(content, w);
    content += " 0 0 ";
    AppendDecimal(content, h);
    content += " 0 0 cm\r\n/Im1 Do\r\nQ\r\n";
    offsets[4] = tailStart + tail.size();
    tail += "5 0 obj\r\n<< /Length ";
    AppendDecimal(tail, content.size());
    tail += " >>\r\nstream\r\n";
    tail += content;
    tail += "endstream\r\nendobj\r\n";

    const std::uint64_t xref = tailStart + tail.size();
    tail += "xref\r\n0 6\r\n0000000000 65535 f\r\n";
    for (const std::uint64_t offset : offsets) {
        AppendDecimal(tail, offset, 10);
        tail += " 00000 n\r\n";
    }
    tail += "trailer\r\n<< /Size 6 /Root 1 0 R >>\r\nstartxref\r\n";
    AppendDecimal(tail, xref);
    tail += "\r\n%%EOF";
    return frame;
}

}  // namespace

void WriteAnsiText(OutputStream& stream, std::string_view text) {
    WriteAll(stream, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void WriteJpegPdfTo(OutputStream& out, std::span<const std::uint8_t> jpeg, std::int32_t width,
                    std::int32_t height) {
    CheckArguments(jpeg, width, height);
    const PdfFrame frame = FrameAround(jpeg.size(), width, height);
    WriteAnsiText(out, frame.head);
    WriteAll(out, jpeg.data(), jpeg.size());
    WriteAnsiText(out, frame.tail);
}

void WriteJpegPdf(std::span<const std::uint8_t> jpeg, const std::string& fileName,
                  std::int32_t width, std::int32_t height) {
    CheckArguments(jpeg, width, height);
    const fs::path shownPath = ShownPath(fileName);
    if (fileName.empty()) {
        throw ReportError(CannotCreate(shownPath, ENOENT));  // as opening "" would
    }
    const fs::path target = ResolveTarget(fileName);
    CheckTarget(target, shownPath);

    const PdfFrame frame = FrameAround(jpeg.size(), width, height);
    TemporaryFile file(target, shownPath);
    // The whole file in one call where the system takes it so.
    WriteGathered(file.fd(), {std::span<const std::uint8_t>(
                                  reinterpret_cast<const std::uint8_t*>(frame.head.data()),
                                  frame.head.size()),
                              jpeg,
                              std::span<const std::uint8_t>(
                                  reinterpret_cast<const std::uint8_t*>(frame.tail.data()),
                                  frame.tail.size())});
    file.commit(shownPath);
}

}  // namespace tarvex
