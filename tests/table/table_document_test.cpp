// The in-memory table of the window: loading, editing and saving through the
// same code as tarvex-calc.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/utf8_path.h"
#include "table/row_processor.h"
#include "table/table_document.h"
#include "tests/file_helpers.h"

namespace tarvex::table {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kData = std::string(TARVEX_SOURCE_DIR) + "/tests/table/data/";

class TableDocumentTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / "tarvex_table_document_test";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const std::string& name) const {
        return platform::Utf8FromPath(folder_ / name);
    }

    fs::path folder_;
};

std::string ProcessedCsv(const std::string& csv, char32_t separator, bool margins = false) {
    std::istringstream in(csv);
    std::ostringstream out;
    ProcessOptions options;
    options.decimalSeparator = separator;
    options.margins = margins;
    ProcessCsv(in, out, options);
    return out.str();
}

TEST_F(TableDocumentTest, SavesWhatTarvexCalcWrites) {
    const std::string csv = ReadFile(kData + "workbook_source.csv");  // ';', UTF-8 with a mark
    for (const char* file : {"workbook_source.csv", "xlsxwriter.xlsx"}) {
        SCOPED_TRACE(file);
        const TableDocument document =
            TableDocument::Load(kData + file, {.decimalSeparator = U'.'});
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
        const std::string windows1251(encoder.Encode(csv.substr(3)));
        document.SaveCsv(Path("saved.csv"), Encoding::Windows1251, false);
        EXPECT_EQ(ReadFile(Path("saved.csv")), ProcessedCsv(windows1251, U'.'));
        // A workbook saved and read again holds the same table.
        document.SaveXlsx(Path("saved.xlsx"), false);
        const TableDocument again =
            TableDocument::Load(Path("saved.xlsx"), {.decimalSeparator = U'.'});
        ASSERT_EQ(again.rowCount(), document.rowCount());
        for (std::size_t row = 0; row < again.rowCount(); ++row) {
            const std::vector<std::string>& fields = document.fields(row);
            EXPECT_TRUE(std::equal(fields.begin(), fields.end(), again.fields(row).begin()));
        }
        EXPECT_EQ(again.kind(1, 4), CellKind::Number);
        EXPECT_EQ(again.kind(1, 0), CellKind::Text);
    }
}

TEST_F(TableDocumentTest, EditsRecalculateTheirRow) {
    WriteFile(folder_ / "t.csv", "name;length;width;height;mass\nbox;300;200;100;3\n");
    TableDocument document = TableDocument::Load(Path("t.csv"), {.decimalSeparator = U','});
    EXPECT_EQ(document.outcome(0).result.compressionForceText, "617,4");
    document.SetField(0, 4, "12");
    EXPECT_EQ(document.outcome(0).result.compressionForceText, "2469,6");
    EXPECT_EQ(*document.outcome(0).fields,
              (std::vector<std::string>{"box", "300", "200", "100", "12"}));
    document.SetField(0, 2, "0,5x");
    EXPECT_EQ(document.outcome(0).error, "'0,5x' is not a valid floating point value");

    document.InsertRow(0);
    ASSERT_EQ(document.rowCount(), 2u);
    EXPECT_EQ(document.fields(0), (std::vector<std::string>(5)));
    EXPECT_EQ(document.outcome(0).error, "'' is not a valid floating point value");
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
    std::string many = "length;width;height;mass\n";
    for (int i = 0; i < 5000; ++i) many += "300;200;100;3\n";
    WriteFile(folder_ / "many.csv", many);
    std::size_t calls = 0;
    EXPECT_THROW(TableDocument::Load(Path("many.csv"), {},
                                     [&calls](std::size_t done, std::size_t total) {
                                         EXPECT_LE(done, total);
                                         return ++calls < 2;
                                     }),
                 TableCancelled);
    EXPECT_EQ(calls, 2u);
    // Saving to a folder that is not there writes nothing and says why.
    const TableDocument document = TableDocument::Load(Path("many.csv"), {});
    EXPECT_THROW(document.SaveXlsx(Path("no/such/folder.xlsx"), false), TableError);
    EXPECT_THROW(document.SaveCsv(Path("no/such/folder.csv"), Encoding::Utf8, false), TableError);
}

}  // namespace
}  // namespace tarvex::table
