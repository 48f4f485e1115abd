#include "table/row_processor.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "table/margin_texts.h"
#include "table/mckee_columns.h"
#include "table/output_columns.h"
#include "table/table_messages.h"
#include "table/text_encoding.h"
#include "engine/calculate.h"
#include "engine/grade_assessment.h"
#include "engine/number_text.h"
#include "engine/stack_count.h"
#include "engine/utf8.h"

namespace tarvex::table {

namespace {

std::string CharacterText(char32_t c) { return EscapeForMessage(EncodeUtf8(c)); }

}  // namespace

std::string ReadOptionFields(const std::vector<std::string>& fields, const ColumnMap& columns,
                             BoxInput& input, Language language) {
    std::string error;
    const auto text = [&](Column column) { return columns.Text(fields, column); };
    const std::string_view stack = text(Column::Stack);
    // A blank field, or no stack column, gives the default.
    if (const std::optional<std::int32_t> value = ParseStackCount(stack, kDefaultStackCount)) {
        input.stackCount = *value;
    } else {
        error = InvalidValueMessage(stack, static_cast<int>(Column::Stack), language);
    }
    const std::string_view board = text(Column::Board);
    if (const std::optional<BoardType> value = ParseBoard(board)) {
        input.boardType = *value;
    } else if (error.empty()) {
        error = InvalidValueMessage(board, static_cast<int>(Column::Board), language);
    }
    for (const auto& [flag, value] : {std::pair{Column::Cutouts, &input.hasCutouts},
                                      std::pair{Column::ProductLoad, &input.productBearsLoad},
                                      std::pair{Column::Humid, &input.humidStorage}}) {
        const std::string_view field = text(flag);
        if (const std::optional<bool> parsed = ParseFlag(field)) {
            *value = *parsed;
        } else if (error.empty()) {
            error = InvalidValueMessage(field, static_cast<int>(flag), language);
        }
    }
    return error;
}

void CheckDecimalSeparator(char32_t separator, const RowSource* source, const RowSink& sink) {
    const std::optional<char> input = source ? source->delimiter() : std::nullopt;
    const std::optional<char> output = sink.delimiter();
    if (input && separator == static_cast<unsigned char>(*input)) {
        const std::string text = CharacterText(separator);
        throw SeparatorError("the decimal separator '" + text +
                             "' is also the header's delimiter '" + text +
                             "', so numbers would split into columns; give another "
                             "separator with --decimal-separator or delimit the table otherwise");
    }
    if (output && separator == static_cast<unsigned char>(*output)) {
        const std::string text = CharacterText(separator);
        throw SeparatorError("the decimal separator '" + text + "' is also the delimiter '" + text +
                             "' of the CSV output, so numbers would split into columns; give "
                             "another separator with --decimal-separator");
    }
    if (const std::optional<Encoding> encoding = source ? source->encoding() : std::nullopt;
        encoding && !CanEncode(separator, *encoding)) {
        throw SeparatorError("the decimal separator '" + CharacterText(separator) +
                             "' cannot be written in " + std::string(EncodingName(*encoding)) +
                             ", the encoding of the input");
    }
    if (const std::optional<Encoding> encoding = sink.encoding();
        encoding && !CanEncode(separator, *encoding)) {
        throw SeparatorError("the decimal separator '" + CharacterText(separator) +
                             "' cannot be written in " + std::string(EncodingName(*encoding)) +
                             ", the encoding of the output");
    }
}

namespace {

// Empties the record for the next row. Copying from an empty text keeps each
// text's buffer, so a steady run allocates nothing for them.
void ResetResult(CalcResult& result) {
    static const CalcResult kFresh;
    result = kFresh;
}

// Calculates rows and hands each one to the sink.
class RowEvaluator {
public:
    RowEvaluator(RowSink& sink, const RowSource& source, const std::vector<std::string>& header,
                 const ColumnMap& columns, const OutputColumns& outputs,
                 const ProcessOptions& options)
        : header_(header),
          columns_(columns),
          outputs_(outputs),
          source_(source),
          language_(columns.language()),
          outputTexts_(options.outputTexts),
          sink_(sink) {
        rules_.decimalSeparator = options.decimalSeparator;
        rules_.mckee = outputs_.mckee();
        rules_.thickness = options.thickness;
        rules_.russianToo = options.russianMessages;
        if (rules_.mckee) {
            // A header fault, worded as ColumnMap words the others.
            rules_.thicknessColumn = FindThicknessColumn(
                header, options.russianMessages ? Language::Russian : language_);
        }
    }

