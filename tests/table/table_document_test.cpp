// The table in memory that the table window edits: it reads and saves a
// table as tarvex-calc processes it, and recalculates what is edited.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/utf8_path.h"
#include "table/row_processor.h"
#include "tests/table/process_csv.h"
#include "table/table_document.h"
#include "tests/file_helpers.h"
#include "tests/table/workbook_parts.h"

namespace tarvex::table {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Loads tables into a TableDocument, edits and saves them, and checks the result against a run of
// ProcessCsvStream on the same table. The expected files are thus mostly computed by ProcessedCsv,
// not written out, so the document and the command-line processing cannot part ways unseen. The
// fixture gives each test a scratch folder, where Written puts the inputs and Path names the
// outputs. Further tests cover recalculation after edits, cancelling a load, the wording of
// errors, and tables that are saved, reopened and edited.
const std::string kData = std::string(TARVEX_SOURCE_DIR) + "/tests/table/data/";

// Rows that each take a rule of their own: quotes, CRLF, a blank line, a
// short row, extra fields with and without text, an open quote at the end.
const std::string kTricky =
    "name;length;width;height;mass;board\r\n"
    "\"a; b\";300;200;100;3;Пятислойный\r\n"
    "\n"
    "short;300;200\n"
    "blank extras;300;200;100;3;0;; \n"
    "extra text;300;200;100;3;0;x\n"
    "\"open;300;200;100;3;0\n";

// The folder is made before and removed after each test, so files such as in.csv and out.csv can
// be reused by name without one test seeing another's.
class TableDocumentTest : public testing::Test {
protected:
    void SetUp() override { folder_ = testing_support::NewScratchFolder("tarvex_table_document"); }
    void TearDown() override { fs::remove_all(folder_); }

    // TableDocument takes paths as UTF-8 strings, so the folder's path is converted here and not
    // handed over as it is.
    std::string Path(const std::string& name) const {
        return platform::Utf8FromPath(folder_ / name);
    }
    // Returns the path of the file just written, which lets a test write and load in one
    // expression.
    std::string Written(const std::string& name, const std::string& bytes) const {
        WriteFile(folder_ / name, bytes);
        return Path(name);
    }

    // Turns the outcome of a load into a text: the message of a TableError, or 'no error' if it
    // succeeded. An exception of another type passes through and fails the test.
    static std::string LoadError(const std::string& path) {
        try {
            TableDocument::Load(path, {});
        } catch (const TableError& error) {
            return error.what();
        }
        return "no error";
    }

