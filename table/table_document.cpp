#include "table/table_document.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/grade_assessment.h"
#include "engine/utf8.h"
#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "table/csv_reader.h"
#include "table/csv_writer.h"

namespace tarvex::table {

namespace {

namespace fs = std::filesystem;

// How often, in rows, a load tells its progress and looks for a cancel.
constexpr std::size_t kProgressRows = 1024;

constexpr std::size_t kBlockRows = 4096;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

TableError Failure(std::string message) { return TableError(EscapeForMessage(message)); }

// The file's first bytes are a zip archive's: a workbook, whatever its name.
bool LooksLikeWorkbook(std::istream& in) {
    char signature[4] = {};
    in.read(signature, sizeof signature);
    const bool zip = in.gcount() == 4 && std::string_view(signature, 4) == "PK\x03\x04";
    in.clear();
    in.seekg(0);
    return zip;
}

// The messages of tarvex-calc's row processor, word for word.
std::string InvalidRowMessage(Encoding encoding) {
    if (encoding == Encoding::Utf8)
        return "the row is not valid UTF-8; try --encoding=windows-1251";
    return "the row is not valid " + std::string(EncodingName(encoding));
}

void CheckSeparator(char32_t separator, char delimiter, Encoding encoding) {
    const auto text = [](char32_t c) { return EscapeForMessage(EncodeUtf8(c)); };
    if (separator == static_cast<unsigned char>(delimiter)) {
        throw SeparatorError("the decimal separator '" + text(separator) +
                             "' is also the header's delimiter '" + text(separator) +
                             "', so numbers would split into columns; give another "
                             "separator with --decimal-separator or delimit the table otherwise");
    }
    if (!CanEncode(separator, encoding)) {
        throw SeparatorError("the decimal separator '" + text(separator) +
                             "' cannot be written in " + std::string(EncodingName(encoding)) +
                             ", the encoding of the input");
    }
}

std::string MarginColumnText(const RowMarginTexts& texts, std::string_view column) {
    if (column == "max_stack") return texts.maxStack;
    if (column == "max_mass") return texts.maxMass;
    if (column == "burst_margin") return texts.burstMargin;
    if (column == "tear_margin") return texts.tearMargin;
    if (column == "edge_crush_margin") return texts.edgeCrushMargin;
    return {};
}

// The first text of the table that Windows-1251 cannot write, for the message.
void CheckWindows1251(std::string_view text, std::size_t rowNumber) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = text.substr(i, length);
        const std::optional<char32_t> c = DecodeSingleCharacter(character);
        if (c && !CanEncode(*c, Encoding::Windows1251)) {
            const std::string where =
                rowNumber == 0 ? "the header" : "row " + std::to_string(rowNumber);
            throw Failure(where + " holds '" + std::string(character) +
                          "', which Windows-1251 cannot write; save the table as UTF-8");
        }
        i += length;
    }
}

}  // namespace

RowMarginTexts MarginTextsOf(const RowOutcome& outcome, char32_t decimalSeparator) {
    RowMarginTexts texts;
    if (!outcome.error.empty() || !outcome.inputRead || outcome.result.gradeIndex == 0) {
        return texts;
    }
    const GradeAssessment reported =
        AssessGrade(outcome.input, outcome.result, outcome.result.gradeIndex);
    if (reported.maxStackCount) texts.maxStack = std::to_string(*reported.maxStackCount);
    texts.maxMass = MassLimitText(reported.maxMass, decimalSeparator);
    texts.burstMargin = tarvex::MarginText(reported.burstMargin, decimalSeparator);
    texts.tearMargin = tarvex::MarginText(reported.tearMargin, decimalSeparator);
    // Where edge crush takes no part, the calculation's own words, as the
    // grade margins dialog shows them.
    texts.edgeCrushMargin = reported.edgeCrushMargin
                                ? tarvex::MarginText(*reported.edgeCrushMargin, decimalSeparator)
                                : outcome.result.edgeCrushText;
    return texts;
}

