#include "table/table_document.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/utf8.h"
#include "table/csv_rows.h"
#include "table/mckee_columns.h"
#include "table/output_file.h"
#include "table/row_processor.h"
#include "table/table_errors.h"
#include "table/text_encoding.h"
#include "table/workbook_writer.h"

namespace tarvex::table {

namespace {

// How often, in rows, loading reports its progress.
constexpr std::size_t kProgressRows = 1024;

// Refuses a text that Windows-1251 has no character for: the writer would put
// '?' in its place, and an edit typed in the window would be lost unseen.
// `rowNumber` 0 is the header. Only the window saves so, and it words the
// refusal in its own language.
void CheckWindows1251(std::string_view text, std::size_t rowNumber) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[i]));
        const std::string_view character = text.substr(i, length);
        const std::optional<char32_t> c = DecodeSingleCharacter(character);
        if (c && !CanEncode(*c, Encoding::Windows1251)) {
            throw TableError((rowNumber == 0 ? std::string("в заголовке")
                                             : "в строке " + std::to_string(rowNumber)) +
                             " есть знак '" + std::string(character) +
                             "', которого нет в кодировке Windows-1251; сохраните таблицу в UTF-8");
        }
        i += length;
    }
}

}  // namespace

// Keeps every processed row.
class TableDocument::Collector final : public RowSink {
public:
    Collector(TableDocument& document, const TableInput& input, const TableProgress& progress)
        : document_(document), input_(input), progress_(progress) {}

    // Output columns the header holds are set apart: the window shows its own.
    void Header(const std::vector<std::string>& header, const OutputColumns& outputs) override {
        for (const auto& place : outputs.inPlace()) document_.outputPlaces_.push_back(place.first);
        std::sort(document_.outputPlaces_.begin(), document_.outputPlaces_.end());
        if (!document_.outputPlaces_.empty()) document_.fullHeader_ = header;
        document_.header_ = Narrowed(header);
    }
    void Row(const InputRow& row, const RowOutcome& outcome, const RowMarginTexts&) override {
        auto kept = std::make_unique<TableDocument::Row>(TableDocument::Row{row, outcome});
        if (!document_.outputPlaces_.empty()) {
            kept->source.fields = Narrowed(row.fields);
            kept->source.kinds = Narrowed(row.kinds);
        }
        kept->outcome.header = &document_.header_;
        kept->outcome.fields = &kept->source.fields;
        document_.rows_.push_back(std::move(kept));
        if (progress_ && document_.rows_.size() % kProgressRows == 0 &&
            !progress_(input_.bytesRead(), input_.bytesTotal())) {
            throw TableCancelled();
        }
    }
    void Finish() override {}

private:
    template <typename T>
    std::vector<T> Narrowed(const std::vector<T>& values) const {
        const std::vector<std::size_t>& places = document_.outputPlaces_;
        if (places.empty()) return values;
        std::vector<T> kept;
        kept.reserve(values.size());
        for (std::size_t i = 0, next = 0; i < values.size(); ++i) {
            if (next < places.size() && places[next] == i) {
                ++next;
                continue;
            }
            kept.push_back(values[i]);
        }
        return kept;
    }

    TableDocument& document_;
    const TableInput& input_;
    const TableProgress& progress_;
};

// The rows stay where they are, but the header moves with the document: each
// outcome must point at the new one, or a moved document's rows would name
// the header of the empty one left behind.
TableDocument::TableDocument(TableDocument&& other) noexcept
    : options_(std::move(other.options_)),
      header_(std::move(other.header_)),
      columns_(std::move(other.columns_)),
      thicknessColumn_(other.thicknessColumn_),
      fullHeader_(std::move(other.fullHeader_)),
      outputPlaces_(std::move(other.outputPlaces_)),
      sheetName_(std::move(other.sheetName_)),
      sourceEncoding_(other.sourceEncoding_),
      rows_(std::move(other.rows_)) {
    for (const std::unique_ptr<Row>& row : rows_) row->outcome.header = &header_;
}

TableDocument& TableDocument::operator=(TableDocument&& other) noexcept {
    options_ = std::move(other.options_);
    header_ = std::move(other.header_);
    columns_ = std::move(other.columns_);
    thicknessColumn_ = other.thicknessColumn_;
    fullHeader_ = std::move(other.fullHeader_);
    outputPlaces_ = std::move(other.outputPlaces_);
    sheetName_ = std::move(other.sheetName_);
    sourceEncoding_ = other.sourceEncoding_;
    rows_ = std::move(other.rows_);
    for (const std::unique_ptr<Row>& row : rows_) row->outcome.header = &header_;
    return *this;
}
TableDocument::~TableDocument() = default;

