#pragma once

#include <stdexcept>

namespace tarvex::table {

// The errors a run over a table ends with, apart from those of the step that
// found them (HeaderError of the column map, CsvError of the CSV reader,
// WorkbookError of the workbook reader).

// A message to show the user, worded as the command-line program words it
// (without its "NAME: " prefix).
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The progress callback asked to stop; the document or the file is left as it
// was.
class TableCancelled : public std::runtime_error {
public:
    TableCancelled() : std::runtime_error("cancelled") {}
};

// The output stream refused the results (disk full, closed pipe).
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The decimal separator cannot serve for this input: it is the header's
// delimiter, or the input's encoding cannot write it.
class SeparatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tarvex::table
