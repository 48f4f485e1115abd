#pragma once

#include <istream>
#include <ostream>

#include "table/csv_rows.h"
#include "table/row_processor.h"
#include "table/table_input.h"
#include "table/text_encoding.h"

namespace tarvex::table {

// Processes the CSV table `in` into `out` as the command-line program does:
// through TableInput, into a CSV shaped like the input.
inline ProcessSummary ProcessCsvStream(std::istream& in, std::ostream& out,
                                       const ProcessOptions& options,
                                       Encoding encoding = Encoding::Auto) {
    TableLoadOptions load;
    load.decimalSeparator = options.decimalSeparator;
    load.encoding = encoding;
    TableInput input = TableInput::FromStream(in, "the input", load);
    CsvRowSink sink(out);
    return ProcessTable(input.source(), sink, options);
}

}  // namespace tarvex::table
