/*
 * Adapts the CSV reader and writer to the row source and row sink interfaces. A source must have
 * read its header before a sink opens on it, since the delimiter and encoding are settled there.
 * The sink then expects Open, Header, the rows and Finish in that order.
 */
#include "table/csv_rows.h"

#include "table/output_columns.h"
#include "table/program_name.h"
#include "table/table_errors.h"

namespace tarvex::table {

CsvRowSource::CsvRowSource(std::istream& in, Encoding encoding, std::ostream* notices)
    : reader_(in, encoding), notices_(notices) {}

bool CsvRowSource::ReadHeader(std::vector<std::string>& header) {
    if (!reader_.ReadHeader(header)) return false;
    if (reader_.guessedWindows1251() && notices_ != nullptr) {
        *notices_ << kProgramName << ": reading the input as Windows-1251\n";
        notices_->flush();
    }
    // The reader passes on bytes that did not decode; escaping them here keeps the names valid
    // UTF-8 for later use.
    for (std::string& name : header) {
        if (!IsValidUtf8(name)) name = EscapeInvalidBytes(name);
    }
    return true;
}

std::string CsvRowSource::EmptyMessage(Language language) const {
    if (language == Language::Russian) {
        return "таблица пуста: первой строкой ожидаются названия столбцов";
    }
    return "the input is empty; a header line with the column names is expected";
}

std::string CsvRowSource::UndecodableMessage() const {
    if (reader_.encoding() == Encoding::Utf8)
        return "the row is not valid UTF-8; try --encoding=windows-1251";
    return "the row is not valid " + std::string(EncodingName(reader_.encoding()));
}

bool CsvRowSource::OutputByteOrderMark() const {
    // Kept when the input had it: spreadsheets need it to tell the encoding.
    // UTF-16 always gets one, as it cannot be read without.
    const Encoding encoding = reader_.encoding();
    return reader_.hadByteOrderMark() || encoding == Encoding::Utf16Le ||
           encoding == Encoding::Utf16Be;
}

void CsvRowSink::Open(const RowSource& source) {
    // A sink built with a shape already has its writer, and a second Open likewise keeps the first
    // shape.
    if (writer_) return;  // shaped as given
    shape_ = CsvShape{source.delimiter().value_or(';'), source.encoding().value_or(Encoding::Utf8),
                      source.OutputByteOrderMark()};
    writer_.emplace(out_, shape_->delimiter, shape_->encoding);
}

void CsvRowSink::Header(const std::vector<std::string>& header, const OutputColumns& outputs) {
    // Row reads this copy, so Header must come before the first row.
    outputs_ = outputs;
    if (shape_->byteOrderMark) writer_->ByteOrderMark();
    writer_->Record(header, outputs.AppendedNames());
}

bool CsvRowSink::Flush() { return writer_->Flush(); }

void CsvRowSink::Finish() {
    // A stream's error state persists until cleared, so a write that failed earlier is also
    // reported here.
    if (!writer_->Flush()) throw OutputError("cannot write the output");
}

}  // namespace tarvex::table
