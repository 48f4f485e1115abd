/*
 * Puts a report's bytes on disk and turns file failures into messages for the user.
 * WriteReportFile splits a path into a folder and a name and hands them to WriteReportFileIn,
 * which starts at the open folder and replaces the file atomically. Both catch the platform's file
 * errors and rethrow them as ReportErrors.
 */
#include "report/report_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/utf8_path.h"
#include "report/report_error.h"

namespace tarvex {

namespace fs = std::filesystem;

namespace {

std::string CannotCreate(const fs::path& shownPath, int error) {
    return "Cannot create file \"" + platform::Utf8FromPath(shownPath) + "\". " +
           std::strerror(error);
}

// The path as the user should read it in a message: absolute, without "."
// and ".." parts.
fs::path ShownPath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    // Works on the text alone, so the file need not exist.
    return absolute.lexically_normal();
}

// A failure while writing gives the fixed text; any other names the path and the system's reason.
[[noreturn]] void ThrowReportError(const platform::FileError& error, const fs::path& shownPath) {
    if (error.whileWriting()) throw ReportError("Stream write error");
    throw ReportError(CannotCreate(shownPath, error.error()));
}

}  // namespace

void WriteReportFileIn(const platform::Folder& folder, std::string_view name,
                       const fs::path& shownPath,
                       std::initializer_list<std::span<const std::uint8_t>> parts) {
    try {
        platform::ReplaceFileAtomically(folder, name, parts);
    } catch (const platform::FileError& error) {
        ThrowReportError(error, shownPath);
    }
}

void WriteReportFile(const std::string& fileName,
                     std::initializer_list<std::span<const std::uint8_t>> parts) {
    const fs::path path = platform::PathFromUtf8(fileName);
    // Taken before links are followed, so a message names the path the caller gave, not the link's
    // target.
    const fs::path shownPath = ShownPath(path);
    if (fileName.empty())
        throw ReportError(CannotCreate(shownPath, ENOENT));  // as opening "" would
    fs::path target = platform::FollowLink(path);
    if (!target.has_filename()) target = target.parent_path();  // "folder/" names the folder itself
    try {
        const platform::Folder folder(target.parent_path());
        WriteReportFileIn(folder, platform::Utf8FromPath(target.filename()), shownPath, parts);
    } catch (const platform::FileError& error) {
        ThrowReportError(error, shownPath);
    }
}

}  // namespace tarvex
