#pragma once

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex::cli {

// A problem that stops the whole run: the input cannot be read further.
class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The input stream failed; the text is the reason ("Is a directory").
class CsvReadError : public CsvError {
public:
    using CsvError::CsvError;
};

// Reads RFC 4180 records from a stream, one at a time, so memory is bounded by
// the longest record, not by the file.
//
// - The delimiter is decided by the header: the first ';', tab or ',' that
//   stands outside quotes. Later records use only that one.
// - A field that begins with '"' is quoted: it may hold delimiters and line
//   breaks, and "" stands for one quote. Text after the closing quote is kept
//   as it is (lenient, as spreadsheets are); a quote inside an unquoted field
//   is an ordinary character.
// - A CR before the line break that ends a record is dropped; CRs inside
//   quotes are data.
// - Empty lines are skipped. A UTF-8 byte order mark before the header is
//   dropped and remembered.
class CsvReader {
public:
    // A record longer than this is refused: it almost always means a quote that
    // was never closed, which would otherwise swallow the rest of the input.
    static constexpr std::size_t kMaxRecordBytes = 1 << 20;

    explicit CsvReader(std::istream& in);

    // Reads the header and decides the delimiter. False when the input holds
    // no record at all.
    bool ReadHeader(std::vector<std::string>& fields);

    // Reads the next data record into `fields` (reusing their storage).
    // False at the end of the input. Throws CsvError when the stream fails or
    // a record exceeds kMaxRecordBytes.
    bool ReadRecord(std::vector<std::string>& fields);

    // ';' when the header had none of the three delimiters (one column).
    char delimiter() const { return delimiter_ == 0 ? ';' : delimiter_; }
    bool hadByteOrderMark() const { return hadByteOrderMark_; }
    // Input line (from 1) on which the last record began.
    std::size_t recordLine() const { return recordLine_; }
    // The last record ended at the end of the input inside a quoted field.
    bool recordUnterminated() const { return unterminated_; }
    // No further byte is buffered in the stream: reading on may block, so a
    // streaming caller should flush what it has written.
    bool inputDrained() const;

private:
    int Next();
    bool ReadOne(std::vector<std::string>& fields);
    void SkipByteOrderMark();
    [[noreturn]] void FailTooLong() const;

    std::streambuf* buffer_;
    char delimiter_ = 0;  // 0 until the header decides it
    bool hadByteOrderMark_ = false;
    bool unterminated_ = false;
    bool blankLine_ = false;  // the last record was an empty line
    std::size_t line_ = 1;
    std::size_t recordLine_ = 0;
    // Bytes read while looking for a byte order mark that turned out not to be one.
    unsigned char pending_[3] = {};
    int pendingCount_ = 0;
    int pendingPos_ = 0;
};

}  // namespace tarvex::cli
