#include "table/row_processor.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "table/csv_reader.h"
#include "table/csv_writer.h"
#include "table/decimal_separator.h"
#include "engine/calculate.h"
#include "engine/grade_assessment.h"
#include "engine/stack_count.h"
#include "engine/utf8.h"

namespace tarvex::table {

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

// Reads the non-dimension fields once into `input`; returns the message of the first that is not
// acceptable, in the order of the columns, or nothing.
std::string ReadOptionFields(const std::vector<std::string>& fields, const ColumnMap& columns,
                             BoxInput& input) {
    std::string error;
    const std::string_view stack = columns.Text(fields, Column::Stack);
    // A blank field, or no stack column, gives the default.
    if (const std::optional<std::int32_t> value = ParseStackCount(stack, kDefaultStackCount)) {
        input.stackCount = *value;
    } else {
        error = InvalidValueMessage(stack, Column::Stack,
                                    "a whole number from " + std::to_string(kMinStackCount) +
                                        " to " + std::to_string(kMaxStackCount));
    }
    const std::string_view board = columns.Text(fields, Column::Board);
    if (const std::optional<BoardType> value = ParseBoard(board)) {
        input.boardType = *value;
    } else if (error.empty()) {
        error = InvalidValueMessage(board, Column::Board, BoardValuesText());
    }
    for (const auto& [flag, value] : {std::pair{Column::Cutouts, &input.hasCutouts},
                                      std::pair{Column::ProductLoad, &input.productBearsLoad},
                                      std::pair{Column::Humid, &input.humidStorage}}) {
        const std::string_view text = columns.Text(fields, flag);
        if (const std::optional<bool> parsed = ParseFlag(text)) {
            *value = *parsed;
        } else if (error.empty()) {
            error = InvalidValueMessage(text, flag, "0 or 1");
        }
    }
    return error;
}

std::string InvalidRowMessage(Encoding encoding) {
    if (encoding == Encoding::Utf8)
        return "the row is not valid UTF-8; try --encoding=windows-1251";
    return "the row is not valid " + std::string(EncodingName(encoding));
}

std::string CharacterText(char32_t c) { return EscapeForMessage(EncodeUtf8(c)); }

// Refuses a separator that would split the numbers into columns, or that the
// output could not carry.
void CheckSeparator(char32_t separator, char delimiter, Encoding encoding) {
    if (separator == static_cast<unsigned char>(delimiter)) {
        const std::string text = CharacterText(separator);
        throw SeparatorError("the decimal separator '" + text +
                             "' is also the header's delimiter '" + text +
                             "', so numbers would split into columns; give another "
                             "separator with --decimal-separator or delimit the table otherwise");
    }
    if (!CanEncode(separator, encoding)) {
        throw SeparatorError("the decimal separator '" + CharacterText(separator) +
                             "' cannot be written in " + std::string(EncodingName(encoding)) +
                             ", the encoding of the input");
    }
}

// Empties the record for the next row. Copying from an empty text keeps each
// text's buffer, so a steady run allocates nothing for them.
void ResetResult(CalcResult& result) {
    static const CalcResult kFresh;
    result = kFresh;
}

// One data row on its way through: read, then calculated and formatted.
struct RowSlot {
    std::vector<std::string> fields;
    std::size_t fieldCount = 0;
    bool extraText = false;
    bool unterminated = false;
    bool undecodable = false;
    RowOutcome outcome;
};

// Calculates rows and writes each one's output line.
class RowFormatter {
public:
    RowFormatter(CsvWriter& writer, const std::vector<std::string>& header,
                 const ColumnMap& columns, Encoding encoding, char32_t separator, bool margins)
        : header_(header),
          columns_(columns),
          encoding_(encoding),
          separator_(separator),
          margins_(margins),
          writer_(writer) {}

    void Process(RowSlot& slot) {
        RowOutcome& outcome = slot.outcome;
        outcome.header = &header_;
        outcome.fields = &slot.fields;
        if (slot.undecodable) {
            // Shown, not passed on: the bytes that do not decode become \xNN.
            for (std::string& field : slot.fields) {
                if (!IsValidUtf8(field)) field = EscapeInvalidBytes(field);
            }
            SetError(outcome, InvalidRowMessage(encoding_));
        } else if (slot.extraText) {
            // Extra fields that are all empty or blank are the trailing
            // delimiters some programs write; anything else in them would
            // shift the result columns.
            SetError(outcome, "the row has " + std::to_string(slot.fieldCount) +
                                  " fields but the header has " + std::to_string(header_.size()));
        } else if (slot.unterminated) {
            SetError(outcome, "the row ends inside a quoted field");
        } else {
            EvaluateRow(slot.fields, columns_, separator_, outcome);
            if (!outcome.error.empty() && NeedsEscape(outcome.error)) {
                outcome.error = EscapeForMessage(outcome.error);
            }
        }
        for (const std::string& field : slot.fields) writer_.Field(field);
        const CalcResult& r = outcome.result;
        for (std::string CalcResult::*text : kResultTexts) writer_.Field(r.*text);
        writer_.Field(outcome.error);
        if (margins_) WriteMargins(outcome);
        writer_.EndRecord();
    }

private:
    // Empty unless the row names a grade.
    void WriteMargins(const RowOutcome& outcome) {
        if (!outcome.error.empty() || outcome.result.gradeIndex == 0) {
            writer_.Field({});
            writer_.Field({});
            return;
        }
        const GradeAssessment reported =
            AssessGrade(outcome.input, outcome.result, outcome.result.gradeIndex);
        // The reported grade reaches everything at the row's own stack count,
        // so both limits exist.
        writer_.Field(reported.maxStackCount ? std::to_string(*reported.maxStackCount) : "");
        writer_.Field(MassLimitText(reported.maxMass, separator_));
    }

