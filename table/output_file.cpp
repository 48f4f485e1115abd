/*
 * Writes a table through the atomic writer and turns platform file errors into messages that name
 * the path. Write and Commit throw OutputError, while the stream side, overflow and xsputn,
 * records the message and reports a short write. Both ways feed the same writer_, and the content
 * takes effect only with Commit.
 */
#include "table/output_file.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/utf8_path.h"
#include "table/table_errors.h"

namespace tarvex::table {

OutputFile::OutputFile(const std::string& path) : path_(path) {
    try {
        if (path.empty()) throw platform::FileError(ENOENT, false);  // as opening "" would
        // The link is resolved before the path is split, so the folder opened is that of the file
        // the link names.
        std::filesystem::path target = platform::FollowLink(platform::PathFromUtf8(path));
        if (!target.has_filename()) throw platform::FileError(EISDIR, false);
        // The writer is built on *folder_, so the folder comes first; declared earlier, it is also
        // destroyed later.
        folder_ = std::make_unique<platform::Folder>(target.parent_path());
        writer_ = std::make_unique<platform::AtomicFileWriter>(
            *folder_, platform::Utf8FromPath(target.filename()));
    } catch (const platform::FileError& error) {
        throw OutputError(Failure(error));
    }
}

OutputFile::~OutputFile() = default;

std::string OutputFile::Failure(const platform::FileError& error) const {
    return "cannot write '" + path_ + "': " + error.what();
}

void OutputFile::Write(std::string_view bytes) {
    try {
        writer_->Write(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    } catch (const platform::FileError& error) {
        throw OutputError(Failure(error));
    }
}

void OutputFile::Commit() {
    try {
        writer_->Commit();
    } catch (const platform::FileError& error) {
        throw OutputError(Failure(error));
    }
}

OutputFile::int_type OutputFile::overflow(int_type c) {
    // An eof argument carries no character: nothing is written and success is returned.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize OutputFile::xsputn(const char* data, std::streamsize size) {
    // After a failure nothing more is written, which keeps the first message.
    if (!message_.empty()) return 0;
    try {
        writer_->Write(
            std::span(reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)));
    } catch (const platform::FileError& error) {
        // Kept rather than thrown, as a standard output stream would normally swallow the
        // exception and its reason; returning 0 makes it set badbit.
        message_ = Failure(error);
        return 0;
    }
    return size;
}

}  // namespace tarvex::table
