// The table in memory that the table window edits: it reads and saves a
// table as tarvex-calc processes it, and recalculates what is edited.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "table/row_processor.h"
#include "table/table_document.h"
#include "tests/file_helpers.h"

namespace tarvex::table {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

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

TableLoadOptions Comma() {
    TableLoadOptions options;
    options.decimalSeparator = U',';
    return options;
}

class TableDocumentTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tarvex_document_" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Written(const std::string& name, const std::string& bytes) const {
        WriteFile(folder_ / name, bytes);
        return Path(name);
    }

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

TEST_F(TableDocumentTest, SavesWhatTarvexCalcWritesForTheSameTable) {
    // A byte that is not UTF-8 in a table read as UTF-8: that row's error, the byte shown.
    const std::string broken =
        "name;length;width;height;mass\nbad \xFF;300;200;100;3\nok;1;1;1;1\n";
    for (const auto& [table, encoding] :
         {std::pair{kTricky, Encoding::Auto}, std::pair{broken, Encoding::Utf8}}) {
        for (const bool margins : {false, true}) {
            std::istringstream in("\xEF\xBB\xBF" + table);
            std::ostringstream expected;
            ProcessOptions options;
            options.decimalSeparator = U',';
            options.encoding = encoding;
            options.margins = margins;
            ProcessCsv(in, expected, options);

            TableLoadOptions load = Comma();
            load.encoding = encoding;
            const TableDocument document = TableDocument::Load(Written("in.csv", table), load);
            document.SaveCsv(Path("out.csv"), Encoding::Utf8, margins);
            EXPECT_EQ(ReadFile(folder_ / "out.csv"), expected.str()) << table << margins;
        }
    }
}

TEST_F(TableDocumentTest, EditsRecalculateAndRowsKeepTheirPlaces) {
    TableDocument document = TableDocument::Load(Written("in.csv", kTricky), Comma());
    EXPECT_EQ(document.outcome(1).error, "'' is not a valid floating point value");
    document.SetField(1, 3, "100");
    document.SetField(1, 4, "3");
    EXPECT_EQ(document.outcome(1).error, "");
    EXPECT_EQ(document.outcome(1).result.compressionForceText, "617,4");

    document.InsertRow(0);
    EXPECT_EQ(document.fields(0), std::vector<std::string>(6));
    EXPECT_EQ(document.outcome(0).error, "'' is not a valid floating point value");
    document.RemoveRow(2);
    // A document handed on (to the window's thread, say) keeps its rows whole.
    const TableDocument moved = std::move(document);
    ASSERT_EQ(moved.rowCount(), 5u);
    for (std::size_t row = 0; row < moved.rowCount(); ++row) {
        // What the row reports are made from points at the row itself.
        EXPECT_EQ(moved.outcome(row).rowNumber, row + 1);
        EXPECT_EQ(moved.outcome(row).fields, &moved.fields(row));
        EXPECT_EQ(moved.outcome(row).header, &moved.header());
    }
    EXPECT_EQ(moved.fields(1)[0], "a; b");
    EXPECT_EQ(moved.fields(2)[0], "blank extras");
}

TEST_F(TableDocumentTest, ErrorsAreWordedAsTarvexCalcWordsThem) {
    EXPECT_EQ(LoadError(Path("")), "cannot read '" + Path("") + "': Is a directory");
    EXPECT_EQ(LoadError(Path("none.csv")),
              "cannot open '" + Path("none.csv") + "': No such file or directory");
    const std::string noMass = Written("no_mass.csv", "length;width;height\n1;2;3\n");
    EXPECT_EQ(LoadError(noMass), "'" + noMass + "': the header lacks the required column mass");
    const std::string commas = Written("commas.csv", "length,width,height,mass\n1,2,3,4\n");
    try {
        TableDocument::Load(commas, Comma());
        ADD_FAILURE() << "loaded";
    } catch (const TableError& error) {
        EXPECT_STREQ(error.what(), ("'" + commas +
                                    "': the decimal separator ',' is also the header's delimiter "
                                    "',', so numbers would split into columns; give another "
                                    "separator with --decimal-separator or delimit the table "
                                    "otherwise")
                                       .c_str());
    }
    const std::string zip = Written("book.csv", std::string("PK\x03\x04", 4) + "rest");
    // Read as a workbook by its first bytes, whatever its name.
    EXPECT_EQ(LoadError(zip), "'" + zip +
                                  "': the file is not a readable workbook: its zip archive is "
                                  "broken (Not a zip archive)");

    const TableDocument headerOnly =
        TableDocument::Load(Written("header.csv", "Name;Length;Width;Height;Mass\n"), {});
    EXPECT_EQ(headerOnly.header(),
              (std::vector<std::string>{"Name", "Length", "Width", "Height", "Mass"}));
    EXPECT_EQ(headerOnly.rowCount(), 0u);
}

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

TEST_F(TableDocumentTest, Windows1251RefusesWhatItCannotWrite) {
    TableDocument document =
        TableDocument::Load(Written("in.csv", "name;length;width;height;mass\nящик;1;1;1;1\n"), {});
    const std::string out = Written("out.csv", "old");
    document.SaveCsv(out, Encoding::Windows1251, false);
    EXPECT_EQ(ReadFile(out).substr(0, 9), "name;leng");
    EXPECT_EQ(ReadFile(out).substr(ReadFile(out).find('\n') + 1, 5), "\xFF\xF9\xE8\xEA;");

    document.SetField(0, 0, "ящик ä");
    try {
        document.SaveCsv(out, Encoding::Windows1251, false);
        FAIL() << "saved";
    } catch (const TableError& error) {
        EXPECT_STREQ(error.what(),
                     "row 1 holds 'ä', which Windows-1251 cannot write; save the table as UTF-8");
    }
    EXPECT_EQ(ReadFile(out).substr(0, 9), "name;leng");  // the old file stays
}

}  // namespace
}  // namespace tarvex::table