TableDocument TableDocument::Load(const std::string& path, const TableLoadOptions& options,
                                  const TableProgress& progress) {
    TableDocument document;
    document.options_ = options;
    TableInput input = TableInput::Open(path, options);
    ProcessOptions processOptions;
    processOptions.decimalSeparator = options.decimalSeparator;
    processOptions.mckee = options.mckee;
    processOptions.outputTexts = false;  // the window works out those of the rows in sight
    processOptions.russianMessages = options.russianMessages;
    Collector collector(document, input, progress);
    // A workbook's shared strings and blank rows give no rows to count, yet
    // take a while: its reading asks too.
    if (progress) {
        input.SetBeforePiece([&input, &progress] {
            if (!progress(input.bytesRead(), input.bytesTotal())) throw TableCancelled();
        });
    }
    try {
        ProcessTable(input.source(), collector, processOptions);
    } catch (const TableCancelled&) {
        throw;
    } catch (const std::exception& error) {
        throw TableError(input.Message(error));
    }
    document.columns_ = std::make_unique<ColumnMap>(
        ColumnMap::FromHeader(document.header_, options.russianMessages));
    if (options.mckee) document.thicknessColumn_ = FindThicknessColumn(document.header_);
    if (progress && !progress(input.bytesTotal(), input.bytesTotal())) throw TableCancelled();
    // The sheet's name is known once its reading has begun.
    document.sheetName_ = input.sheetName();
    if (!input.isWorkbook()) {
        const std::optional<Encoding> encoding = input.source().encoding();
        if (encoding == Encoding::Windows1251) document.sourceEncoding_ = Encoding::Windows1251;
    }
    return document;
}

TableDocument TableDocument::Create(std::vector<std::string> header, char32_t decimalSeparator) {
    TableDocument document;
    document.options_.decimalSeparator = decimalSeparator;
    try {
        document.columns_ = std::make_unique<ColumnMap>(ColumnMap::FromHeader(header));
    } catch (const std::exception& error) {
        throw TableError(error.what());
    }
    document.header_ = std::move(header);
    return document;
}

const std::vector<std::string>& TableDocument::fields(std::size_t row) const {
    return rows_.at(row)->source.fields;
}

const RowOutcome& TableDocument::outcome(std::size_t row) const { return rows_.at(row)->outcome; }

const std::string& TableDocument::shownError(std::size_t row) const {
    const RowOutcome& outcome = rows_.at(row)->outcome;
    return outcome.russianError.empty() ? outcome.error : outcome.russianError;
}

CellKind TableDocument::kind(std::size_t row, std::size_t column) const {
    const std::vector<CellKind>& kinds = rows_.at(row)->source.kinds;
    return column < kinds.size() ? kinds[column] : CellKind::Text;
}

void TableDocument::Recalculate(Row& row) const {
    InputRow& source = row.source;
    // What was wrong with the row as read is gone once it is edited.
    source.extraText = false;
    source.unterminated = false;
    source.undecodable = false;
    RowOutcome& outcome = row.outcome;
    outcome.header = &header_;
    outcome.fields = &source.fields;
    outcome.decimalSeparator = options_.decimalSeparator;
    RowRules rules;
    rules.decimalSeparator = options_.decimalSeparator;
    rules.mckee = options_.mckee;
    rules.thicknessColumn = thicknessColumn_;
    rules.russianToo = options_.russianMessages;
    // In the header's language, as ProcessTable words the rows it reads.
    CalculateRow(source.fields, *columns_, rules, columns_->language(), outcome);
}

void TableDocument::SetField(std::size_t row, std::size_t column, std::string text) {
    Row& target = *rows_.at(row);
    // The cell keeps its kind: a workbook's number cell is written back as a
    // number while its text still reads back as that number, else as a text.
    target.source.fields.at(column) = std::move(text);
    Recalculate(target);
}

void TableDocument::InsertRow(std::size_t at, std::vector<std::string> fields) {
    if (at > rows_.size()) throw std::out_of_range("TableDocument::InsertRow");
    auto row = std::make_unique<Row>();
    row->source.fields = std::move(fields);
    row->source.fields.resize(header_.size());
    row->source.fieldCount = header_.size();
    Recalculate(*row);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    Renumber(at);
}

void TableDocument::RemoveRow(std::size_t at) {
    if (at >= rows_.size()) throw std::out_of_range("TableDocument::RemoveRow");
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
    Renumber(at);
}

void TableDocument::Renumber(std::size_t from) {
    for (std::size_t i = from; i < rows_.size(); ++i) rows_[i]->outcome.rowNumber = i + 1;
}