    fs::path folder_;
};

TableLoadOptions WithSeparator(char32_t separator) {
    TableLoadOptions options;
    options.decimalSeparator = separator;
    return options;
}

// The yardstick for saved files: the bytes in csv go through the stream processing with the
// encoding left to detection, and the output is what SaveCsv has to match.
std::string ProcessedCsv(const std::string& csv, char32_t separator, bool margins = false) {
    std::istringstream in(csv);
    std::ostringstream out;
    ProcessOptions options;
    options.decimalSeparator = separator;
    options.margins = margins;
    ProcessCsvStream(in, out, options);
    return out.str();
}

TEST_F(TableDocumentTest, SavesWhatTarvexCalcWrites) {
    // Starts with the three-byte UTF-8 mark, which the processed output carries on; that is why a
    // file saved as UTF-8 can be compared whole.
    const std::string csv = ReadFile(kData + "workbook_source.csv");  // ';', UTF-8 with a mark
    // The workbook must give the same table as the CSV, so both are held against the one processed
    // CSV text.
    for (const char* file : {"workbook_source.csv", "xlsxwriter.xlsx"}) {
        SCOPED_TRACE(file);
        const TableDocument document = TableDocument::Load(kData + file, WithSeparator(U'.'));
        EXPECT_EQ(document.rowCount(), 9u);
        EXPECT_EQ(document.fields(1)[4], "9.2");
        EXPECT_EQ(document.outcome(1).result.gradeText, "Т-24");
        EXPECT_EQ(document.outcome(6).error, "Floating point division by zero");
        for (const bool margins : {false, true}) {
            document.SaveCsv(Path("saved.csv"), Encoding::Utf8, margins);
            EXPECT_EQ(ReadFile(Path("saved.csv")), ProcessedCsv(csv, U'.', margins));
        }
        // Windows-1251 as tarvex-calc writes an input in that encoding.
        OutputEncoder encoder(Encoding::Windows1251);
        // The first three bytes, the mark, are dropped, since Windows-1251 has no character for
        // it.
        const std::string windows1251(encoder.Encode(csv.substr(3)));
        document.SaveCsv(Path("saved.csv"), Encoding::Windows1251, false);
        EXPECT_EQ(ReadFile(Path("saved.csv")), ProcessedCsv(windows1251, U'.'));
        // A workbook saved and read again holds the same table.
        document.SaveXlsx(Path("saved.xlsx"), false);
        const TableDocument again = TableDocument::Load(Path("saved.xlsx"), WithSeparator(U'.'));
        // The loop reads both documents by the same row index, so a missing row must stop the test
        // first.
        ASSERT_EQ(again.rowCount(), document.rowCount());
        for (std::size_t row = 0; row < again.rowCount(); ++row) {
            const std::vector<std::string>& fields = document.fields(row);
            EXPECT_TRUE(std::equal(fields.begin(), fields.end(), again.fields(row).begin()));
        }
        // The CSV text says nothing of types, yet the mass has to be saved as a number cell and
        // the name as a text cell for the workbook to be read back this way.
        EXPECT_EQ(again.kind(1, 4), CellKind::Number);
        EXPECT_EQ(again.kind(1, 0), CellKind::Text);
    }
}

TEST_F(TableDocumentTest, EditsRecalculateTheirRow) {
    WriteFile(folder_ / "t.csv", "name;length;width;height;mass\nbox;300;200;100;3\n");
    TableDocument document = TableDocument::Load(Path("t.csv"), WithSeparator(U','));
    EXPECT_EQ(document.outcome(0).result.compressionForceText, "617,4");
    // Four times the mass gives four times the force: 617,4 * 12 / 3 = 2469,6.
    document.SetField(0, 4, "12");
    EXPECT_EQ(document.outcome(0).result.compressionForceText, "2469,6");
    // The outcome refers to the document's own fields, so the edit must be seen through it as
    // well.
    EXPECT_EQ(*document.outcome(0).fields,
              (std::vector<std::string>{"box", "300", "200", "100", "12"}));
    // A bad edit is no exception: the text is kept and the row carries the error until it is
    // edited again.
    document.SetField(0, 2, "0,5x");
    EXPECT_EQ(document.outcome(0).error, "'0,5x' is not a valid floating point value");

    // The new row goes before the given index and has one empty field for each of the five
    // columns. It is calculated at once, so it reports the empty length as an invalid number.
    document.InsertRow(0);
    ASSERT_EQ(document.rowCount(), 2u);
    EXPECT_EQ(document.fields(0), (std::vector<std::string>(5)));
    EXPECT_EQ(document.outcome(0).error, "'' is not a valid floating point value");
    // The old row moved down, and its number, which counts from 1, has to move with it; removing
    // the new row brings it back to 1.
    EXPECT_EQ(document.outcome(1).rowNumber, 2u);
    document.RemoveRow(0);
    EXPECT_EQ(document.rowCount(), 1u);
    EXPECT_EQ(document.outcome(0).rowNumber, 1u);
    EXPECT_EQ(document.fields(0)[0], "box");
}

TEST_F(TableDocumentTest, FailuresAreOneMessageAndCancelStops) {
    try {
        TableDocument::Load(Path("none.csv"), {});
        FAIL() << "no TableError";
    } catch (const TableError& error) {
        EXPECT_EQ(error.what(),
                  "cannot open '" + Path("none.csv") + "': No such file or directory");
    }
    WriteFile(folder_ / "t.csv", "length;width;mass\n1;2;3\n");
    try {
        TableDocument::Load(Path("t.csv"), {});
        FAIL() << "no TableError";
    } catch (const TableError& error) {
        EXPECT_EQ(error.what(),
                  "'" + Path("t.csv") + "': the header lacks the required column height");
    }
    // Long enough for the load to report progress more than once, which the cancel on the second
    // call needs.
    std::string many = "length;width;height;mass\n";
    for (int i = 0; i < 5000; ++i) many += "300;200;100;3\n";
    WriteFile(folder_ / "many.csv", many);
    std::size_t calls = 0;
    // The callback says whether to go on: true on the first call, false on the second. The load
    // must then end with TableCancelled, a type of its own beside the TableError of real failures.
    EXPECT_THROW(TableDocument::Load(Path("many.csv"), {},
                                     [&calls](std::size_t done, std::size_t total) {
                                         EXPECT_LE(done, total);
                                         return ++calls < 2;
                                     }),
                 TableCancelled);
    // Exactly two calls show that the load did not ask again after being told to stop.
    EXPECT_EQ(calls, 2u);
    // Saving to a folder that is not there writes nothing and says why.
    const TableDocument document = TableDocument::Load(Path("many.csv"), {});
    // The missing folder must come back as a TableError from both kinds of save, so a caller needs
    // one handler.
    EXPECT_THROW(document.SaveXlsx(Path("no/such/folder.xlsx"), false), TableError);
    EXPECT_THROW(document.SaveCsv(Path("no/such/folder.csv"), Encoding::Utf8, false), TableError);
}

TEST_F(TableDocumentTest, SavesWhatTarvexCalcWritesForTheSameTable) {
    // A byte that is not UTF-8 in a table read as UTF-8: that row's error, the byte shown.
    const std::string broken =
        "name;length;width;height;mass\nbad \xFF;300;200;100;3\nok;1;1;1;1\n";
    // The second table holds the byte FF, so its encoding is named; the first leaves it to
    // detection. The same encoding goes to both ways of reading.
    for (const auto& [table, encoding] :
         {std::pair{kTricky, Encoding::Auto}, std::pair{broken, Encoding::Utf8}}) {
        for (const bool margins : {false, true}) {
            // The mark is put before the processed input alone, because its output then begins
            // with one, as SaveCsv's UTF-8 file does. The file that the document loads has none.
            std::istringstream in("\xEF\xBB\xBF" + table);
            std::ostringstream expected;
            ProcessOptions options;
            options.decimalSeparator = U',';
            options.margins = margins;
            ProcessCsvStream(in, expected, options, encoding);

            TableLoadOptions load = WithSeparator(U',');
            load.encoding = encoding;
            const TableDocument document = TableDocument::Load(Written("in.csv", table), load);
            document.SaveCsv(Path("out.csv"), Encoding::Utf8, margins);
            EXPECT_EQ(ReadFile(folder_ / "out.csv"), expected.str()) << table << margins;
        }
    }
}

TEST_F(TableDocumentTest, EditsRecalculateAndRowsKeepTheirPlaces) {
    TableDocument document = TableDocument::Load(Written("in.csv", kTricky), WithSeparator(U','));
    // The row 'short' has no height and no mass. They are filled with empty texts up to the
    // header's width, so the two edits below have fields to write to.
    EXPECT_EQ(document.outcome(1).error, "'' is not a valid floating point value");
    document.SetField(1, 3, "100");
    document.SetField(1, 4, "3");
    EXPECT_EQ(document.outcome(1).error, "");
    EXPECT_EQ(document.outcome(1).result.compressionForceText, "617,4");

    // Now six rows: the new one, "a; b", short, blank extras, extra text and the open quote. The
    // blank line of the input was never a row.
    document.InsertRow(0);
    EXPECT_EQ(document.fields(0), std::vector<std::string>(6));
    EXPECT_EQ(document.outcome(0).error, "'' is not a valid floating point value");
    // Index 2 is 'short' after the insertion, so five rows are left and 'blank extras' takes its
    // place.
    document.RemoveRow(2);
    // A document handed on (to the window's thread, say) keeps its rows whole.
    const TableDocument moved = std::move(document);
    ASSERT_EQ(moved.rowCount(), 5u);
    for (std::size_t row = 0; row < moved.rowCount(); ++row) {
        // What the row reports are made from points at the row itself.
        EXPECT_EQ(moved.outcome(row).rowNumber, row + 1);
        // Compares addresses, not contents: after the move the outcome has to point at the fields
        // of the new document, and likewise at its header. A pointer left at the old object would
        // show here.
        EXPECT_EQ(moved.outcome(row).fields, &moved.fields(row));
        EXPECT_EQ(moved.outcome(row).header, &moved.header());
    }
    EXPECT_EQ(moved.fields(1)[0], "a; b");
    EXPECT_EQ(moved.fields(2)[0], "blank extras");
}

TEST_F(TableDocumentTest, ErrorsAreWordedAsTarvexCalcWordsThem) {
    // An empty name leads to the scratch folder itself, so this is the case of a path that exists
    // but is no file.
    EXPECT_EQ(LoadError(Path("")), "cannot read '" + Path("") + "': Is a directory");
    EXPECT_EQ(LoadError(Path("none.csv")),
              "cannot open '" + Path("none.csv") + "': No such file or directory");
    const std::string noMass = Written("no_mass.csv", "length;width;height\n1;2;3\n");
    EXPECT_EQ(LoadError(noMass), "'" + noMass + "': the header lacks the required column mass");
    // Under a decimal comma the row 1,2,3,4 could be four numbers or fewer, so the load refuses
    // the table instead of choosing.
    const std::string commas = Written("commas.csv", "length,width,height,mass\n1,2,3,4\n");
    try {
        TableDocument::Load(commas, WithSeparator(U','));
        ADD_FAILURE() << "loaded";
    } catch (const TableError& error) {
        EXPECT_STREQ(error.what(), ("'" + commas +
                                    "': the decimal separator ',' is also the header's delimiter "
                                    "',', so numbers would split into columns; give another "
                                    "separator with --decimal-separator or delimit the table "
                                    "otherwise")
                                       .c_str());
    }
    // The four bytes that open a zip archive, with text after them that is no archive. The length
    // is given so that exactly these four are taken.
    const std::string zip = Written("book.csv", std::string("PK\x03\x04", 4) + "rest");
    // Read as a workbook by its first bytes, whatever its name.
    EXPECT_EQ(LoadError(zip), "'" + zip +
                                  "': the file is not a readable workbook: its zip archive is "
                                  "broken (Not a zip archive)");

    // A header without rows is a valid, empty table. Its names are kept as typed, capitals
    // included, although they are matched without regard to case.
    const TableDocument headerOnly =
        TableDocument::Load(Written("header.csv", "Name;Length;Width;Height;Mass\n"), {});
    EXPECT_EQ(headerOnly.header(),
              (std::vector<std::string>{"Name", "Length", "Width", "Height", "Mass"}));
    EXPECT_EQ(headerOnly.rowCount(), 0u);
}

// The callback stops the load at its third call, after two that let it go on, and the count proves
// that no further call follows.
TEST_F(TableDocumentTest, LoadCanBeCancelled) {
    std::string table = "length;width;height;mass\n";
    for (int i = 0; i < 5000; ++i) table += "300;200;100;3\n";
    const std::string path = Written("long.csv", table);
    std::size_t calls = 0;
    EXPECT_THROW(TableDocument::Load(path, {},
                                     [&](std::size_t done, std::size_t total) {
                                         EXPECT_LE(done, total);
                                         return ++calls < 3;
                                     }),
                 TableCancelled);
    EXPECT_EQ(calls, 3u);
}

// A workbook is asked before it unpacks its shared strings and its sheet, so
// a cancel stops it there, not only after a thousand rows or at the end.
TEST_F(TableDocumentTest, WorkbookLoadStopsBeforeItsSheetIsRead) {
    std::vector<std::size_t> done;
    EXPECT_THROW(TableDocument::Load(kData + "xlsxwriter.xlsx", {},
                                     [&done](std::size_t read, std::size_t) {
                                         done.push_back(read);
                                         return false;
                                     }),
                 TableCancelled);
    // One entry, with nothing read yet: the first question comes before any row, and the refusal
    // is obeyed at once.
    EXPECT_EQ(done, std::vector<std::size_t>{0});
}

TEST_F(TableDocumentTest, Windows1251RefusesWhatItCannotWrite) {
    TableDocument document =
        TableDocument::Load(Written("in.csv", "name;length;width;height;mass\nящик;1;1;1;1\n"), {});
    // The output file exists beforehand, so the save has to replace its content, not add to it.
    const std::string out = Written("out.csv", "old");
    document.SaveCsv(out, Encoding::Windows1251, false);
    EXPECT_EQ(ReadFile(out).substr(0, 9), "name;leng");
    // The word ящик is four bytes here, one for each letter, where UTF-8 would take eight; the
    // semicolon makes the fifth.
    EXPECT_EQ(ReadFile(out).substr(ReadFile(out).find('\n') + 1, 5), "\xFF\xF9\xE8\xEA;");

    // The last letter has no place in Windows-1251. The save must fail as a whole, naming the row
    // and the character, and not put a substitute in the file.
    document.SetField(0, 0, "ящик ä");
    try {
        document.SaveCsv(out, Encoding::Windows1251, false);
        FAIL() << "saved";
    } catch (const TableError& error) {
        EXPECT_STREQ(error.what(), "в строке 1 есть знак 'ä', которого нет в кодировке "
                                   "Windows-1251; сохраните таблицу в UTF-8");
    }
    EXPECT_EQ(ReadFile(out).substr(0, 9), "name;leng");  // the old file stays
}

}  // namespace
}  // namespace tarvex::table

