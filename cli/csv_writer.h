#pragma once

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/text_encoding.h"

namespace tarvex::cli {

// Writes RFC 4180 records, one line each, ended by "\n". A field is quoted
// only when it must be: when it holds the delimiter, a quote, CR or LF. Fields
// are UTF-8; each line is encoded into `encoding` as it is handed over.
class CsvWriter {
public:
    CsvWriter(std::ostream& out, char delimiter, Encoding encoding = Encoding::Utf8);

    // The byte order mark of the output's encoding, before the first line.
    void ByteOrderMark();
    // Inline: a row's many short fields would otherwise spend as much on the
    // calls as on their bytes.
    void Field(std::string_view text) {
        // Room for the worst case: a delimiter, two quotes, every character
        // doubled, and the line end.
        Reserve(2 * text.size() + 4);
        char* out = line_.data() + used_;
        if (!firstField_) *out++ = delimiter_;
        firstField_ = false;
        // Copied as it is checked; a field that needs quotes is written again.
        char* const start = out;
        for (const char c : text) {
            if (needsQuotes_[static_cast<unsigned char>(c)]) [[unlikely]] {
                Quoted(text, start);
                return;
            }
            *out++ = c;
        }
        used_ = static_cast<std::size_t>(out - line_.data());
    }
    // A field known to hold no delimiter, quote, CR or LF: copied unchecked.
    void PlainField(std::string_view text) {
        Reserve(text.size() + 2);
        char* out = line_.data() + used_;
        if (!firstField_) *out++ = delimiter_;
        firstField_ = false;
        std::memcpy(out, text.data(), text.size());
        used_ = static_cast<std::size_t>(out + text.size() - line_.data());
    }
    // Ends the record and hands the line to the stream in one write.
    void EndRecord();
    // Ends the record and appends the encoded line to `lines` instead, for a
    // caller that writes many lines at once.
    void EndRecordAppendingTo(std::string& lines);

    char delimiter() const { return delimiter_; }

private:
    void Reserve(std::size_t more) {
        if (line_.size() - used_ < more) [[unlikely]] Grow(more);
    }
    void Grow(std::size_t more);
    // Writes `text` quoted at `out`, its doubled quotes included.
    void Quoted(std::string_view text, char* out);
    std::string_view Line() const { return std::string_view(line_.data(), used_); }

    std::ostream& out_;
    char delimiter_;
    bool firstField_ = true;
    bool needsQuotes_[256] = {};
    // The line being built: `used_` bytes of a buffer that only grows, so a
    // steady run allocates nothing.
    std::string line_;
    std::size_t used_ = 0;
    OutputEncoder encoder_;
};

}  // namespace tarvex::cli
