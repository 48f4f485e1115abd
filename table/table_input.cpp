#include "table/table_input.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <streambuf>
#include <system_error>
#include <utility>

#include "platform/utf8_path.h"
#include "table/columns.h"
#include "table/csv_rows.h"
#include "table/row_processor.h"
#include "table/table_document.h"
#include "table/workbook_reader.h"

namespace tarvex::table {

namespace {

constexpr std::size_t kSignatureBytes = 4;

// A stream whose first bytes were read to tell a workbook from a CSV, handed
// on with those bytes in front. Takes what the stream has at hand, as the CSV
// reader expects, so that a pipe's rows still come through as they arrive.
class PrefixedInput final : public std::streambuf {
public:
    PrefixedInput(std::string prefix, std::streambuf* rest)
        : prefix_(std::move(prefix)), rest_(rest), buffer_(kBufferBytes) {
        setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
    }

protected:
    int_type underflow() override {
        std::streamsize available = rest_->in_avail();
        if (available <= 0) {
            if (traits_type::eq_int_type(rest_->sgetc(), traits_type::eof()))
                return traits_type::eof();
            available = std::max<std::streamsize>(rest_->in_avail(), 1);
        }
        const std::streamsize n =
            rest_->sgetn(buffer_.data(), std::min<std::streamsize>(available, kBufferBytes));
        if (n <= 0) return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(buffer_[0]);
    }
    std::streamsize showmanyc() override { return rest_->in_avail(); }

private:
    static constexpr std::streamsize kBufferBytes = 64 * 1024;
    std::string prefix_;
    std::streambuf* rest_;
    std::vector<char> buffer_;
};

// Up to `count` bytes from the start of `in`, as they come.
std::string ReadStart(std::streambuf* in, std::size_t count) {
    std::string start;
    while (start.size() < count) {
        const auto c = in->sbumpc();
        if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())) break;
        start += std::char_traits<char>::to_char_type(c);
    }
    return start;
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
    try {
        // Only an input that begins with the signature's first byte is looked
        // at further; every other one goes to the CSV reader untouched.
        const auto first = buffer->sgetc();
        if (std::char_traits<char>::eq_int_type(first, 'P')) {
            start = ReadStart(buffer, kSignatureBytes);
        }
    } catch (const std::ios_base::failure& failure) {
        throw TableError("cannot read " + state.name + ": " + failure.code().message());
    }
    if (!start.empty() && LooksLikeWorkbook(start)) {
        std::string archive = std::move(start);
        const WorkbookLimits limits;
        char chunk[64 * 1024];
        for (;;) {
            const std::streamsize n = buffer->sgetn(chunk, sizeof chunk);
            if (n <= 0) break;
            archive.append(chunk, static_cast<std::size_t>(n));
            if (archive.size() > limits.archiveBytes) {
                throw TableError(state.name + ": the workbook is larger than " +
                                 std::to_string(limits.archiveBytes >> 20) + " MiB");
            }
        }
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
    if (dynamic_cast<const CsvError*>(&error) != nullptr ||
        dynamic_cast<const HeaderError*>(&error) != nullptr ||
        dynamic_cast<const SeparatorError*>(&error) != nullptr ||
        dynamic_cast<const WorkbookError*>(&error) != nullptr) {
        return state_->name + ": " + error.what();
    }
    return error.what();
}

}  // namespace tarvex::table
