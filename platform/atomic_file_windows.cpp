// The atomic writer on Windows: a temporary file in the same folder,
// FlushFileBuffers, then MoveFileExW with MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH. Paths go to the wide API, in the \\?\ form of the
// folder's full path, so Cyrillic names, long paths and names such as "CON"
// are plain file names.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/temporary_name.h"
#include "platform/windows_text.h"

namespace tarvex::platform {

namespace {

using detail::ErrnoFromWindowsError;
using detail::WideFromUtf8;

FileError LastError(bool whileWriting) {
    return FileError(ErrnoFromWindowsError(::GetLastError()), whileWriting);
}

// The full \\?\ path of an open file or folder.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

std::wstring Child(const Folder& folder, std::string_view name) {
    std::wstring path = folder.path().native();
    if (!path.empty() && path.back() != L'\\') path.push_back(L'\\');
    return path + WideFromUtf8(name);
}

// Fails as opening the file for writing would: an existing entry must be a
// writable file; a reparse point (a link) is replaced as a name.
void CheckExisting(const std::wstring& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return;  // a new file
        throw FileError(ErrnoFromWindowsError(error), false);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw FileError(EISDIR, false);
    if (attributes & FILE_ATTRIBUTE_DEVICE) throw FileError(EINVAL, false);
    if (attributes & FILE_ATTRIBUTE_READONLY) throw FileError(EACCES, false);
}

// A new file beside the target, removed again unless moved into place.
class TemporaryFile {
public:
    TemporaryFile(const Folder& folder, std::string_view target) {
        for (int attempt = 0;; ++attempt) {
            path_ = Child(folder, detail::TemporaryName(target, ::GetCurrentProcessId()));
            // CREATE_NEW: never an existing file, never through a link.
            handle_ = ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ != INVALID_HANDLE_VALUE) return;
            const DWORD error = ::GetLastError();
            if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100) {
                throw FileError(ErrnoFromWindowsError(error), false);
            }
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    ~TemporaryFile() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        if (!committed_) ::DeleteFileW(path_.c_str());
    }

    void Write(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const auto chunk = static_cast<DWORD>(
                std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max() / 2));
            DWORD written = 0;
            if (!::WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) {
                throw LastError(true);
            }
            if (written == 0) throw FileError(EIO, true);
            bytes = bytes.subspan(written);
        }
    }

    // Durable first, then in place of `target` in one step, the move itself
    // written through to the disk.
    void Commit(const std::wstring& target) {
        if (!::FlushFileBuffers(handle_)) throw LastError(true);
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(handle)) throw LastError(true);
        if (!::MoveFileExW(path_.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            throw LastError(false);
        }
        committed_ = true;
    }

private:
    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool committed_ = false;
};

}  // namespace

Folder::Folder(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
    const std::filesystem::path opened = path.empty() ? std::filesystem::path(L".") : path;
    // Without FILE_SHARE_DELETE nobody can rename or remove the folder while
    // it is open, so its full path keeps naming this folder.
    const HANDLE handle =
        ::CreateFileW(opened.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw LastError(false);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        throw FileError(ENOTDIR, false);
    }
    path_ = FinalPath(handle);
    if (path_.empty()) {
        const FileError error = LastError(false);
        ::CloseHandle(handle);
        throw error;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

Folder::~Folder() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

int Folder::NewFileError() const {
    // Access rights on Windows are lists, best asked by trying: a file that
    // removes itself when closed.
    // A name another process holds is skipped, as for the temporary file.
    for (int attempt = 0;; ++attempt) {
        const std::wstring probe =
            Child(*this, detail::TemporaryName("probe", ::GetCurrentProcessId()));
        const HANDLE handle =
            ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
            return 0;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100) {
            return ErrnoFromWindowsError(error);
        }
    }
}

std::filesystem::path FollowLink(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return path;
    }
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return path;  // dangling: replaced as a name
    const std::wstring resolved = FinalPath(handle);
    ::CloseHandle(handle);
    return resolved.empty() ? path : std::filesystem::path(resolved);
}

void ReplaceFileAtomically(const Folder& folder, std::string_view name,
                           std::initializer_list<std::span<const std::uint8_t>> parts) {
    const std::wstring target = Child(folder, name);
    CheckExisting(target);
    TemporaryFile file(folder, name);
    for (const auto part : parts) file.Write(part);
    file.Commit(target);
}

struct AtomicFileWriter::State {
    State(const Folder& folder, std::string_view name) : target(Child(folder, name)) {
        CheckExisting(target);
        file.emplace(folder, name);
    }
    std::wstring target;
    std::optional<TemporaryFile> file;
};

AtomicFileWriter::AtomicFileWriter(const Folder& folder, std::string_view name)
    : state_(std::make_unique<State>(folder, name)) {}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) { state_->file->Write(bytes); }

void AtomicFileWriter::Commit() { state_->file->Commit(state_->target); }

}  // namespace tarvex::platform
