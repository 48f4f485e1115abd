#include "cli/csv_writer.h"

namespace tarvex::cli {

CsvWriter::CsvWriter(std::ostream& out, char delimiter) : out_(out), delimiter_(delimiter) {}

void CsvWriter::Field(std::string_view text) {
    if (!firstField_) line_.push_back(delimiter_);
    firstField_ = false;

    bool needsQuotes = false;
    for (char c : text) {
        if (c == delimiter_ || c == '"' || c == '\r' || c == '\n') {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) {
        line_.append(text);
        return;
    }
    line_.push_back('"');
    for (char c : text) {
        if (c == '"') line_.push_back('"');
        line_.push_back(c);
    }
    line_.push_back('"');
}

void CsvWriter::EndRecord() {
    line_.push_back('\n');
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    line_.clear();
    firstField_ = true;
}

}  // namespace tarvex::cli