namespace tarvex::table {
namespace {

// The saved table's mass of the first box, edited as in a spreadsheet.
std::string WithFirstMass(std::string csv, const std::string& from, const std::string& to) {
    // Replaces the first match and returns the text unchanged if there is none; the caller checks
    // that something did change.
    const std::size_t at = csv.find(from);
    return at == std::string::npos ? csv : csv.replace(at, from.size(), to);
}

// The base is already a gtest fixture, so the parameters come through WithParamInterface;
// TestWithParam would bring in testing::Test a second time. The pair is the header's language,
// true for Russian, and whether margins are saved.
class SavedTableTest : public TableDocumentTest,
                       public testing::WithParamInterface<std::tuple<bool, bool>> {};

// Save, reopen, edit, save: the same file as a fresh run of tarvex-calc on
// the edited saved file. The results come back once, with no old value left.
TEST_P(SavedTableTest, ReopenedEditedAndSavedIsAFreshRunOnTheEditedFile) {
    const auto [russian, margins] = GetParam();
    const std::string input = russian ? "Наименование;Длина, мм;Ширина, мм;Высота, мм;Масса, кг\n"
                                        "Ящик 1;300;200;100;3\nЯщик 2;380;280;300;12\n"
                                      : "name;length;width;height;mass\n"
                                        "box 1;300;200;100;3\nbox 2;380;280;300;12\n";
    const TableDocument original =
        TableDocument::Load(Written("in.csv", input), WithSeparator(U','));
    // The saved file holds the result columns, and with margins those too, so reopening it meets
    // columns that the input never had.
    original.SaveCsv(Path("saved.csv"), Encoding::Utf8, margins);
    const std::string saved = ReadFile(Path("saved.csv"));

    TableDocument reopened = TableDocument::Load(Path("saved.csv"), WithSeparator(U','));
    // The result columns are recognised and left out of the document's header, so index 4 is still
    // the mass in the edit that follows.
    EXPECT_EQ(reopened.header(), original.header());
    reopened.SetField(0, 4, "3,6");
    reopened.SaveCsv(Path("again.csv"), Encoding::Utf8, margins);

    // The semicolons around the numbers tie the match to whole fields after the name; the last one
    // is there because the results follow the mass.
    const std::string edited = WithFirstMass(saved, ";300;200;100;3;", ";300;200;100;3,6;");
    ASSERT_NE(edited, saved);
    // Margins are not asked for here: if the saved file has their columns, the run writes them for
    // that reason alone.
    const std::string fresh = ProcessedCsv(edited, U',');
    EXPECT_EQ(ReadFile(Path("again.csv")), fresh);
    // The mass went from 3 to 3,6, so the force is now 617,4 * 1,2, about 740,9, and the old text
    // may not be left anywhere.
    EXPECT_EQ(fresh.find("617,4"), std::string::npos) << "the old force survived";

    // A workbook saved and reopened holds the input columns alone too.
    reopened.SaveXlsx(Path("again.xlsx"), margins);
    const TableDocument book = TableDocument::Load(Path("again.xlsx"), WithSeparator(U','));
    EXPECT_EQ(book.header(), original.header());
    EXPECT_EQ(book.outcome(0).result.compressionForceText,
              reopened.outcome(0).result.compressionForceText);
}

// Two flags with two values each give four runs: either language, with and without margins.
INSTANTIATE_TEST_SUITE_P(Tables, SavedTableTest,
                         testing::Combine(testing::Bool(), testing::Bool()));

// The window shows its rows' errors in Russian whatever the header, yet saves
// what tarvex-calc writes for that header; an edited row is worded again.
TEST_F(TableDocumentTest, WindowCanAskForRussianMessagesWhateverTheHeader) {
    const std::string table =
        "length;width;height;mass;stack;thickness\n300;0;100;3;8;4\n300;200;100;3;150;4\n"
        "300;200;100;3;8;-1\n300;200;100;3;8;4;x\n300;200;100;3;8;4\n";
    TableLoadOptions options = WithSeparator(U',');
    // Has the thickness read, so that -1 in the third row is an error in this document.
    options.mckee = true;
    options.russianMessages = true;
    // With the byte order mark the window always writes.
    const std::string marked = "\xEF\xBB\xBF" + table;
    TableDocument document = TableDocument::Load(Written("t.csv", marked), options);
    // For each row the message in the header's language, then the one shown to the user. The
    // fourth row has seven fields under six columns, and the last is good, so both of its texts
    // are empty.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Floating point division by zero", "ширина равна нулю: деление на ноль"},
        {"'150' is not a valid stack value (a whole number from 0 to 100)",
         "число ящиков в штабеле — целое от 0 до 100, а не '150'"},
        {"'-1' is not a valid thickness value (a positive number of mm)",
         "толщина гофрокартона — положительное число мм, а не '-1'"},
        {"the row has 7 fields but the header has 6", "полей в строке 7, а в заголовке 6"},
        {"", ""},
    };
    ASSERT_EQ(document.rowCount(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(document.outcome(row).error, expected[row].first);
        // For this English header the shown text is the Russian one, while error keeps the wording
        // that is saved.
        EXPECT_EQ(document.shownError(row), expected[row].second);
    }
    document.SaveCsv(Path("saved.csv"), Encoding::Utf8, false);
    // The bad thickness is no error there: without the estimate's columns,
    // tarvex-calc reads no thickness.
    EXPECT_EQ(ReadFile(Path("saved.csv")), ProcessedCsv(marked, U','));

    // Column 2 is the height. The edit turns the good row into a failing one and must renew both
    // messages; the next edit, back to 100, must clear them again.
    document.SetField(4, 2, "0");
    EXPECT_EQ(document.outcome(4).error, "Floating point division by zero");
    EXPECT_EQ(document.shownError(4), "высота равна нулю: деление на ноль");
    document.SetField(4, 2, "100");
    EXPECT_EQ(document.shownError(4), "");

    // A Russian table needs no second wording.
    TableDocument russian = TableDocument::Load(
        Written("r.csv", "Длина;Ширина;Высота;Масса\n300;0;100;3\n"), options);
    EXPECT_EQ(russian.outcome(0).error, "ширина равна нулю: деление на ноль");
    // The error is Russian already, so the second text stays empty and shownError falls back on
    // the first.
    EXPECT_EQ(russian.outcome(0).russianError, "");
    EXPECT_EQ(russian.shownError(0), "ширина равна нулю: деление на ноль");

    // A workbook's sheet, read without being named, is named in Russian too.
    WriteFile(folder_ / "bad.xlsx",
              testing_support::PackWorkbook(testing_support::HiddenFirstSheetParts(
                  testing_support::SheetXml(testing_support::kRequiredHeaderRow),
                  testing_support::SheetXml("<row r=\"1\"><c t=\"s\"><v>0</v></c></row>"),
                  testing_support::kRequiredHeaderStrings)));
    // The sheet's one cell supplies just one of the required names, the length, so the other three
    // are listed. The message also says which sheet was read, since the user did not choose it.
    try {
        TableDocument::Load(Path("bad.xlsx"), options);
        FAIL() << "no error";
    } catch (const TableError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'" + Path("bad.xlsx") +
                      "': лист 'Видимый': в заголовке нет обязательных столбцов: Ширина, "
                      "Высота, Масса брутто");
    }
    // A CSV has no sheets, so its message goes straight from the file's name to the fault.
    WriteFile(folder_ / "bad.csv", "length;width\n1;2\n");
    try {
        TableDocument::Load(Path("bad.csv"), options);
        FAIL() << "no error";
    } catch (const TableError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'" + Path("bad.csv") +
                      "': в заголовке нет обязательных столбцов: Высота, Масса брутто");
    }
}

}  // namespace
}  // namespace tarvex::table
