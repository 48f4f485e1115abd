// The atomic writer on POSIX systems: every step relative to the open folder
// (openat, fstatat, renameat), fsync of the file and then of the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/temporary_name.h"

namespace tarvex::platform {

namespace {

int FolderFd(const Folder& folder) { return static_cast<int>(folder.handle()); }

// Fails as opening the file for writing would: an existing entry must be a
// writable regular file; a link is replaced as a name.
void CheckExisting(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;  // a new file; the folder is checked by the temporary file
        throw FileError(errno, false);
    }
    if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, false);
    if (S_ISLNK(st.st_mode)) return;
    // Devices, pipes and sockets are not replaced by a file.
    if (!S_ISREG(st.st_mode)) throw FileError(EINVAL, false);
    // The temporary file makes opening the file itself unnecessary, but
    // without this check a read-only file would be replaced.
    if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) throw FileError(errno, false);
}

// Writes the parts with as few calls as the system allows; a short write is
// continued with the rest.
void WriteGathered(int fd, std::initializer_list<std::span<const std::uint8_t>> parts) {
    std::array<iovec, 8> vectors{};
    std::size_t count = 0;
    for (const auto part : parts) {
        if (part.empty()) continue;
        if (count == vectors.size()) throw FileError(EINVAL, true);
        vectors[count++] = iovec{const_cast<std::uint8_t*>(part.data()), part.size()};
    }
    iovec* next = vectors.data();
    while (count > 0) {
        const ssize_t written = ::writev(fd, next, static_cast<int>(count));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw FileError(written < 0 ? errno : EIO, true);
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

// A new file beside the target, removed again unless renamed into place.
class TemporaryFile {
public:
    TemporaryFile(int folder, std::string_view target) : folder_(folder) {
        for (int attempt = 0;; ++attempt) {
            name_ = detail::TemporaryName(target, static_cast<std::uint64_t>(::getpid()));
            // O_EXCL and O_NOFOLLOW: never an existing file, never through a
            // link. Mode 0666 lets the umask decide, as for any new file.
            fd_ = ::openat(folder_, name_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0) return;
            if (errno != EEXIST || attempt >= 100) throw FileError(errno, false);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlinkat(folder_, name_.c_str(), 0);
    }

    int fd() const { return fd_; }

    // Durable first, then in place of `target` in one step; then the rename
    // itself is recorded (a failure there loses nothing already written).
    void Commit(const std::string& target) {
        if (::fsync(fd_) != 0) throw FileError(errno, true);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw FileError(errno, true);
        if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) {
            throw FileError(errno, false);
        }
        committed_ = true;
        ::fsync(folder_);
    }

private:
    int folder_;
    std::string name_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

Folder::Folder(const std::filesystem::path& path) : handle_(-1), path_(path) {
    const std::filesystem::path opened = path.empty() ? std::filesystem::path(".") : path;
    int fd = ::open(opened.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
    // A folder that may be written in but not listed.
    if (fd < 0 && errno == EACCES) fd = ::open(opened.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    if (fd < 0) throw FileError(errno, false);
    handle_ = fd;
}

Folder::~Folder() { ::close(FolderFd(*this)); }

int Folder::NewFileError() const {
    return ::faccessat(FolderFd(*this), ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

std::filesystem::path FollowLink(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::filesystem::path resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return path;
}

void ReplaceFileAtomically(const Folder& folder, std::string_view name,
                           std::initializer_list<std::span<const std::uint8_t>> parts) {
    const std::string target(name);
    CheckExisting(FolderFd(folder), target);
    TemporaryFile file(FolderFd(folder), target);
    WriteGathered(file.fd(), parts);
    file.Commit(target);
}

struct AtomicFileWriter::State {
    State(const Folder& folder, std::string_view name) : target(name) {
        CheckExisting(FolderFd(folder), target);
        file.emplace(FolderFd(folder), target);
    }
    std::string target;
    std::optional<TemporaryFile> file;
};

AtomicFileWriter::AtomicFileWriter(const Folder& folder, std::string_view name)
    : state_(std::make_unique<State>(folder, name)) {}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
    WriteGathered(state_->file->fd(), {bytes});
}

void AtomicFileWriter::Commit() { state_->file->Commit(state_->target); }

}  // namespace tarvex::platform
