#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

    // Writes one record: the texts (strings or views) of each range in turn,
    // a field quoted only where it must be. Inline, and each field only
    // copied, with the writer's state in locals: a row's many short fields
    // would otherwise cost more in bookkeeping than in bytes. Whether a field
    // needs quotes is found for the whole line at once; a line that has such a
    // field is written again, field by field.
    template <typename... Ranges>
    void Record(const Ranges&... ranges) {
        std::size_t bytes = 0;
        std::size_t fields = 0;
        const auto count = [&](const auto& range) {
            for (const auto& text : range) {
                bytes += std::string_view(text).size() + 1;
                ++fields;
            }
        };
        (count(ranges), ...);
        Reserve(bytes + kScanSlack);
        char* const line = buffer_.data() + used_;
        char* out = line;
        const char delimiter = delimiter_;
        const auto copy = [&](const auto& range) {
            for (const auto& item : range) {
                const std::string_view text(item);
                out = CopyField(out, text.data(), text.size());
                *out++ = delimiter;
            }
        };
        (copy(ranges), ...);
        if (fields != 0 && LineIsPlain(line, bytes, fields)) [[likely]] {
            line[bytes - 1] = '\n';  // in place of the delimiter after the last field
            EndLine(bytes);
            return;
        }
        quoting_.clear();
        const auto collect = [&](const auto& range) {
            for (const auto& text : range) quoting_.emplace_back(text);
        };
        (collect(ranges), ...);
        WriteQuoted();
    }

    // Hands every written line to the stream and flushes it, so that a pipe
    // sees them now. False when the stream has failed.
    bool Flush();

private:
    // Room LineIsPlain needs past a line: its last block of sixteen bytes.
    static constexpr std::size_t kScanSlack = 16;

    // Copies a field's bytes to `out` and returns the end. Most fields are a
    // few bytes long: those are copied in place, without a call that costs
    // more than the copy.
    static char* CopyField(char* out, const char* data, std::size_t size) {
        if (size >= 8 && size <= 16) {
            CopyEnds<std::uint64_t>(out, data, size);
        } else if (size >= 4 && size < 8) {
            CopyEnds<std::uint32_t>(out, data, size);
        } else if (size > 0 && size < 4) {  // the first, middle and last byte
            out[0] = data[0];
            out[size / 2] = data[size / 2];
            out[size - 1] = data[size - 1];
        } else if (size > 16) {
            std::memcpy(out, data, size);
        }  // an empty view may have no data at all
        return out + size;
    }
    // The first and the last word of `size` bytes, overlapping when shorter
    // than two words.
    template <typename Word>
    static void CopyEnds(char* out, const char* data, std::size_t size) {
        Word head;
        Word tail;
        std::memcpy(&head, data, sizeof(Word));
        std::memcpy(&tail, data + size - sizeof(Word), sizeof(Word));
        std::memcpy(out, &head, sizeof(Word));
        std::memcpy(out + size - sizeof(Word), &tail, sizeof(Word));
    }

    void Reserve(std::size_t more) {
        if (buffer_.size() - used_ < more) [[unlikely]]
            Grow(more);
    }
    void Grow(std::size_t more);
    // Whether the `size` bytes of a line of `fields` fields, each followed by
    // the delimiter, need no quotes: they hold no quote, CR or LF, and no
    // delimiter but the one after each field.
    bool LineIsPlain(char* line, std::size_t size, std::size_t fields);
    // Writes the fields of `quoting_` as a line, each quoted where it must be.
    void WriteQuoted();
    // Ends the `size` bytes at the end of the buffer as a line: encodes it, and
    // hands the lines to the stream once enough have gathered.
    void EndLine(std::size_t size);
    void HandOver();

    std::ostream& out_;
    char delimiter_;
    // The written lines, encoded, `used_` bytes of a buffer that only grows,
    // so a steady run allocates nothing; a line is built after them.
    std::string buffer_;
    std::size_t used_ = 0;
    std::vector<std::string_view> quoting_;  // the fields of a line that needs quotes
    OutputEncoder encoder_;
};

}  // namespace tarvex::table
