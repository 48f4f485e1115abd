#include "table/table_input.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/utf8_path.h"
#include "table/columns.h"
#include "table/csv_reader.h"
#include "table/csv_rows.h"
#include "table/table_errors.h"
#include "table/text_encoding.h"
#include "table/workbook_reader.h"

namespace tarvex::table {

namespace {

// What begins a workbook (a zip archive) and an OLE compound file (a workbook
// of Excel 97–2003, or any workbook saved with a password).
constexpr std::size_t kSignatureBytes = 4;
constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// How many bytes of byte order marks and blank lines are looked past for a
// workbook that some tool has put them in front of.
constexpr std::size_t kMaxPrefixBytes = 64;
// How much of the input is read at a time: of a workbook's archive, or of a
// CSV after the bytes that told it from a workbook.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

// A stream whose first bytes were read to tell a workbook from a CSV, handed
// on with those bytes in front. Takes what the stream has at hand, as the CSV
// reader expects, so that a pipe's rows still come through as they arrive.
class PrefixedInput final : public std::streambuf {
public:
    PrefixedInput(std::string prefix, std::streambuf* rest)
        : prefix_(std::move(prefix)), rest_(rest), buffer_(kReadChunkBytes) {
        setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
    }

protected:
    int_type underflow() override {
        const std::size_t n = ReadAtHand(*rest_, buffer_.data(), buffer_.size());
        if (n == 0) return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(buffer_[0]);
    }
    std::streamsize showmanyc() override { return rest_->in_avail(); }

private:
    std::string prefix_;
    std::streambuf* rest_;
    std::vector<char> buffer_;
};

// Up to `count` more bytes from `in` onto `start`, as they come.
void ReadMore(std::streambuf* in, std::size_t count, std::string& start) {
    for (; count > 0; --count) {
        const auto c = in->sbumpc();
        if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())) break;
        start += std::char_traits<char>::to_char_type(c);
    }
}

bool IsPrefixByte(int c) {
    switch (c) {
        case 0xEF:
        case 0xBB:
        case 0xBF:  // a UTF-8 byte order mark
        case 0xFE:
        case 0xFF:  // a UTF-16 one
        case ' ':
        case '\t':
        case '\r':
        case '\n': return true;
        default: return false;
    }
}

enum class Signature { None, Workbook, CompoundFile, PrefixedWorkbook };

// Reads as few bytes as tell what `in` holds: only an input that begins with
// the first byte of a signature, or with byte order marks and blank lines, is
// read further, so a pipe's rows still come through as they arrive. The bytes
// read are left in `start`.
Signature ReadSignature(std::streambuf* in, std::string& start) {
    using Traits = std::char_traits<char>;
    auto next = in->sgetc();
    if (Traits::eq_int_type(next, Traits::to_int_type(kCompoundFileSignature[0]))) {
        ReadMore(in, kCompoundFileSignature.size(), start);
        return start == kCompoundFileSignature ? Signature::CompoundFile : Signature::None;
    }
    while (start.size() < kMaxPrefixBytes && !Traits::eq_int_type(next, Traits::eof()) &&
           IsPrefixByte(static_cast<unsigned char>(Traits::to_char_type(next)))) {
        start += Traits::to_char_type(in->sbumpc());
        next = in->sgetc();
    }
    if (!Traits::eq_int_type(next, 'P')) return Signature::None;
    const std::size_t prefix = start.size();
    ReadMore(in, kSignatureBytes, start);
    if (!LooksLikeWorkbook(std::string_view(start).substr(prefix))) return Signature::None;
    return prefix == 0 ? Signature::Workbook : Signature::PrefixedWorkbook;
}

}  // namespace

struct TableInput::State {
    std::string name;  // as messages show it
    std::ifstream file;
    std::unique_ptr<PrefixedInput> prefixed;
    std::unique_ptr<std::istream> stream;
    std::unique_ptr<CsvRowSource> csv;
    std::unique_ptr<WorkbookRowSource> workbook;
    std::size_t fileBytes = 0;
    bool sheetNamed = false;  // --sheet chose the workbook's sheet
};

TableInput::TableInput(std::unique_ptr<State> state) : state_(std::move(state)) {}
TableInput::TableInput(TableInput&&) noexcept = default;
TableInput& TableInput::operator=(TableInput&&) noexcept = default;
TableInput::~TableInput() = default;

TableInput TableInput::Open(const std::string& path, const TableLoadOptions& options,
                            std::ostream* notices) {
    auto state = std::make_unique<State>();
    const std::string name = "'" + path + "'";
    // A folder opens on POSIX systems and fails at the first read, while
    // Windows refuses to open it: the same message on both.
    std::error_code ignored;
    const std::filesystem::path file = platform::PathFromUtf8(path);
    if (std::filesystem::is_directory(file, ignored)) {
        throw TableError("cannot read " + name + ": " + std::generic_category().message(EISDIR));
    }
    errno = 0;
    state->file.open(file, std::ios::binary);
    if (!state->file.is_open()) {
        const int code = errno;
        throw TableError("cannot open " + name + ": " +
                         (code != 0 ? std::generic_category().message(code) : "open failed"));
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ignored);
    state->fileBytes = ignored ? 0 : static_cast<std::size_t>(size);
    TableInput input(std::move(state));
    input.Start(input.state_->file, name, options, notices);
    return input;
}

