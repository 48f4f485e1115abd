#include "cli/row_processor.h"

#include <optional>
#include <string_view>
#include <utility>

#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "cli/decimal_separator.h"
#include "engine/calculate.h"

namespace tarvex::cli {

namespace {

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

void SetRowError(RowOutcome& outcome, std::string message) {
    outcome.inputRead = false;
    outcome.input = BoxInput{};
    outcome.result = CalcResult{};
    outcome.error = std::move(message);
}

bool RowIsWellFormed(const std::vector<std::string>& fields) {
    for (const std::string& field : fields) {
        if (!IsValidUtf8(field)) return false;
    }
    return true;
}

std::string InvalidRowMessage(Encoding encoding) {
    if (encoding == Encoding::Utf8) return "the row is not valid UTF-8; try --encoding=windows-1251";
    return "the row is not valid " + std::string(EncodingName(encoding));
}

std::string CharacterText(char32_t c) {
    return EscapeForMessage(EncodeUtf8(c));
}

// Refuses a separator that would split the numbers into columns, or that the
// output could not carry.
void CheckSeparator(char32_t separator, char delimiter, Encoding encoding) {
    if (separator == static_cast<unsigned char>(delimiter)) {
        const std::string text = CharacterText(separator);
        throw SeparatorError("the decimal separator '" + text + "' is also the header's delimiter '" +
                             text + "', so numbers would split into columns; give another "
                             "separator with --decimal-separator or delimit the table otherwise");
    }
    if (!CanEncode(separator, encoding)) {
        throw SeparatorError("the decimal separator '" + CharacterText(separator) +
                             "' cannot be written in " + std::string(EncodingName(encoding)) +
                             ", the encoding of the input");
    }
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
        outcome.error = error.message();  // whole: a NUL in the quoted text stays
    }
}

ProcessSummary ProcessCsv(std::istream& in, std::ostream& out, const ProcessOptions& options) {
    CsvReader reader(in, options.encoding);
    std::vector<std::string> header;
    if (!reader.ReadHeader(header)) {
        throw HeaderError("the input is empty; a header line with the column names is expected");
    }
    const Encoding encoding = reader.encoding();
    if (reader.guessedWindows1251() && options.notices != nullptr) {
        *options.notices << "tarvex-calc: reading the input as Windows-1251\n";
        options.notices->flush();
    }
    CheckSeparator(options.decimalSeparator, reader.delimiter(), encoding);
    for (std::string& name : header) {
        if (!IsValidUtf8(name)) name = EscapeInvalidBytes(name);
    }
    const ColumnMap columns = ColumnMap::FromHeader(header);

    CsvWriter writer(out, reader.delimiter(), encoding);
    // Keep the mark when the input had it: spreadsheets need it to tell the
    // encoding. UTF-16 always gets one, as it cannot be read without.
    if (reader.hadByteOrderMark() || encoding == Encoding::Utf16Le ||
        encoding == Encoding::Utf16Be) {
        writer.ByteOrderMark();
    }
    for (const std::string& name : header) writer.Field(name);
    for (const char* name : kResultColumns) writer.Field(name);
    writer.EndRecord();

    ProcessSummary summary;
    std::vector<std::string> fields;
    RowOutcome outcome;
    outcome.header = &header;
    outcome.fields = &fields;
    for (;;) {
        // Hand over what is written before a read that may wait for input, so
        // a pipe sees each result as soon as its row has arrived.
        if (reader.inputDrained()) out.flush();
        if (!out) throw OutputError("cannot write the output");
        if (!reader.ReadRecord(fields, header.size())) break;

        ++summary.rows;
        outcome.rowNumber = summary.rows;
        outcome.lineNumber = reader.recordLine();

        if (!RowIsWellFormed(fields)) {
            // Shown, not passed on: the bytes that do not decode become \xNN.
            for (std::string& field : fields) {
                if (!IsValidUtf8(field)) field = EscapeInvalidBytes(field);
            }
            SetRowError(outcome, InvalidRowMessage(encoding));
        } else if (reader.extraText()) {
            // Extra fields that are all empty are the trailing delimiters some
            // programs write; anything else in them would shift the result columns.
            SetRowError(outcome, "the row has " + std::to_string(reader.fieldCount()) +
                                     " fields but the header has " +
                                     std::to_string(header.size()));
        } else if (reader.recordUnterminated()) {
            SetRowError(outcome, "the row ends inside a quoted field");
        } else {
            EvaluateRow(fields, columns, options.decimalSeparator, outcome);
            if (!outcome.error.empty() && NeedsEscape(outcome.error)) {
                outcome.error = EscapeForMessage(outcome.error);
            }
        }
        if (!outcome.error.empty() && summary.failedRows++ == 0) {
            summary.firstFailedLine = outcome.lineNumber;
        }

        WriteRow(writer, outcome);
        if (options.onRow) options.onRow(outcome);
    }
    out.flush();
    if (!out) throw OutputError("cannot write the output");
    return summary;
}

}  // namespace tarvex::cli