TableDocument::TableDocument(std::vector<std::string> header, char32_t decimalSeparator)
    : TableDocument(std::make_unique<std::vector<std::string>>(std::move(header)),
                    decimalSeparator) {}

TableDocument::TableDocument(std::unique_ptr<std::vector<std::string>> header,
                             char32_t decimalSeparator)
    : header_(std::move(header)),
      columns_(ColumnMap::FromHeader(*header_)),
      separator_(decimalSeparator) {}

TableDocument::TableDocument(TableDocument&&) noexcept = default;
TableDocument& TableDocument::operator=(TableDocument&&) noexcept = default;
TableDocument::~TableDocument() = default;

TableDocument::Row& TableDocument::RowStore::NewRow() {
    if (blocks_.empty() || blocks_.back().size() == kBlockRows) {
        blocks_.emplace_back().reserve(kBlockRows);
    }
    return blocks_.back().emplace_back();
}

void TableDocument::RowStore::DropLast() { blocks_.back().pop_back(); }

void TableDocument::Renumber(std::size_t first) {
    for (std::size_t i = first; i < rows_.size(); ++i) rows_[i]->outcome.rowNumber = i + 1;
}

TableDocument TableDocument::Load(const std::string& path, const TableLoadOptions& options,
                                  const TableProgress& progress) {
    const fs::path file = platform::PathFromUtf8(path);
    // A folder opens on POSIX systems and fails at the first read, while
    // Windows refuses to open it: the same message on both, as tarvex-calc's.
    std::error_code ignored;
    if (fs::is_directory(file, ignored)) {
        throw Failure("cannot read " + Quoted(path) + ": " +
                      std::generic_category().message(EISDIR));
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        const int code = errno;
        throw Failure("cannot open " + Quoted(path) + ": " +
                      (code != 0 ? std::generic_category().message(code) : "open failed"));
    }
    if (LooksLikeWorkbook(in)) {
        throw Failure(Quoted(path) + ": reading workbooks is not available in this build");
    }
    const std::size_t total = static_cast<std::size_t>(fs::file_size(file, ignored));
    const auto tell = [&](std::size_t done) {
        if (progress && !progress(done, total)) throw TableCancelled();
    };
    tell(0);

    // The row processor's steps, each row read straight into its place: the
    // same checks and messages as tarvex-calc, without writing the table out.
    CsvReader reader(in, options.encoding);
    auto header = std::make_unique<std::vector<std::string>>();
    try {
        if (!reader.ReadHeader(*header)) {
            throw HeaderError(
                "the input is empty; a header line with the column names is expected");
        }
        CheckSeparator(options.decimalSeparator, reader.delimiter(), reader.encoding());
        for (std::string& name : *header) {
            if (!IsValidUtf8(name)) name = EscapeInvalidBytes(name);
        }
        TableDocument document(std::move(header), options.decimalSeparator);
        const std::size_t width = document.header_->size();
        for (;;) {
            Row& row = document.store_.NewRow();
            row.fields.reserve(width);
            if (!reader.ReadRecord(row.fields, width)) {
                document.store_.DropLast();
                break;
            }
            RowOutcome& outcome = row.outcome;
            outcome.rowNumber = document.rows_.size() + 1;
            outcome.lineNumber = reader.recordLine();
            outcome.header = document.header_.get();
            outcome.fields = &row.fields;
            if (reader.recordUndecodable()) {
                // Shown, not passed on: the bytes that do not decode become \xNN.
                for (std::string& field : row.fields) {
                    if (!IsValidUtf8(field)) field = EscapeInvalidBytes(field);
                }
                outcome.error = InvalidRowMessage(reader.encoding());
            } else if (reader.extraText()) {
                outcome.error = "the row has " + std::to_string(reader.fieldCount()) +
                                " fields but the header has " + std::to_string(width);
            } else if (reader.recordUnterminated()) {
                outcome.error = "the row ends inside a quoted field";
            } else {
                document.Evaluate(row);
            }
            document.rows_.push_back(&row);
            if (outcome.rowNumber % kProgressRows == 0) {
                const std::streamoff at = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
                tell(at > 0 ? static_cast<std::size_t>(at) : 0);
            }
        }
        tell(total);
        return document;
    } catch (const CsvReadError& error) {
        throw Failure("cannot read " + Quoted(path) + ": " + error.what());
    } catch (const CsvError& error) {
        throw Failure(Quoted(path) + ": " + error.what());
    } catch (const HeaderError& error) {
        throw Failure(Quoted(path) + ": " + error.what());
    } catch (const SeparatorError& error) {
        throw Failure(Quoted(path) + ": " + error.what());
    }
}

