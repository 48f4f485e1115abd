#include "table/csv_reader.h"

#include <cstring>
#include <ios>
#include <string>
#include <string_view>

namespace tarvex::table {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The reason text of a failed read, without the library's own prefix.
std::string ReadFailureReason(const std::ios_base::failure& failure) {
    if (failure.code().value() != 0 && failure.code() != std::io_errc::stream) {
        return failure.code().message();
    }
    return failure.what();
}

}  // namespace

CsvReader::CsvReader(std::istream& in, Encoding encoding)
    : decoder_(in.rdbuf(), encoding), buffer_(new char[kBufferBytes + 1]) {
    ResetDelimiter();
}

void CsvReader::ResetDelimiter() {
    delimiterChosen_ = false;
    for (bool& stop : stops_) stop = false;
    for (const char c : {';', '\t', ',', '\r', '\n'}) stops_[static_cast<unsigned char>(c)] = true;
}

void CsvReader::ChooseDelimiter(char c) {
    delimiter_ = c;
    delimiterChosen_ = true;
    for (const char other : {';', '\t', ','})
        stops_[static_cast<unsigned char>(other)] = other == c;
}

bool CsvReader::Fill() {
    pos_ = 0;
    const std::size_t undecodable = decoder_.undecodableBytes();
    end_ = decoder_.Read(buffer_.get(), kBufferBytes);
    bufferUndecodable_ = decoder_.undecodableBytes() != undecodable;
    recordMayBeUndecodable_ = recordMayBeUndecodable_ || bufferUndecodable_;
    // A line feed past the data stops every scan below, so they need no
    // bounds check of their own.
    buffer_[end_] = '\n';
    return end_ > 0;
}

bool CsvReader::StartsWith(std::string_view text) {
    while (end_ - pos_ < text.size()) {
        // Keep what is at hand and read on behind it.
        const std::size_t kept = end_ - pos_;
        std::memmove(buffer_.get(), buffer_.get() + pos_, kept);
        pos_ = 0;
        const std::size_t undecodable = decoder_.undecodableBytes();
        const std::size_t n = decoder_.Read(buffer_.get() + kept, kBufferBytes - kept);
        bufferUndecodable_ = bufferUndecodable_ || decoder_.undecodableBytes() != undecodable;
        end_ = kept + n;
        buffer_[end_] = '\n';
        if (n == 0) break;
    }
    return std::string_view(buffer_.get() + pos_, end_ - pos_).starts_with(text);
}

void CsvReader::FailTooLong() const {
    throw CsvError("the row that begins on line " + std::to_string(recordLine_) +
                   " is longer than 1 MiB; is a quote left open?");
}

std::string* CsvReader::StartField(std::vector<std::string>& fields, std::size_t width) {
    if (count_ < fields.size() && count_ < width) [[likely]] {
        std::string* field = &fields[count_++];
        field->clear();
        return field;
    }
    return StartNewField(fields, width);
}

std::string* CsvReader::StartNewField(std::vector<std::string>& fields, std::size_t width) {
    std::string* field = nullptr;
    if (count_ < width) field = &fields.emplace_back();
    ++count_;
    return field;
}

void CsvReader::Put(std::string* field, const char* data, std::size_t size) {
    bytes_ += size;
    if (bytes_ > kMaxRecordBytes) FailTooLong();
    if (field != nullptr) {
        field->append(data, size);
    } else if (!extraText_ && !IsBlankText(std::string_view(data, size))) {
        extraText_ = true;
    }
}

void CsvReader::CountDelimiter() {
    // Delimiters count too: a line of nothing but delimiters must not run on
    // without bound.
    if (++bytes_ > kMaxRecordBytes) FailTooLong();
}

template <typename IsStop>
std::optional<char> CsvReader::TakeThrough(std::string* field, IsStop isStop) {
    const char* begin = buffer_.get() + pos_;
    const char* end = buffer_.get() + end_;
    const char* stop = begin;
    while (!isStop(*stop)) ++stop;  // the line feed past the data stops every scan
    Put(field, begin, static_cast<std::size_t>(stop - begin));
    pos_ = static_cast<std::size_t>(stop - buffer_.get());
    if (stop == end) return std::nullopt;
    ++pos_;
    return *stop;
}

bool CsvReader::BeginRecord() {
    unterminated_ = false;
    extraText_ = false;
    count_ = 0;
    bytes_ = 0;
    SkipPendingLineFeed();
    if (!Available()) return false;
    recordLine_ = line_;
    recordMayBeUndecodable_ = bufferUndecodable_;
    return true;
}

bool CsvReader::ReadQuoted(std::string* field) {
    for (;;) {
        if (!Available()) return false;
        const std::optional<char> stop =
            TakeThrough(field, [](char b) { return b == '"' || b == '\r' || b == '\n'; });
        if (!stop) continue;
        const char c = *stop;
        if (c == '"') {
            if (!Available() || buffer_[pos_] != '"') return true;  // the closing quote
            ++pos_;
            Put(field, "\"", 1);
            continue;
        }
        // A line break inside quotes is data; a CRLF counts as one line.
        Put(field, &c, 1);
        ++line_;
        if (c == '\r' && Available() && buffer_[pos_] == '\n') {
            ++pos_;
            Put(field, "\n", 1);
        }
    }
}

