#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/column_names.h"
#include "table/table_row.h"
#include "table/text_encoding.h"

namespace tarvex::table {

// A reader of a table: a header, then data rows. Errors that stop the reading
// are thrown (CsvError, WorkbookError); a problem of one row is flagged in
// its InputRow and becomes that row's error.
class RowSource {
public:
    virtual ~RowSource() = default;

    // Reads the header: the column names, valid UTF-8. False when the table
    // holds no row at all.
    virtual bool ReadHeader(std::vector<std::string>& header) = 0;
    // The next data row, `width` fields wide; false at the end. Rows whose
    // fields are all empty or blank are skipped.
    virtual bool ReadRow(InputRow& row, std::size_t width) = 0;

    // The message for a table without a header, in `language`.
    virtual std::string EmptyMessage(Language language) const = 0;
    // What the row error of a row with too many fields counts ("fields").
    virtual std::string_view FieldNoun() const { return "fields"; }
    // The message of a row whose bytes did not decode.
    virtual std::string UndecodableMessage() const { return {}; }

    // The delimiter of the input, when it has one: the decimal separator
    // cannot be that character, and a CSV written "like the input" takes it
    // (';' when there is none, as for a workbook).
    virtual std::optional<char> delimiter() const { return std::nullopt; }
    // The encoding of the input, when it is bytes: the decimal separator must
    // be one of its characters, and a CSV written "like the input" takes it
    // (UTF-8 when there is none).
    virtual std::optional<Encoding> encoding() const { return std::nullopt; }
    // Whether a CSV written "like the input" begins with a byte order mark
    // (always for a workbook).
    virtual bool OutputByteOrderMark() const { return true; }

    // The sheet read, for a workbook (known after ReadHeader); empty otherwise.
    virtual std::string sheetName() const { return {}; }

    // Reading on may wait for more input: a streaming caller should hand on
    // what it has written first.
    virtual bool inputDrained() const { return false; }
};

}  // namespace tarvex::table
