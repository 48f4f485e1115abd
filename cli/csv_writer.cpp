/*
 * Builds each CSV record in one reused buffer and sends it out whole. The header's inline field
 * methods append to the line and turn to this code only when the buffer is short or a field needs
 * quotes. Ending the record adds the newline, encodes the line and empties the buffer for the next
 * one.
 */
#include "cli/csv_writer.h"

#include <algorithm>
#include <cstring>

namespace tarvex::cli {

CsvWriter::CsvWriter(std::ostream& out, char delimiter, Encoding encoding)
    : out_(out), delimiter_(delimiter), line_(256, '\0'), encoder_(encoding) {
    for (const char c : {delimiter, '"', '\r', '\n'}) needsQuotes_[static_cast<unsigned char>(c)] = true;
}

void CsvWriter::ByteOrderMark() {
    const std::string_view mark = encoder_.ByteOrderMark();
    out_.write(mark.data(), static_cast<std::streamsize>(mark.size()));
}

void CsvWriter::Grow(std::size_t more) {
    line_.resize(std::max(line_.size() * 2, used_ + more));
}

// Has no bounds check of its own: `Field` has reserved room for every character doubled. It
// overwrites the unquoted copy from its start.
void CsvWriter::Quoted(std::string_view text, char* out) {
    *out++ = '"';
    for (const char d : text) {
        if (d == '"') *out++ = '"';
        *out++ = d;
    }
    *out++ = '"';
    used_ = static_cast<std::size_t>(out - line_.data());
}

void CsvWriter::EndRecord() {
    Reserve(1);
    line_[used_++] = '\n';
    const std::string_view encoded = encoder_.Encode(Line());
    out_.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    used_ = 0;
    firstField_ = true;
}

void CsvWriter::EndRecordAppendingTo(std::string& lines) {
    Reserve(1);
    line_[used_++] = '\n';
    const std::string_view encoded = encoder_.Encode(Line());
    lines.append(encoded.data(), encoded.size());
    used_ = 0;
    firstField_ = true;
}

}  // namespace tarvex::cli