bool CsvReader::ReadUnquoted(std::string* field) {
    for (;;) {
        // Locals, not members, in the scan: the copy into the field could
        // otherwise make every member be read again.
        const char* const buffer = buffer_.get();
        const char* const begin = buffer + pos_;
        const bool* const stops = stops_;
        const char* stop = begin;
        while (!stops[static_cast<unsigned char>(*stop)])
            ++stop;  // the line feed past the data stops it
        const auto size = static_cast<std::size_t>(stop - begin);
        const char c = *stop;
        pos_ = static_cast<std::size_t>(stop - buffer);
        Put(field, begin, size);
        if (pos_ == end_) {  // the buffered text ran out
            if (!Fill()) return false;
            continue;
        }
        ++pos_;
        if (c == '\n') {
            ++line_;
            return false;
        }
        if (c == '\r') {
            ++line_;
            // Look at the next byte only when it is at hand: a pipe's row
            // must not wait for the line after it.
            if (pos_ < end_) {
                if (buffer_[pos_] == '\n') ++pos_;
            } else {
                skipLineFeed_ = true;
            }
            return false;
        }
        if (!delimiterChosen_) [[unlikely]]
            ChooseDelimiter(c);
        CountDelimiter();
        return true;
    }
}

void CsvReader::FinishRecord(std::vector<std::string>& fields, std::size_t width, bool pad) {
    const std::size_t stored = count_ < width ? count_ : width;
    NoteUndecodable(fields, stored);
    if (pad) {
        for (std::size_t i = stored; i < fields.size() && i < width; ++i) fields[i].clear();
        if (fields.size() != width) fields.resize(width);
    } else {
        fields.resize(stored);
    }
}

bool CsvReader::ReadOne(std::vector<std::string>& fields, std::size_t width, bool pad) {
    if (!BeginRecord()) return false;
    quotedField_ = false;
    for (;;) {
        std::string* const field = StartField(fields, width);
        if (!Available()) break;
        if (buffer_[pos_] == '"') {
            quotedField_ = true;
            ++pos_;
            if (!ReadQuoted(field)) {
                unterminated_ = true;
                break;
            }
            if (!Available()) break;
        }
        // Unquoted text, or what follows a closing quote.
        if (!ReadUnquoted(field)) break;
    }
    FinishRecord(fields, width, pad);
    return true;
}

void CsvReader::NoteUndecodable(const std::vector<std::string>& fields, std::size_t stored) {
    undecodable_ = false;
    if (!recordMayBeUndecodable_) return;  // the usual case: nothing read near it failed to decode
    for (std::size_t i = 0; i < stored && !undecodable_; ++i)
        undecodable_ = !IsValidUtf8(fields[i]);
}

void CsvReader::SkipPendingLineFeed() {
    if (skipLineFeed_ && Available()) {
        skipLineFeed_ = false;
        if (buffer_[pos_] == '\n') ++pos_;
    }
}

bool CsvReader::Blank(const std::vector<std::string>& fields) const {
    if (unterminated_ || extraText_) return false;
    for (const std::string& field : fields) {
        if (!IsBlankText(field)) return false;
    }
    return true;
}

bool CsvReader::ReadHeader(std::vector<std::string>& fields) {
    try {
        decoder_.Start();
        for (;;) {
            // A mark where the header line begins goes before the line is
            // split, so that a quote after it still opens a quoted field.
            SkipPendingLineFeed();
            if (StartsWith(kByteOrderMark)) {
                pos_ += kByteOrderMark.size();
                lateMark_ = true;
            }
            if (!ReadOne(fields, kMaxColumns, /*pad=*/false)) return false;
            if (count_ > kMaxColumns) {
                throw CsvError(TooManyColumnsMessage(count_));
            }
            if (!Blank(fields)) break;
            // An empty line before the header decides nothing.
            ResetDelimiter();
        }
    } catch (const std::ios_base::failure& failure) {
        throw CsvReadError(ReadFailureReason(failure));
    }
    if (!delimiterChosen_) ChooseDelimiter(';');
    SplitUnitCommas(fields);
    return true;
}

void CsvReader::SplitUnitCommas(std::vector<std::string>& fields) {
    // A Russian header puts units after a comma ("Длина, мм;Ширина, мм"): when
    // the comma came first but the plain header also holds ';' or a tab, that
    // is its delimiter.
    if (delimiter_ != ',' || quotedField_) return;
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i > 0 ? "," : "") + fields[i];
    const std::size_t at = line.find_first_of(";\t");
    if (at == std::string::npos) return;
    const char delimiter = line[at];
    fields.clear();
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(delimiter, start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    count_ = fields.size();
    ChooseDelimiter(delimiter);
}

bool CsvReader::ReadRecord(std::vector<std::string>& fields, std::size_t width) {
    try {
        for (;;) {
            if (!ReadOne(fields, width, /*pad=*/true)) return false;
            if (!Blank(fields)) return true;
        }
    } catch (const std::ios_base::failure& failure) {
        throw CsvReadError(ReadFailureReason(failure));
    }
}

}  // namespace tarvex::table
