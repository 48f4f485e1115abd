/*
 * Gathers stream output in a fixed buffer and passes it to a POSIX file descriptor. Small writes
 * are copied, a full buffer or a flush drains it, and a block at least as large as the buffer goes
 * out directly. Destruction drains what is left and leaves the descriptor open.
 */
#include "cli/fd_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvex::cli {

namespace {
constexpr std::size_t kBufferBytes = 64 * 1024;
}

FileDescriptorOutput::FileDescriptorOutput(int fd) : fd_(fd), buffer_(kBufferBytes) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FileDescriptorOutput::~FileDescriptorOutput() { Drain(); }

bool FileDescriptorOutput::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        // `write` may take only part of the data, so the loop goes on from the first byte not
        // taken.
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileDescriptorOutput::Drain() {
    const bool ok = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Emptied even after a failure, so a later drain does not send the same bytes again.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok;
}

FileDescriptorOutput::int_type FileDescriptorOutput::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FileDescriptorOutput::xsputn(const char* data, std::streamsize size) {
    const auto n = static_cast<std::size_t>(size);
    if (n <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, n);
        pbump(static_cast<int>(n));
        return size;
    }
    if (!Drain()) return 0;
    // Comes after the drain, or this block would overtake earlier bytes.
    if (n >= buffer_.size()) return WriteAll(data, n) ? size : 0;
    std::memcpy(pptr(), data, n);
    pbump(static_cast<int>(n));
    return size;
}

int FileDescriptorOutput::sync() { return Drain() ? 0 : -1; }

}  // namespace tarvex::cli
