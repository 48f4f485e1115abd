#pragma once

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
    void Field(std::string_view text);
    // Ends the record and hands the line to the stream in one write.
    void EndRecord();
    // Ends the record and puts the encoded line into `line` instead (its
    // storage is reused), for a caller that writes lines later.
    void EndRecordInto(std::string& line);

    char delimiter() const { return delimiter_; }

private:
    std::ostream& out_;
    char delimiter_;
    bool firstField_ = true;
    bool needsQuotes_[256] = {};
    std::string line_;  // reused, so a steady run allocates nothing
    OutputEncoder encoder_;
};

}  // namespace tarvex::cli