void TableDocument::Evaluate(Row& row) const {
    EvaluateRow(row.fields, columns_, separator_, row.outcome);
    // As tarvex-calc shows it: no control character reaches the user.
    if (!row.outcome.error.empty() && NeedsEscape(row.outcome.error)) {
        row.outcome.error = EscapeForMessage(row.outcome.error);
    }
}

void TableDocument::SetField(std::size_t row, std::size_t column, std::string text) {
    Row& changed = *rows_.at(row);
    changed.fields.at(column) = std::move(text);
    Evaluate(changed);
}

void TableDocument::InsertRow(std::size_t at) {
    Row& row = store_.NewRow();
    row.fields.resize(header_->size());
    row.outcome.header = header_.get();
    row.outcome.fields = &row.fields;
    Evaluate(row);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), &row);
    Renumber(at);
}

void TableDocument::RemoveRow(std::size_t at) {
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
    Renumber(at);
}

void TableDocument::SaveCsv(const std::string& path, Encoding encoding, bool margins) const {
    if (encoding == Encoding::Windows1251) {
        if (!CanEncode(separator_, Encoding::Windows1251)) {
            throw Failure("the decimal separator '" + EncodeUtf8(separator_) +
                          "' cannot be written in Windows-1251; save the table as UTF-8");
        }
        for (const std::string& name : *header_) CheckWindows1251(name, 0);
        for (const Row* row : rows_) {
            for (const std::string& field : row->fields) {
                CheckWindows1251(field, row->outcome.rowNumber);
            }
        }
    }
    std::ostringstream out(std::ios::binary);
    {
        CsvWriter writer(out, ';', encoding);
        if (encoding != Encoding::Windows1251) writer.ByteOrderMark();
        for (const std::string& name : *header_) writer.Field(name);
        for (const char* name : kResultColumns) writer.Field(name);
        if (margins) {
            for (const char* name : kMarginColumns) writer.Field(name);
        }
        writer.EndRecord();
        for (const Row* row : rows_) {
            for (const std::string& field : row->fields) writer.Field(field);
            const CalcResult& result = row->outcome.result;
            for (std::string CalcResult::*text : kResultTexts) writer.Field(result.*text);
            writer.Field(row->outcome.error);
            if (margins) {
                const RowMarginTexts texts = MarginTextsOf(row->outcome, separator_);
                for (const char* name : kMarginColumns) writer.Field(MarginColumnText(texts, name));
            }
            writer.EndRecord();
        }
        writer.Flush();
    }
    const std::string bytes = std::move(out).str();

    const fs::path given = platform::PathFromUtf8(path);
    // A link is followed: the link stays and the file it names gets the table.
    fs::path target = platform::FollowLink(given);
    try {
        const platform::Folder folder(target.parent_path().empty() ? fs::path(".")
                                                                   : target.parent_path());
        platform::ReplaceFileAtomically(
            folder, platform::Utf8FromPath(target.filename()),
            {std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())});
    } catch (const platform::FileError& error) {
        throw Failure("cannot write " + Quoted(path) + ": " +
                      std::generic_category().message(error.error()));
    }
}

void TableDocument::SaveXlsx(const std::string& path, bool /*margins*/) const {
    throw Failure(Quoted(path) + ": writing workbooks is not available in this build");
}

}  // namespace tarvex::table
