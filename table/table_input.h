#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "table/row_source.h"
#include "table/text_encoding.h"

namespace tarvex::table {

struct TableLoadOptions {
    char32_t decimalSeparator =
        U'.';  // for text cells and CSV fields; workbook number cells always read with '.'
    Encoding encoding = Encoding::Auto;  // CSV only
    std::string sheet;                   // workbook only; empty: the first worksheet
    bool mckee = false;                  // the McKee estimate of every row, as tarvex-calc --mckee
    // Header messages in Russian whatever the header's language, and each
    // row's error also in Russian (TableDocument::shownError), for the table
    // window; what a save writes keeps the header's language.
    bool russianMessages = false;
};

// A table to read: CSV, or a workbook recognised by its content (the zip
// signature at its start), not by its name. A CSV is read as it streams; a
// workbook is taken whole into memory, as its archive is read from the end.
class TableInput {
public:
    // Opens the file `path` (UTF-8). Throws TableError with the message
    // tarvex-calc shows ("cannot open 'PATH': REASON").
    static TableInput Open(const std::string& path, const TableLoadOptions& options,
                           std::ostream* notices = nullptr);
    // Reads `in`, named in messages as `name` (as "standard input").
    static TableInput FromStream(std::istream& in, std::string name,
                                 const TableLoadOptions& options, std::ostream* notices = nullptr);

    TableInput(TableInput&&) noexcept;
    TableInput& operator=(TableInput&&) noexcept;
    ~TableInput();

    RowSource& source();
    bool isWorkbook() const;
    // The sheet read, once the header is; empty for CSV.
    std::string sheetName() const;
    // How far reading has got, in bytes of the file (CSV) or of the sheet
    // (workbook), and the whole; the total is 0 when it is not known.
    std::size_t bytesRead() const;
    std::size_t bytesTotal() const;
    // A workbook calls `beforePiece` before it unpacks each piece of its sheet
    // or shared strings, so that a long reading can be stopped by a throw
    // there even where no row comes out; a CSV streams and needs none.
    void SetBeforePiece(std::function<void()> beforePiece);

    // The message tarvex-calc shows for a failure of reading or processing
    // this input: "cannot read NAME: REASON" when the stream failed,
    // "NAME: WHAT" for what the table holds, the message itself otherwise.
    std::string Message(const std::exception& error) const;

private:
    struct State;
    explicit TableInput(std::unique_ptr<State> state);
    void Start(std::istream& in, std::string name, const TableLoadOptions& options,
               std::ostream* notices);
    std::unique_ptr<State> state_;
};

}  // namespace tarvex::table
