#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace tarvex::cli {

// Writes RFC 4180 records, one line each, ended by "\n". A field is quoted
// only when it must be: when it holds the delimiter, a quote, CR or LF.
class CsvWriter {
public:
    CsvWriter(std::ostream& out, char delimiter);

    void Field(std::string_view text);
    // Ends the record and hands the line to the stream in one write.
    void EndRecord();

    char delimiter() const { return delimiter_; }

private:
    std::ostream& out_;
    char delimiter_;
    bool firstField_ = true;
    std::string line_;  // reused, so a steady run allocates nothing
};

}  // namespace tarvex::cli
