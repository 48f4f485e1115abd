#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "table/text_encoding.h"

namespace tarvex::table {

// Writes RFC 4180 records, one line each, ended by "\n". A field is quoted
// only when it must be: when it holds the delimiter, a quote, CR or LF. Fields
// are UTF-8; each line is encoded into `encoding` as it ends. The lines gather
// in one buffer and reach the stream in large writes: once 64 KiB have
// gathered, and at Flush.
class CsvWriter {
public:
    CsvWriter(std::ostream& out, char delimiter, Encoding encoding = Encoding::Utf8);

    // The byte order mark of the output's encoding, before the first line.
    void ByteOrderMark();
    // Inline: a row's many short fields would otherwise spend as much on the
    // calls as on their bytes.
    void Field(std::string_view text) {
        // Room for the worst case: two quotes, every character doubled, and
        // the delimiter.
        Reserve(2 * text.size() + 3);
        char* const out = buffer_.data() + used_;
        // One look-up a byte, without a branch on each: most fields need no quotes.
        unsigned char special = 0;
        for (const char c : text) special |= needsQuotes_[static_cast<unsigned char>(c)];
        if (special != 0) [[unlikely]] {
            Quoted(text, out);
        } else {
            std::copy(text.begin(), text.end(), out);  // an empty view may have no data at all
            used_ += text.size();
        }
        buffer_[used_++] = delimiter_;  // the last one of a line becomes its LF
    }
    // Ends the record.
    void EndRecord();
    // Hands every ended line to the stream and flushes it, so that a pipe
    // sees them now. False when the stream has failed.
    bool Flush();

    char delimiter() const { return delimiter_; }

private:
    void Reserve(std::size_t more) {
        if (buffer_.size() - used_ < more) [[unlikely]]
            Grow(more);
    }
    void Grow(std::size_t more);
    // Writes `text` quoted at `out`, its doubled quotes included, and moves
    // the end past it.
    void Quoted(std::string_view text, char* out);
    void HandOver();

    std::ostream& out_;
    char delimiter_;
    unsigned char needsQuotes_[256] = {};
    // The ended lines, encoded, then the line being built: `used_` bytes of a
    // buffer that only grows, so a steady run allocates nothing.
    std::string buffer_;
    std::size_t used_ = 0;
    std::size_t lineStart_ = 0;
    OutputEncoder encoder_;
};

}  // namespace tarvex::table
