#include "cli/row_processor.h"

#include <optional>
#include <string_view>

#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "engine/calculate.h"

namespace tarvex::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string InvalidValueMessage(std::string_view text, Column column, std::string_view accepted) {
    std::string message = "'";
    message += text;
    message += "' is not a valid ";
    message += ColumnName(column);
    message += " value (";
    message += accepted;
    message += ")";
    return message;
}

// The first of the non-dimension fields that is not acceptable, in the order
// of the columns, as an error message; empty when all are fine.
std::string CheckOptionFields(const std::vector<std::string>& fields, const ColumnMap& columns) {
    const std::string_view stack = columns.Text(fields, Column::Stack);
    if (!ParseStack(stack)) {
        return InvalidValueMessage(stack, Column::Stack, "a whole number from 0 to 100");
    }
    const std::string_view board = columns.Text(fields, Column::Board);
    if (!ParseBoard(board)) {
        return InvalidValueMessage(board, Column::Board, "0, 1, Трехслойный or Пятислойный");
    }
    for (Column flag : {Column::Cutouts, Column::ProductLoad, Column::Humid}) {
        const std::string_view text = columns.Text(fields, flag);
        if (!ParseFlag(text)) return InvalidValueMessage(text, flag, "0 or 1");
    }
    return {};
}

void WriteRow(CsvWriter& writer, const RowOutcome& outcome) {
    for (const std::string& field : *outcome.fields) writer.Field(field);
    const CalcResult& r = outcome.result;
    writer.Field(r.compressionForceText);
    writer.Field(r.stackMassText);
    writer.Field(r.edgeCrushText);
    writer.Field(r.burstText);
    writer.Field(r.tearText);
    writer.Field(r.gradeText);
    writer.Field(outcome.error);
    writer.EndRecord();
}

}  // namespace

void EvaluateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                 char32_t decimalSeparator, RowOutcome& outcome) {
    outcome.inputRead = false;
    outcome.input = BoxInput{};
    outcome.result = CalcResult{};
    outcome.error.clear();

    // The dimension texts go first, in the order the window reads its edits;
    // the other columns are checked after them.
    const std::string optionError = CheckOptionFields(fields, columns);
    try {
        BoxInput input = ReadBoxInput(
            columns.Text(fields, Column::Length), columns.Text(fields, Column::Width),
            columns.Text(fields, Column::Height), columns.Text(fields, Column::Mass),
            ParseStack(columns.Text(fields, Column::Stack)).value_or(kDefaultStack),
            ParseBoard(columns.Text(fields, Column::Board)).value_or(0),
            ParseFlag(columns.Text(fields, Column::Cutouts)).value_or(false),
            ParseFlag(columns.Text(fields, Column::ProductLoad)).value_or(false),
            ParseFlag(columns.Text(fields, Column::Humid)).value_or(false), decimalSeparator);
        if (!optionError.empty()) {
            outcome.error = optionError;
            return;
        }
        outcome.input = input;
        outcome.inputRead = true;
        Calculate(outcome.input, decimalSeparator, outcome.result);
    } catch (const CalcError& error) {
        outcome.error = error.what();
    }
}

ProcessSummary ProcessCsv(std::istream& in, std::ostream& out, const ProcessOptions& options) {
    CsvReader reader(in);
    std::vector<std::string> header;
    if (!reader.ReadHeader(header)) {
        throw HeaderError("the input is empty; a header line with the column names is expected");
    }
    const ColumnMap columns = ColumnMap::FromHeader(header);

    CsvWriter writer(out, reader.delimiter());
    // Keep the mark when the input had it: spreadsheets need it to read UTF-8.
    if (reader.hadByteOrderMark()) out.write(kByteOrderMark.data(), kByteOrderMark.size());
    for (const std::string& name : header) writer.Field(name);
    for (const char* name : kResultColumns) writer.Field(name);
    writer.EndRecord();

    ProcessSummary summary;
    std::vector<std::string> fields;
    RowOutcome outcome;
    outcome.header = &header;
    for (;;) {
        // Hand over what is written before a read that may wait for input, so
        // a pipe sees each result as soon as its row has arrived.
        if (reader.inputDrained()) out.flush();
        if (!out) throw OutputError("cannot write the output");
        if (!reader.ReadRecord(fields)) break;

        ++summary.rows;
        outcome.rowNumber = summary.rows;
        outcome.lineNumber = reader.recordLine();

        // Extra fields that are all empty are the trailing delimiters some
        // programs write; anything else in them would shift the result columns.
        bool extraText = false;
        for (std::size_t i = header.size(); i < fields.size(); ++i) {
            if (!fields[i].empty()) extraText = true;
        }
        const std::size_t fieldCount = fields.size();
        fields.resize(header.size());
        outcome.fields = &fields;

        if (extraText) {
            outcome.inputRead = false;
            outcome.result = CalcResult{};
            outcome.error = "the row has " + std::to_string(fieldCount) +
                            " fields but the header has " + std::to_string(header.size());
        } else if (reader.recordUnterminated()) {
            outcome.inputRead = false;
            outcome.result = CalcResult{};
            outcome.error = "the row ends inside a quoted field";
        } else {
            EvaluateRow(fields, columns, options.decimalSeparator, outcome);
        }
        if (!outcome.error.empty()) ++summary.failedRows;

        WriteRow(writer, outcome);
        if (options.onRow) options.onRow(outcome);
    }
    out.flush();
    if (!out) throw OutputError("cannot write the output");
    return summary;
}

}  // namespace tarvex::cli
