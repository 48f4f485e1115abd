#include "cli/csv_writer.h"

namespace tarvex::cli {

CsvWriter::CsvWriter(std::ostream& out, char delimiter, Encoding encoding)
    : out_(out), delimiter_(delimiter), encoder_(encoding) {
    for (const char c : {delimiter, '"', '\r', '\n'}) needsQuotes_[static_cast<unsigned char>(c)] = true;
}

void CsvWriter::ByteOrderMark() {
    const std::string_view mark = encoder_.ByteOrderMark();
    out_.write(mark.data(), static_cast<std::streamsize>(mark.size()));
}

void CsvWriter::Field(std::string_view text) {
    if (!firstField_) line_.push_back(delimiter_);
    firstField_ = false;

    bool needsQuotes = false;
    for (const char c : text) {
        if (needsQuotes_[static_cast<unsigned char>(c)]) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) {
        line_.append(text);
        return;
    }
    line_.push_back('"');
    for (const char c : text) {
        if (c == '"') line_.push_back('"');
        line_.push_back(c);
    }
    line_.push_back('"');
}

void CsvWriter::EndRecord() {
    line_.push_back('\n');
    const std::string_view encoded = encoder_.Encode(line_);
    out_.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    line_.clear();
    firstField_ = true;
}

void CsvWriter::EndRecordInto(std::string& line) {
    line_.push_back('\n');
    if (encoder_.encoding() == Encoding::Utf8) {
        line.swap(line_);  // both buffers stay, one each side
    } else {
        const std::string_view encoded = encoder_.Encode(line_);
        line.assign(encoded.data(), encoded.size());
    }
    line_.clear();
    firstField_ = true;
}

}  // namespace tarvex::cli
