#pragma once

#include <streambuf>
#include <vector>

namespace tarvex::cli {

// Standard output with a 64 KiB buffer: the table leaves in few large writes
// (the library's own buffer for it holds 8 KiB). A flush writes at once, so
// a pipe still sees each result when it is flushed.
class FileDescriptorOutput final : public std::streambuf {
public:
    explicit FileDescriptorOutput(int fd);
    ~FileDescriptorOutput() override;
    FileDescriptorOutput(const FileDescriptorOutput&) = delete;
    FileDescriptorOutput& operator=(const FileDescriptorOutput&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    bool WriteAll(const char* data, std::size_t size);
    bool Drain();

    int fd_;
    std::vector<char> buffer_;
};

}  // namespace tarvex::cli