    static void SetError(RowOutcome& outcome, std::string message) {
        outcome.inputRead = false;
        outcome.input = BoxInput{};
        ResetResult(outcome.result);
        outcome.error = std::move(message);
    }

    const std::vector<std::string>& header_;
    const ColumnMap& columns_;
    Encoding encoding_;
    char32_t separator_;
    bool margins_;
    CsvWriter& writer_;
};

// Rows are read, calculated and written in batches: each step's code stays
// warm for many rows, which measured a third quicker than taking every row
// through all three steps at once.
constexpr std::size_t kBatchRows = 256;

struct Batch {
    std::vector<RowSlot> rows;  // slots are reused from batch to batch
    std::size_t count = 0;
};

}  // namespace

void EvaluateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                 char32_t decimalSeparator, RowOutcome& outcome) {
    outcome.inputRead = false;
    outcome.input = BoxInput{};
    ResetResult(outcome.result);
    outcome.error.clear();

    // The dimension texts go first, in the order the window reads its edits;
    // the other columns are checked after them.
    BoxInput input;
    const std::string optionError = ReadOptionFields(fields, columns, input);
    // A bad number text is common in a table: it is reported without an
    // exception, its message written whole (a NUL in the quoted text stays).
    if (!ReadBoxNumbers({.length = columns.Text(fields, Column::Length),
                         .width = columns.Text(fields, Column::Width),
                         .height = columns.Text(fields, Column::Height),
                         .grossMass = columns.Text(fields, Column::Mass)},
                        decimalSeparator, input, outcome.error)) {
        return;
    }
    if (!optionError.empty()) {
        outcome.error = optionError;
        return;
    }
    outcome.input = input;
    outcome.inputRead = true;
    try {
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
    if (options.margins) {
        for (const char* name : kMarginColumns) writer.Field(name);
    }
    writer.EndRecord();

    ProcessSummary summary;
    std::size_t rowsRead = 0;
    bool ended = false;
    std::exception_ptr readFailure;

    // Reads rows into `batch` until it is full or the input ends. It also
    // stops before a read that may wait for more input, so that rows already
    // read are answered first; only a batch's first read may wait.
    const auto fill = [&](Batch& batch) {
        batch.count = 0;
        try {
            while (batch.count < kBatchRows) {
                if (batch.count > 0 && reader.inputDrained()) return;
                if (batch.count == batch.rows.size()) batch.rows.emplace_back();
                RowSlot& slot = batch.rows[batch.count];
                if (!reader.ReadRecord(slot.fields, header.size())) {
                    ended = true;
                    return;
                }
                slot.fieldCount = reader.fieldCount();
                slot.extraText = reader.extraText();
                slot.unterminated = reader.recordUnterminated();
                slot.undecodable = reader.recordUndecodable();
                slot.outcome.rowNumber = ++rowsRead;
                slot.outcome.lineNumber = reader.recordLine();
                ++batch.count;
            }
        } catch (...) {
            // The rows read before the failure are still answered.
            readFailure = std::current_exception();
            ended = true;
        }
    };

    RowFormatter formatter(writer, header, columns, encoding, options.decimalSeparator,
                           options.margins);
    Batch batch;
    while (!ended) {
        // Hand over what is written before a read that may wait for input, so a
        // pipe sees each result as soon as its row has arrived.
        if (reader.inputDrained() && !writer.Flush()) throw OutputError("cannot write the output");
        fill(batch);
        for (std::size_t i = 0; i < batch.count; ++i) formatter.Process(batch.rows[i]);
        for (std::size_t i = 0; i < batch.count; ++i) {
            const RowSlot& slot = batch.rows[i];
            ++summary.rows;
            if (!slot.outcome.error.empty() && summary.failedRows++ == 0) {
                summary.firstFailedLine = slot.outcome.lineNumber;
            }
            if (options.onRow) options.onRow(slot.outcome);
        }
        if (!out) throw OutputError("cannot write the output");
    }
    const bool written = writer.Flush();
    if (readFailure) std::rethrow_exception(readFailure);
    if (!written) throw OutputError("cannot write the output");
    return summary;
}

}  // namespace tarvex::table