TableDocument::RowCopy::RowCopy() = default;
TableDocument::RowCopy::RowCopy(RowCopy&&) noexcept = default;
TableDocument::RowCopy& TableDocument::RowCopy::operator=(RowCopy&&) noexcept = default;
TableDocument::RowCopy::~RowCopy() = default;

TableDocument::RowCopy TableDocument::CopyRow(std::size_t row) const {
    RowCopy copy;
    copy.row_ = std::make_unique<Row>(*rows_.at(row));
    // The copy's outcome points at its own fields.
    copy.row_->outcome.fields = &copy.row_->source.fields;
    return copy;
}

void TableDocument::PutRow(std::size_t at, RowCopy row) {
    if (at > rows_.size() || !row.row_) throw std::out_of_range("TableDocument::PutRow");
    row.row_->outcome.header = &header_;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row.row_));
    Renumber(at);
}

void TableDocument::ReplaceRow(std::size_t at, RowCopy row) {
    if (at >= rows_.size() || !row.row_) throw std::out_of_range("TableDocument::ReplaceRow");
    row.row_->outcome.header = &header_;
    row.row_->outcome.rowNumber = at + 1;
    rows_[at] = std::move(row.row_);
}

template <typename T>
std::vector<T> TableDocument::Widened(const std::vector<T>& values) const {
    if (outputPlaces_.empty() || values.empty()) return values;
    std::vector<T> wide;
    wide.reserve(values.size() + outputPlaces_.size());
    auto value = values.begin();
    for (std::size_t i = 0, next = 0; i < fullHeader_.size(); ++i) {
        if (next < outputPlaces_.size() && outputPlaces_[next] == i) {
            ++next;
            wide.emplace_back();  // filled by OutputColumns::FillInPlace
        } else if (value != values.end()) {
            wide.push_back(*value++);
        }
    }
    return wide;
}

// The same road as tarvex-calc's: the header as read, the output columns it
// held written again in their places, the others appended.
void TableDocument::Write(RowSink& sink, bool margins) const {
    const std::vector<std::string>& header = outputPlaces_.empty() ? header_ : fullHeader_;
    const ColumnMap columns = ColumnMap::FromHeader(header);
    const OutputColumns outputs(columns, margins, margins && options_.mckee);
    sink.Header(header, outputs);
    RowMarginTexts texts;
    InputRow wide;
    RowOutcome withoutEstimate;
    for (const std::unique_ptr<Row>& row : rows_) {
        const RowOutcome* outcome = &row->outcome;
        // The window reads every row's thickness for the estimate; a table
        // written without the estimate's columns is tarvex-calc's without
        // --mckee, where a thickness that does not read is no error.
        if (options_.mckee && !outputs.mckee() && outcome->inputRead && !outcome->error.empty()) {
            withoutEstimate = *outcome;
            RowRules rules;
            rules.decimalSeparator = options_.decimalSeparator;
            CalculateRow(row->source.fields, *columns_, rules, columns_->language(),
                         withoutEstimate);
            outcome = &withoutEstimate;
        }
        if (outputs.margins()) texts = MarginTextsOf(*outcome);
        if (outputs.mckee()) FillMcKeeTexts(*outcome, texts);
        if (outputPlaces_.empty()) {
            sink.Row(row->source, *outcome, texts);
            continue;
        }
        wide = row->source;
        wide.fields = Widened(row->source.fields);
        wide.kinds = Widened(row->source.kinds);
        outputs.FillInPlace(wide, *outcome, texts);
        sink.Row(wide, *outcome, texts);
    }
    sink.Finish();
}

void TableDocument::SaveCsv(const std::string& path, Encoding encoding, bool margins) const {
    if (encoding == Encoding::Windows1251) {
        for (const std::string& name : outputPlaces_.empty() ? header_ : fullHeader_) {
            CheckWindows1251(name, 0);
        }
        for (const std::unique_ptr<Row>& row : rows_) {
            for (const std::string& field : row->source.fields) {
                CheckWindows1251(field, row->outcome.rowNumber);
            }
        }
    }
    try {
        OutputFile file(path);
        std::ostream out(&file);
        CsvRowSink sink(out, CsvShape{';', encoding, encoding != Encoding::Windows1251});
        CheckDecimalSeparator(options_.decimalSeparator, nullptr, sink);
        try {
            Write(sink, margins);
        } catch (const OutputError&) {
            if (!file.message().empty()) throw OutputError(file.message());
            throw;
        }
        file.Commit();
    } catch (const std::exception& error) {
        throw TableError(error.what());
    }
}

void TableDocument::SaveXlsx(const std::string& path, bool margins) const {
    try {
        WorkbookRowSink sink(path, sheetName_, options_.decimalSeparator);
        Write(sink, margins);
    } catch (const std::exception& error) {
        throw TableError(error.what());
    }
}

}  // namespace tarvex::table
