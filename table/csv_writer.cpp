#include "table/csv_writer.h"

#include <algorithm>
#include <cstring>

namespace tarvex::table {

namespace {
// Past this many bytes of ended lines, they go to the stream: a write this
// large passes the stream's own buffer by.
constexpr std::size_t kHandOverBytes = 64 * 1024;
}  // namespace

CsvWriter::CsvWriter(std::ostream& out, char delimiter, Encoding encoding)
    : out_(out), delimiter_(delimiter), buffer_(kHandOverBytes + 4096, '\0'), encoder_(encoding) {
    for (const char c : {delimiter, '"', '\r', '\n'})
        needsQuotes_[static_cast<unsigned char>(c)] = 1;
}

void CsvWriter::ByteOrderMark() {
    const std::string_view mark = encoder_.ByteOrderMark();
    Reserve(mark.size());
    std::memcpy(buffer_.data() + used_, mark.data(), mark.size());
    used_ += mark.size();
    lineStart_ = used_;
}

void CsvWriter::Grow(std::size_t more) {
    buffer_.resize(std::max(buffer_.size() * 2, used_ + more));
}

void CsvWriter::Quoted(std::string_view text, char* out) {
    *out++ = '"';
    for (const char d : text) {
        if (d == '"') *out++ = '"';
        *out++ = d;
    }
    *out++ = '"';
    used_ = static_cast<std::size_t>(out - buffer_.data());
}

void CsvWriter::EndRecord() {
    if (used_ > lineStart_) {
        buffer_[used_ - 1] = '\n';  // in place of the delimiter after the last field
    } else {
        Reserve(1);
        buffer_[used_++] = '\n';
    }
    const std::string_view line(buffer_.data() + lineStart_, used_ - lineStart_);
    const std::string_view encoded = encoder_.Encode(line);
    if (encoded.data() != line.data()) {  // not UTF-8: the line is replaced by its encoding
        used_ = lineStart_;
        Reserve(encoded.size());
        std::memcpy(buffer_.data() + used_, encoded.data(), encoded.size());
        used_ += encoded.size();
    }
    lineStart_ = used_;
    if (used_ >= kHandOverBytes) HandOver();
}

void CsvWriter::HandOver() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(lineStart_));
    std::memmove(buffer_.data(), buffer_.data() + lineStart_, used_ - lineStart_);
    used_ -= lineStart_;
    lineStart_ = 0;
}

bool CsvWriter::Flush() {
    HandOver();
    out_.flush();
    return static_cast<bool>(out_);
}

}  // namespace tarvex::table
