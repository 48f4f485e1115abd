#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvex::platform {

// A file could not be made or written. `error` is an errno value (on Windows
// the system's error mapped to the nearest one) for std::strerror;
// `whileWriting` tells a failure of writing the content (disk full, I/O)
// from one of making or placing the file.
class FileError : public std::runtime_error {
public:
    FileError(int error, bool whileWriting);
    int error() const { return error_; }
    bool whileWriting() const { return whileWriting_; }

private:
    int error_;
    bool whileWriting_;
};

// The file `path` names: a symbolic link (on Windows any reparse point) is
// followed; a path that is no link, or a dangling one, comes back as it is.
std::filesystem::path FollowLink(const std::filesystem::path& path);

// A folder opened once. Every file below is made relative to it, so neither a
// link inside it nor a swap of the folder itself can send a file elsewhere
// (on Windows the open folder cannot be renamed or removed).
class Folder {
public:
    // Throws FileError (not while writing) when `path` cannot be opened as a folder.
    explicit Folder(const std::filesystem::path& path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // 0 when new files can be made in the folder, else the errno value that
    // making one would fail with.
    int NewFileError() const;

    std::intptr_t handle() const { return handle_; }
    // Where the folder was found when it was opened (on Windows its full path).
    const std::filesystem::path& path() const { return path_; }

private:
    std::intptr_t handle_;
    std::filesystem::path path_;
};

// Puts the file `name` (a plain name in UTF-8, no folder part) into `folder`
// holding `parts` back to back: they go to a new temporary file beside it,
// which is made durable and then renamed over `name` in one step, so a reader
// sees the old file or the whole new one and a failure leaves the old one
// untouched, with no temporary file left. An existing `name` must be a
// writable regular file, or a link, which is replaced itself and never
// followed. Throws FileError.
void ReplaceFileAtomically(const Folder& folder, std::string_view name,
                           std::initializer_list<std::span<const std::uint8_t>> parts);

// The same, for content made piece by piece: the pieces go to a new temporary
// file beside `name` as they come, and Commit puts it in place of `name` in
// one step. Destroyed without Commit (a failure on the way), it leaves the old
// file untouched and no temporary file behind. Throws FileError.
class AtomicFileWriter {
public:
    AtomicFileWriter(const Folder& folder, std::string_view name);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    void Commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarvex::platform