TableInput TableInput::FromStream(std::istream& in, std::string name,
                                  const TableLoadOptions& options, std::ostream* notices) {
    TableInput input(std::make_unique<State>());
    input.Start(in, std::move(name), options, notices);
    return input;
}

void TableInput::Start(std::istream& in, std::string name, const TableLoadOptions& options,
                       std::ostream* notices) {
    State& state = *state_;
    state.name = std::move(name);
    std::streambuf* buffer = in.rdbuf();
    std::string start;
    std::string archive;
    const WorkbookLimits limits;
    try {
        switch (ReadSignature(buffer, start)) {
            case Signature::None: break;
            case Signature::CompoundFile:
                throw TableError(state.name +
                                 ": the file is an Excel 97–2003 workbook (.xls) or a "
                                 "password-protected workbook, which is not read; save it as "
                                 "an .xlsx workbook without a password");
            case Signature::PrefixedWorkbook:
                throw TableError(state.name + ": the file is a workbook with " +
                                 std::to_string(start.size() - kSignatureBytes) +
                                 " bytes before its start (a byte order mark or blank lines), "
                                 "which is not read; remove them, or save the workbook again");
            case Signature::Workbook: {
                archive = std::move(start);
                std::vector<char> chunk(kReadChunkBytes);
                for (;;) {
                    const std::streamsize n = buffer->sgetn(chunk.data(), kReadChunkBytes);
                    if (n <= 0) break;
                    archive.append(chunk.data(), static_cast<std::size_t>(n));
                    if (archive.size() > limits.archiveBytes) {
                        throw TableError(state.name + ": the workbook is larger than " +
                                         std::to_string(limits.archiveBytes >> 20) + " MiB");
                    }
                }
                break;
            }
        }
    } catch (const std::ios_base::failure& failure) {
        throw TableError("cannot read " + state.name + ": " + failure.code().message());
    }
    if (!archive.empty()) {
        state.sheetNamed = !options.sheet.empty();
        state.workbook = std::make_unique<WorkbookRowSource>(std::move(archive), options.sheet,
                                                             options.decimalSeparator, limits);
        return;
    }
    std::istream* csv = &in;
    if (!start.empty()) {
        state.prefixed = std::make_unique<PrefixedInput>(std::move(start), buffer);
        state.stream = std::make_unique<std::istream>(state.prefixed.get());
        csv = state.stream.get();
    }
    state.csv = std::make_unique<CsvRowSource>(*csv, options.encoding, notices);
}

RowSource& TableInput::source() {
    if (state_->workbook) return *state_->workbook;
    return *state_->csv;
}

bool TableInput::isWorkbook() const { return state_->workbook != nullptr; }

std::string TableInput::sheetName() const {
    return state_->workbook ? state_->workbook->sheetName() : std::string();
}

std::size_t TableInput::bytesRead() const {
    if (state_->workbook) return state_->workbook->bytesRead();
    if (!state_->file.is_open()) return 0;
    const auto position = state_->file.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
    return position < 0 ? 0 : std::min(static_cast<std::size_t>(position), state_->fileBytes);
}

std::size_t TableInput::bytesTotal() const {
    if (state_->workbook) return state_->workbook->bytesTotal();
    return state_->fileBytes;
}

void TableInput::SetBeforePiece(std::function<void()> beforePiece) {
    if (state_->workbook) state_->workbook->SetBeforePiece(std::move(beforePiece));
}

std::string TableInput::Message(const std::exception& error) const {
    if (dynamic_cast<const CsvReadError*>(&error) != nullptr) {
        return "cannot read " + state_->name + ": " + error.what();
    }
    // The sheet read without being named may not be the one the user thinks
    // of: a message about its header names it.
    const auto* header = dynamic_cast<const HeaderError*>(&error);
    if (state_->workbook && !state_->sheetNamed && header != nullptr) {
        const std::string sheet = (header->language() == Language::Russian ? "лист '" : "sheet '") +
                                  state_->workbook->sheetName() + "'";
        if (std::string_view(error.what()).find(sheet) == std::string_view::npos) {
            return state_->name + ": " + sheet + ": " + error.what();
        }
    }
    if (dynamic_cast<const CsvError*>(&error) != nullptr || header != nullptr ||
        dynamic_cast<const SeparatorError*>(&error) != nullptr ||
        dynamic_cast<const WorkbookError*>(&error) != nullptr) {
        return state_->name + ": " + error.what();
    }
    return error.what();
}

}  // namespace tarvex::table
