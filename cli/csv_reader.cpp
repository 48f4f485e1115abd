#include "cli/csv_reader.h"

#include <ios>
#include <string>

namespace tarvex::cli {

namespace {

constexpr int kEnd = std::char_traits<char>::eof();

bool IsDelimiterCandidate(int c) {
    return c == ';' || c == '\t' || c == ',';
}

// The reason text of a failed read, without the library's own prefix.
std::string ReadFailureReason(const std::ios_base::failure& failure) {
    if (failure.code().value() != 0 && failure.code() != std::io_errc::stream) {
        return failure.code().message();
    }
    return failure.what();
}

}  // namespace

CsvReader::CsvReader(std::istream& in) : buffer_(in.rdbuf()) {}

int CsvReader::Next() {
    int c;
    if (pendingPos_ < pendingCount_) {
        c = pending_[pendingPos_++];
    } else {
        c = buffer_->sbumpc();
    }
    if (c == '\n') ++line_;
    return c;
}

bool CsvReader::inputDrained() const {
    return pendingPos_ >= pendingCount_ && buffer_->in_avail() <= 0;
}

void CsvReader::SkipByteOrderMark() {
    // Peek before taking each byte so that a file that merely begins with 0xEF
    // loses nothing.
    static constexpr unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
    for (int i = 0; i < 3; ++i) {
        if (buffer_->sgetc() != kMark[i]) {
            for (int k = 0; k < i; ++k) pending_[k] = kMark[k];
            pendingCount_ = i;
            return;
        }
        buffer_->sbumpc();
    }
    hadByteOrderMark_ = true;
}

void CsvReader::FailTooLong() const {
    throw CsvError("the row that begins on line " + std::to_string(recordLine_) +
                   " is longer than 1 MiB; is a quote left open?");
}

bool CsvReader::ReadOne(std::vector<std::string>& fields) {
    unterminated_ = false;
    recordLine_ = line_;
    int c = Next();
    if (c == kEnd) return false;

    std::size_t count = 0;
    std::size_t bytes = 0;
    auto startField = [&]() -> std::string& {
        if (count < fields.size()) {
            fields[count].clear();
        } else {
            fields.emplace_back();
        }
        return fields[count++];
    };
    auto append = [&](std::string& field, int ch) {
        if (++bytes > kMaxRecordBytes) FailTooLong();
        field.push_back(static_cast<char>(ch));
    };

    bool quoted = false;
    auto finish = [&]() {
        fields.resize(count);
        blankLine_ = count == 1 && fields[0].empty() && !quoted;
        return true;
    };

    std::string* field = &startField();
    for (;;) {
        // `c` is the first character of the field.
        if (c == '"') {
            quoted = true;
            for (;;) {
                c = Next();
                if (c == kEnd) {
                    unterminated_ = true;
                    return finish();
                }
                if (c == '"') {
                    c = Next();
                    if (c != '"') break;  // the closing quote; `c` follows it
                }
                append(*field, c);
            }
        }
        // Unquoted text, or what follows a closing quote, up to the delimiter
        // or the end of the line.
        const std::size_t tailStart = field->size();
        for (;; c = Next()) {
            if (c == kEnd || c == '\n') {
                if (field->size() > tailStart && field->back() == '\r') field->pop_back();
                return finish();
            }
            if (delimiter_ == 0 && IsDelimiterCandidate(c)) delimiter_ = static_cast<char>(c);
            if (c == delimiter_) {
                // Delimiters count too: a line of nothing but delimiters must not
                // grow the field list without bound.
                if (++bytes > kMaxRecordBytes) FailTooLong();
                break;
            }
            append(*field, c);
        }
        field = &startField();
        c = Next();
    }
}

bool CsvReader::ReadHeader(std::vector<std::string>& fields) {
    try {
        SkipByteOrderMark();
        for (;;) {
            if (!ReadOne(fields)) return false;
            if (!blankLine_) break;
        }
    } catch (const std::ios_base::failure& failure) {
        throw CsvReadError(ReadFailureReason(failure));
    }
    if (delimiter_ == 0) delimiter_ = ';';
    return true;
}

bool CsvReader::ReadRecord(std::vector<std::string>& fields) {
    try {
        for (;;) {
            if (!ReadOne(fields)) return false;
            if (!blankLine_) return true;
        }
    } catch (const std::ios_base::failure& failure) {
        throw CsvReadError(ReadFailureReason(failure));
    }
}

}  // namespace tarvex::cli
