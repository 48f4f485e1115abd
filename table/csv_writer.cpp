#include "table/csv_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarvex::table {

namespace {

// Past this many bytes of ended lines, they go to the stream: a write this
// large passes the stream's own buffer by.
constexpr std::size_t kHandOverBytes = 64 * 1024;

// Sixteen bytes compared at once (GCC and Clang vectors: SSE2 on x86-64).
using Block = signed char __attribute__((vector_size(16)));
constexpr std::size_t kBlockBytes = sizeof(Block);
// A lane counts at most this many blocks' matches before the lanes are summed,
// so that the eight lanes of each half add up to less than 256.
constexpr int kBlocksPerSum = 15;

// The sum of the sixteen lanes, each at most kBlocksPerSum.
std::size_t LaneSum(Block counts) {
    std::uint64_t halves[2];
    std::memcpy(halves, &counts, sizeof halves);
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    return static_cast<std::size_t>(((halves[0] * kOnes) >> 56) + ((halves[1] * kOnes) >> 56));
}

bool NeedsQuotes(std::string_view text, char delimiter) {
    return text.find_first_of(std::string_view("\"\r\n", 3)) != std::string_view::npos ||
           text.find(delimiter) != std::string_view::npos;
}

}  // namespace

CsvWriter::CsvWriter(std::ostream& out, char delimiter, Encoding encoding)
    : out_(out), delimiter_(delimiter), buffer_(kHandOverBytes + 4096, '\0'), encoder_(encoding) {}

void CsvWriter::ByteOrderMark() {
    const std::string_view mark = encoder_.ByteOrderMark();
    Reserve(mark.size());
    std::memcpy(buffer_.data() + used_, mark.data(), mark.size());
    used_ += mark.size();
}

void CsvWriter::Grow(std::size_t more) {
    buffer_.resize(std::max(buffer_.size() * 2, used_ + more));
}

bool CsvWriter::LineIsPlain(char* line, std::size_t size, std::size_t fields) {
    // Zeros after the line fill its last block: a zero is none of the four.
    std::memset(line + size, 0, kBlockBytes);
    const Block delimiter = Block{} + static_cast<signed char>(delimiter_);
    Block special{};  // nonzero lanes: a quote, CR or LF
    Block counts{};   // delimiters per lane
    std::size_t delimiters = 0;
    int blocks = 0;
    for (std::size_t i = 0; i < size; i += kBlockBytes) {
        Block block;
        std::memcpy(&block, line + i, kBlockBytes);
        special |= (block == '"') | (block == '\r') | (block == '\n');
        counts -= (block == delimiter);  // a match is -1
        if (++blocks == kBlocksPerSum) {
            delimiters += LaneSum(counts);
            counts = Block{};
            blocks = 0;
        }
    }
    delimiters += LaneSum(counts);
    std::uint64_t halves[2];
    std::memcpy(halves, &special, sizeof halves);
    return (halves[0] | halves[1]) == 0 && delimiters == fields;
}

void CsvWriter::WriteQuoted() {
    // Room for the worst case: two quotes, every character doubled, and the
    // delimiter, for each field; the line end of an empty record.
    std::size_t room = 1;
    for (const std::string_view text : quoting_) room += 2 * text.size() + 3;
    Reserve(room);
    char* const line = buffer_.data() + used_;
    char* out = line;
    for (const std::string_view text : quoting_) {
        if (NeedsQuotes(text, delimiter_)) {
            *out++ = '"';
            for (const char c : text) {
                if (c == '"') *out++ = '"';
                *out++ = c;
            }
            *out++ = '"';
        } else {
            out = std::copy(text.begin(), text.end(), out);
        }
        *out++ = delimiter_;
    }
    if (quoting_.empty()) {
        *out++ = '\n';
    } else {
        out[-1] = '\n';  // in place of the delimiter after the last field
    }
    EndLine(static_cast<std::size_t>(out - line));
}

void CsvWriter::EndLine(std::size_t size) {
    const std::string_view line(buffer_.data() + used_, size);
    const std::string_view encoded = encoder_.Encode(line);
    if (encoded.data() != line.data()) {  // not UTF-8: the line is replaced by its encoding
        Reserve(encoded.size());
        std::memcpy(buffer_.data() + used_, encoded.data(), encoded.size());
        used_ += encoded.size();
    } else {
        used_ += size;
    }
    if (used_ >= kHandOverBytes) HandOver();
}

void CsvWriter::HandOver() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

bool CsvWriter::Flush() {
    HandOver();
    out_.flush();
    return static_cast<bool>(out_);
}

}  // namespace tarvex::table
