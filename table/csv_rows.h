#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <iterator>
#include <optional>
#include <span>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "table/csv_reader.h"
#include "table/csv_writer.h"
#include "table/row_sink.h"
#include "table/row_source.h"

namespace tarvex::table {

// A CSV table read from a stream (see CsvReader for the rules).
class CsvRowSource final : public RowSource {
public:
    // The notice of an input read as Windows-1251 goes to `notices` (none when null).
    CsvRowSource(std::istream& in, Encoding encoding, std::ostream* notices = nullptr);

    bool ReadHeader(std::vector<std::string>& header) override;
    bool ReadRow(InputRow& row, std::size_t width) override {
        if (!reader_.ReadRecord(row.fields, width)) return false;
        row.kinds.clear();
        row.fieldCount = reader_.fieldCount();
        row.extraText = reader_.extraText();
        row.unterminated = reader_.recordUnterminated();
        row.undecodable = reader_.recordUndecodable();
        row.line = reader_.recordLine();
        return true;
    }
    std::string EmptyMessage(Language language) const override;
    std::string UndecodableMessage() const override;
    std::optional<char> delimiter() const override { return reader_.delimiter(); }
    std::optional<Encoding> encoding() const override { return reader_.encoding(); }
    bool OutputByteOrderMark() const override;
    bool inputDrained() const override { return reader_.inputDrained(); }

private:
    CsvReader reader_;
    std::ostream* notices_;
};

// The shape of a CSV output: its delimiter, encoding and byte order mark.
struct CsvShape {
    char delimiter = ';';
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = true;
};

// Writes the processed table as CSV: the input's fields, the result texts, the
// error and the margin texts. Shaped like its input, or as given.
class CsvRowSink final : public RowSink {
public:
    // Shaped like the input: its delimiter, encoding and byte order mark.
    explicit CsvRowSink(std::ostream& out) : out_(out) {}
    CsvRowSink(std::ostream& out, const CsvShape& shape)
        : out_(out), shape_(shape), writer_(std::in_place, out, shape.delimiter, shape.encoding) {}

    void Open(const RowSource& source) override;
    std::optional<char> delimiter() const override { return shape_->delimiter; }
    std::optional<Encoding> encoding() const override { return shape_->encoding; }
    void Header(const std::vector<std::string>& header, const OutputColumns& outputs) override;
    void Row(const InputRow& row, const RowOutcome& outcome,
             const RowMarginTexts& margins) override {
        if (!outputs_->plain()) {
            // Some output columns stand in the row itself: append the rest.
            std::array<std::string_view, kOutputColumnCount> texts;
            std::size_t count = 0;
            for (const OutputColumn column : outputs_->appended())
                texts[count++] = OutputText(column, outcome, margins);
            writer_->Record(row.fields, std::span(texts.data(), count));
            return;
        }
        std::array<std::string_view, std::size(kResultTexts) + 1> results;
        for (std::size_t i = 0; i < std::size(kResultTexts); ++i)
            results[i] = outcome.result.*kResultTexts[i];
        results.back() = outcome.error;
        if (outputs_->margins()) {
            writer_->Record(row.fields, results, MarginFields(margins));
        } else {
            writer_->Record(row.fields, results);
        }
    }
    bool Flush() override;
    bool failed() const override { return !out_; }
    void Finish() override;

private:
    static std::array<std::string_view, kMarginTexts.size()> MarginFields(
        const RowMarginTexts& margins) {
        std::array<std::string_view, kMarginTexts.size()> fields;
        for (std::size_t i = 0; i < kMarginTexts.size(); ++i) fields[i] = margins.*kMarginTexts[i];
        return fields;
    }

    std::ostream& out_;
    std::optional<CsvShape> shape_;
    std::optional<CsvWriter> writer_;
    std::optional<OutputColumns> outputs_;
};

}  // namespace tarvex::table
