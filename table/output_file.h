#pragma once

#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace tarvex::table {

// A table written to a file named by a UTF-8 path, through the atomic writer:
// a link is followed (the file it names gets the new content), and nothing of
// the new content is visible before Commit, so a failure on the way leaves
// the old file as it was. It is also a stream buffer, for writers that take
// a stream. Failures become OutputError with the message "cannot write
// 'PATH': REASON"; the stream side keeps its failure for message().
class OutputFile final : public std::streambuf {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile() override;

    void Write(std::string_view bytes);
    void Commit();

    // The message of the first failure of the stream side, empty when none.
    const std::string& message() const { return message_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;

private:
    std::string Failure(const platform::FileError& error) const;

    std::string path_;
    std::unique_ptr<platform::Folder> folder_;
    std::unique_ptr<platform::AtomicFileWriter> writer_;
    std::string message_;
};

}  // namespace tarvex::table
