#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "table/table_rules.h"
#include "table/text_encoding.h"

namespace tarvex::table {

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
// the longest record, not by the file. The bytes are decoded at the edge
// (InputDecoder): the records are UTF-8 whatever the input's encoding.
//
// - The delimiter is decided by the header: the first ';', tab or ',' that
//   stands outside quotes; but a header without quotes that holds a ';' or a
//   tab after a comma is delimited by that (the comma is a unit's: "Длина,
//   мм;Ширина, мм"). Later records use only that one. Before it is decided no
//   other byte (NUL included) is taken for a delimiter.
// - A field that begins with '"' is quoted: it may hold delimiters and line
//   breaks, and "" stands for one quote. Text after the closing quote is kept
//   as it is (lenient, as spreadsheets are); a quote inside an unquoted field
//   is an ordinary character.
// - LF, CRLF and a lone CR each end a record; inside quotes they are data.
// - A record whose fields are all empty or blank (spaces, tabs) is skipped, as
//   spreadsheets write ";;;;" for an empty formatted row. A byte order mark
//   (U+FEFF) at the start of the header line, also after empty lines, is
//   dropped before the line is split, and remembered.
class CsvReader {
public:
    // See table_rules.h.
    static constexpr std::size_t kMaxRecordBytes = table::kMaxRecordBytes;
    static constexpr std::size_t kMaxColumns = table::kMaxColumns;

    explicit CsvReader(std::istream& in, Encoding encoding = Encoding::Auto);

    // Decides the encoding, reads the header and decides the delimiter. False
    // when the input holds no record at all. Throws CsvError beyond
    // kMaxColumns columns.
    bool ReadHeader(std::vector<std::string>& fields);

    // Reads the next data record into `fields` (reusing their storage): exactly
    // `width` fields, a short record padded with empty ones; fields past
    // `width` are only counted (fieldCount) and looked at (extraText).
    // False at the end of the input. Throws CsvError when the stream fails or
    // a record exceeds kMaxRecordBytes.
    bool ReadRecord(std::vector<std::string>& fields, std::size_t width);

    // ';' when the header had none of the three delimiters (one column).
    char delimiter() const { return delimiterChosen_ ? delimiter_ : ';'; }
    Encoding encoding() const { return decoder_.encoding(); }
    // The input began with a byte order mark, or the header line did.
    bool hadByteOrderMark() const { return decoder_.hadByteOrderMark() || lateMark_; }
    bool guessedWindows1251() const { return decoder_.guessedWindows1251(); }
    // Input line (from 1) on which the last record began.
    std::size_t recordLine() const { return recordLine_; }
    // The last record ended at the end of the input inside a quoted field.
    bool recordUnterminated() const { return unterminated_; }
    // How many fields the last record had, those past the width included.
    std::size_t fieldCount() const { return count_; }
    // A field past the width held something other than spaces and tabs.
    bool extraText() const { return extraText_; }
    // A field of the last record (within the width) holds input bytes that did
    // not decode; EscapeInvalidBytes shows them.
    bool recordUndecodable() const { return undecodable_; }
    // No further byte is buffered here or in the stream: reading on may block,
    // so a streaming caller should flush what it has written.
    bool inputDrained() const { return pos_ >= end_ && decoder_.drained(); }

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    bool Available() { return pos_ < end_ || Fill(); }
    bool Fill();
    // Whether the unread input begins with `text`; reads on as far as needed.
    bool StartsWith(std::string_view text);
    void SkipPendingLineFeed();
    // Finds whether the first `stored` fields hold undecodable bytes, looking
    // only when a buffer the record came through had some.
    void NoteUndecodable(const std::vector<std::string>& fields, std::size_t stored);
    // One record, in steps: BeginRecord, then per field StartField,
    // ReadQuoted for a field that begins with a quote and ReadUnquoted, then
    // FinishRecord.
    bool ReadOne(std::vector<std::string>& fields, std::size_t width, bool pad);
    // Resets what is told of the record; false at the end of the input.
    inline bool BeginRecord();
    // A quoted field's text after its opening quote, through its closing
    // quote (true) or to the end of the input (false).
    bool ReadQuoted(std::string* field);
    // Unquoted text up to the delimiter (true) or the end of the line or of
    // the input (false). Some text must be at hand.
    [[gnu::always_inline]] inline bool ReadUnquoted(std::string* field);
    // Tells whether the record holds undecodable bytes and gives `fields` its
    // width: padded to `width` with `pad`, else as many as were read.
    void FinishRecord(std::vector<std::string>& fields, std::size_t width, bool pad);
    inline std::string* StartField(std::vector<std::string>& fields, std::size_t width);
    // The rare case kept out of line, so that StartField stays small enough to inline.
    [[gnu::noinline]] std::string* StartNewField(std::vector<std::string>& fields,
                                                 std::size_t width);
    inline void Put(std::string* field, const char* data, std::size_t size);
    // Puts the buffered bytes before the first that `isStop` accepts into
    // `field` and steps past that byte; returns it, or nothing when the
    // buffered text ran out first.
    template <typename IsStop>
    std::optional<char> TakeThrough(std::string* field, IsStop isStop);
    void CountDelimiter();
    void ChooseDelimiter(char c);
    // Re-splits a plain header at the ";" or tab it holds when a unit's comma
    // came before them.
    void SplitUnitCommas(std::vector<std::string>& fields);
    void ResetDelimiter();
    bool Blank(const std::vector<std::string>& fields) const;
    [[noreturn]] void FailTooLong() const;

    InputDecoder decoder_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    // Bytes that end unquoted text: the delimiter candidates until the header
    // decides, then the delimiter; CR and LF always. A quote is special only
    // where a field begins.
    bool stops_[256] = {};
    char delimiter_ = ';';
    bool delimiterChosen_ = false;
    bool lateMark_ = false;
    bool quotedField_ = false;  // the record read last had a quoted field
    // The last record ended with a CR: a LF after it is the same line end.
    bool skipLineFeed_ = false;
    bool unterminated_ = false;
    bool extraText_ = false;
    bool undecodable_ = false;
    bool bufferUndecodable_ = false;       // the buffer's bytes hold some that did not decode
    bool recordMayBeUndecodable_ = false;  // the record came through such a buffer
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
    std::size_t line_ = 1;
    std::size_t recordLine_ = 0;
};

}  // namespace tarvex::table