    void Process(TableRow& row) {
        InputRow& slot = row.source;
        RowOutcome& outcome = row.outcome;
        outcome.header = &header_;
        outcome.fields = &slot.fields;
        outcome.decimalSeparator = rules_.decimalSeparator;
        if (slot.undecodable) {
            // Shown, not passed on: the bytes that do not decode become \xNN.
            for (std::string& field : slot.fields) {
                if (!IsValidUtf8(field)) field = EscapeInvalidBytes(field);
            }
        }
        if (slot.undecodable || slot.extraText || slot.unterminated) {
            SetError(outcome, FaultMessage(slot, language_));
            if (rules_.russianToo && language_ != Language::Russian) {
                outcome.russianError = FaultMessage(slot, Language::Russian);
            }
        } else {
            CalculateRow(slot.fields, columns_, rules_, language_, outcome);
        }
        if (outputTexts_) {
            if (outputs_.margins()) row.margins = MarginTextsOf(outcome);
            if (outputs_.mckee()) FillMcKeeTexts(outcome, row.margins);
        }
        if (!outputs_.plain()) outputs_.FillInPlace(slot, outcome, row.margins);
        sink_.Row(slot, outcome, row.margins);
    }

private:
    static void SetError(RowOutcome& outcome, std::string message) {
        outcome.inputRead = false;
        outcome.thickness.reset();
        outcome.input = BoxInput{};
        ResetResult(outcome.result);
        outcome.error = std::move(message);
        outcome.russianError.clear();
    }

    // The message of a row that could not be read whole, in `language`.
    std::string FaultMessage(const InputRow& slot, Language language) const {
        if (slot.undecodable) {
            return language == Language::English || !source_.encoding()
                       ? source_.UndecodableMessage()
                       : UndecodableMessage(*source_.encoding(), language);
        }
        if (slot.extraText) {
            // Extra fields that are all empty or blank are the trailing
            // delimiters some programs write; anything else in them would
            // shift the result columns.
            return ExtraFieldsMessage(slot.fieldCount, source_.FieldNoun() == "cells",
                                      header_.size(), language);
        }
        return UnterminatedMessage(language);
    }

    const std::vector<std::string>& header_;
    const ColumnMap& columns_;
    const OutputColumns& outputs_;
    const RowSource& source_;
    Language language_;
    RowRules rules_;
    bool outputTexts_;
    RowSink& sink_;
};

// Rows are read, calculated and written in batches: each step's code stays
// warm for many rows, which measured a third quicker than taking every row
// through all three steps at once.
constexpr std::size_t kBatchRows = 256;

struct Batch {
    std::vector<TableRow> rows;  // slots are reused from batch to batch
    std::size_t count = 0;
};

// Reads the rows into batches, numbering them. A read failure ends the input
// but is kept, so that the rows read before it are still answered.
class BatchReader {
public:
    BatchReader(RowSource& source, std::size_t width) : source_(source), width_(width) {}

