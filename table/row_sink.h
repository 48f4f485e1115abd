#pragma once

#include <optional>
#include <string>
#include <vector>

#include "table/output_columns.h"
#include "table/table_row.h"
#include "table/text_encoding.h"

namespace tarvex::table {

class RowSource;

// A writer of a processed table: the header with the appended columns, then
// every row with its results. Throws OutputError (or the platform's
// FileError) when the output cannot be written.
class RowSink {
public:
    virtual ~RowSink() = default;

    // Called once the source has read its header, before anything is written:
    // a sink shaped like its input takes that shape here.
    virtual void Open(const RowSource& source) { static_cast<void>(source); }
    // The CSV delimiter of the output, when it has one (after Open).
    virtual std::optional<char> delimiter() const { return std::nullopt; }
    // The encoding of the output, when it is text (after Open).
    virtual std::optional<Encoding> encoding() const { return std::nullopt; }

    // The input's header; the sink appends the names of `outputs.appended()`.
    virtual void Header(const std::vector<std::string>& header, const OutputColumns& outputs) = 0;
    // One row: its fields as read (with the output columns the header holds
    // filled in), its outcome, and its margin texts when `outputs.margins()`;
    // the sink appends the texts of the appended output columns.
    virtual void Row(const InputRow& row, const RowOutcome& outcome,
                     const RowMarginTexts& margins) = 0;
    // Hands on what is written so far (a pipe sees it now); false when the
    // output has failed.
    virtual bool Flush() { return true; }
    // Whether the output has failed so far.
    virtual bool failed() const { return false; }
    // Ends the table: nothing of it may be visible before this succeeds for
    // a sink that writes a file.
    virtual void Finish() = 0;
};

}  // namespace tarvex::table