    // Reads rows into `batch` until it is full or the input ends. It also
    // stops before a read that may wait for more input, so that rows already
    // read are answered first; only a batch's first read may wait.
    void Fill(Batch& batch) {
        batch.count = 0;
        try {
            while (batch.count < kBatchRows) {
                if (batch.count > 0 && source_.inputDrained()) return;
                if (batch.count == batch.rows.size()) batch.rows.emplace_back();
                TableRow& row = batch.rows[batch.count];
                if (!source_.ReadRow(row.source, width_)) {
                    ended_ = true;
                    return;
                }
                row.outcome.rowNumber = ++rowsRead_;
                row.outcome.lineNumber = row.source.line;
                ++batch.count;
            }
        } catch (...) {
            failure_ = std::current_exception();
            ended_ = true;
        }
    }
    bool ended() const { return ended_; }
    const std::exception_ptr& failure() const { return failure_; }

private:
    RowSource& source_;
    std::size_t width_;
    std::size_t rowsRead_ = 0;
    bool ended_ = false;
    std::exception_ptr failure_;
};

// Counts the batch's rows and errors into `summary` and hands each row on.
void Tally(const Batch& batch, const ProcessOptions& options, ProcessSummary& summary) {
    for (std::size_t i = 0; i < batch.count; ++i) {
        const RowOutcome& outcome = batch.rows[i].outcome;
        ++summary.rows;
        if (!outcome.error.empty() && summary.failedRows++ == 0) {
            summary.firstFailedLine = outcome.lineNumber;
        }
        if (options.onRow) options.onRow(outcome);
    }
}

}  // namespace

void EvaluateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                 char32_t decimalSeparator, Language language, RowOutcome& outcome) {
    outcome.inputRead = false;
    outcome.input = BoxInput{};
    ResetResult(outcome.result);
    outcome.error.clear();
    outcome.thickness.reset();

    // The dimension texts go first, in the order the window reads its edits;
    // the other columns are checked after them.
    BoxInput input;
    const std::string optionError = ReadOptionFields(fields, columns, input, language);
    // A bad number text is common in a table: it is reported without an
    // exception, its message written whole (a NUL in the quoted text stays).
    const BoxTexts texts{.length = columns.Text(fields, Column::Length),
                         .width = columns.Text(fields, Column::Width),
                         .height = columns.Text(fields, Column::Height),
                         .grossMass = columns.Text(fields, Column::Mass)};
    if (!ReadBoxNumbers(texts, decimalSeparator, input, outcome.error)) {
        if (language != Language::English) {
            // The first text that does not read is the one the message is about.
            std::string engineMessage;
            for (const std::string_view text :
                 {texts.length, texts.width, texts.height, texts.grossMass}) {
                if (TryParseNumber(text, decimalSeparator, engineMessage)) continue;
                outcome.error = NumberMessage(text, engineMessage, decimalSeparator, language);
                break;
            }
        }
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
        // whole: a NUL in the quoted text stays
        outcome.error = CalcErrorMessage(error, language);
    }
}

void CalculateRow(const std::vector<std::string>& fields, const ColumnMap& columns,
                  const RowRules& rules, Language language, RowOutcome& outcome) {
    EvaluateRow(fields, columns, rules.decimalSeparator, language, outcome);
    if (rules.mckee) {
        ReadRowThickness(fields, rules.thicknessColumn, rules.thickness, language, outcome);
    }
    if (!outcome.error.empty() && NeedsEscape(outcome.error)) {
        outcome.error = EscapeForMessage(outcome.error);
    }
    outcome.russianError.clear();
    if (rules.russianToo && language != Language::Russian && !outcome.error.empty()) {
        // Worked out again in Russian: only rows with an error pay for it.
        RowRules russian = rules;
        russian.russianToo = false;
        RowOutcome worded;
        worded.decimalSeparator = outcome.decimalSeparator;
        CalculateRow(fields, columns, russian, Language::Russian, worded);
        outcome.russianError = std::move(worded.error);
    }
}

ProcessSummary ProcessTable(RowSource& source, RowSink& sink, const ProcessOptions& options) {
    std::vector<std::string> header;
    if (!source.ReadHeader(header)) {
        const Language language = options.russianMessages ? Language::Russian : Language::English;
        throw HeaderError(source.EmptyMessage(language), language);
    }
    sink.Open(source);
    CheckDecimalSeparator(options.decimalSeparator, &source, sink);
    const ColumnMap columns = ColumnMap::FromHeader(header, options.russianMessages);
    const OutputColumns outputs(columns, options.margins, options.mckee);
    sink.Header(header, outputs);

    RowEvaluator evaluator(sink, source, header, columns, outputs, options);
    BatchReader reader(source, header.size());
    Batch batch;
    ProcessSummary summary;
    while (!reader.ended()) {
        // Hand over what is written before a read that may wait for input, so a
        // pipe sees each result as soon as its row has arrived.
        if (source.inputDrained() && !sink.Flush()) throw OutputError("cannot write the output");
        reader.Fill(batch);
        for (std::size_t i = 0; i < batch.count; ++i) evaluator.Process(batch.rows[i]);
        Tally(batch, options, summary);
        if (sink.failed()) throw OutputError("cannot write the output");
    }
    if (reader.failure()) {
        // What was read before the failure is still handed on where the sink
        // streams; a file sink writes nothing.
        sink.Flush();
        std::rethrow_exception(reader.failure());
    }
    sink.Finish();
    return summary;
}

}  // namespace tarvex::table
