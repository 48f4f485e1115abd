// tarvex-calc on a table headed in Russian, and on its own output: the same
// results as English keys, from CSV and from a workbook, and the output
// columns once however often a table goes through.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cli/run_cli.h"
#include "platform/utf8_path.h"
#include "tests/file_helpers.h"
#include "tests/table/workbook_parts.h"

namespace tarvex::cli {
namespace {

namespace fs = std::filesystem;
using testing_support::PackWorkbook;
using testing_support::SheetXml;
using testing_support::WorkbookParts;
using testing_support::WriteFile;

// What one in-process run leaves behind. The two streams are kept apart so that a test can compare
// the output byte for byte while the error text only explains a failed status.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the front on an empty standard input, so a table has to come from a file named in the
// arguments. The vector is taken by value because the separator option is inserted into this copy,
// not into the caller's list.
CliRun RunCalc(std::vector<std::string> args) {
    // The decimal comma is set here for every run because the expected texts, such as "617,4",
    // contain it.
    args.insert(args.begin(), "--decimal-separator=,");
    // The views point into the strings of args, so the insertion above has to come first: changing
    // the vector afterwards could leave them dangling.
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(views, table::LocaleSeparator{}, in, out, err);
    return {status, out.str(), err.str()};
}

// The result columns of each output line: what follows the input's columns.
std::vector<std::string> ResultParts(const std::string& output, std::size_t inputColumns) {
    std::vector<std::string> parts;
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::size_t at = 0;
        // Each pass moves just past the next ';', so with 8 input columns the rest starts at the
        // ninth field. Quotes are not understood: an input field must not hold a ';' or a line
        // break.
        for (std::size_t i = 0; i < inputColumns; ++i) at = line.find(';', at) + 1;
        parts.push_back(line.substr(at));
    }
    return parts;
}

// Row c has a width of 0 and stands last, because the test below looks for the division error in
// the last result line.
const std::string kEnglish =
    "name;length;width;height;mass;stack;board;humid\n"
    "a;300;200;100;3;8;0;0\nb;400;300;250;15;12;1;1\nc;300;0;100;3;8;0;0\n";
// The same three boxes as in kEnglish. Rows a and b spell the board and the humidity in words,
// where kEnglish has 0 and 1; row c keeps the digits, so both spellings are covered.
const std::string kRussian =
    "Наименование;Длина, мм;Ширина, мм;Высота, мм;Масса брутто, кг;Штабель;Гофрокартон;"
    "Влажность 75-80%\n"
    "a;300;200;100;3;8;трехслойный;нет\nb;400;300;250;15;12;пятислойный;да\n"
    "c;300;0;100;3;8;0;0\n";

// An inline string keeps the text inside the cell, so no shared string table has to be filled. The
// text goes into the XML unescaped and must not hold '<' or '&'.
std::string Cell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
// A cell without a type attribute is numeric, and its value is written exactly as given, so
// "300.0" keeps its fraction in the file.
std::string Number(const std::string& ref, const std::string& value) {
    return "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
}

// kRussian as a workbook, with numbers as a Java export stores them ("8.0").
std::string RussianWorkbook() {
    const char* names[] = {"Наименование",     "Длина, мм", "Ширина, мм",  "Высота, мм",
                           "Масса брутто, кг", "Штабель",   "Гофрокартон", "Влажность 75-80%"};
    std::string rows = "<row r=\"1\">";
    // The column letter is 'A' + c, from A for 0 to H for 7; this works for single-letter columns
    // only.
    for (int c = 0; c < 8; ++c)
        rows += Cell(std::string(1, static_cast<char>('A' + c)) + "1", names[c]);
    rows += "</row>";
    // The values equal those of kRussian, but some carry ".0" and row b has "Пятислойный" and "ДА"
    // in other letter case; the results must still be the same.
    const char* data[][8] = {{"a", "300.0", "200", "100", "3", "8.0", "трехслойный", "нет"},
                             {"b", "400", "300", "250", "15", "12", "Пятислойный", "ДА"},
                             {"c", "300", "0", "100", "3", "8", "0", "0"}};
    for (int r = 0; r < 3; ++r) {
        // Row 1 holds the header, so data row 0 becomes sheet row 2.
        const std::string row = std::to_string(r + 2);
        rows += "<row r=\"" + row + "\">";
        for (int c = 0; c < 8; ++c) {
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + row;
            // The name is text in each row. The last two columns are text when longer than one
            // byte: "нет" takes six bytes in UTF-8, while the "0" of row c takes one and becomes a
            // number.
            const bool text = c == 0 || (c >= 6 && std::string(data[r][c]).size() > 1);
            rows += text ? Cell(ref, data[r][c]) : Number(ref, data[r][c]);
        }
        rows += "</row>";
    }
    return PackWorkbook(WorkbookParts(SheetXml(rows), ""));
}

class RussianCli : public testing::Test {
protected:
    void SetUp() override { folder_ = testing_support::NewScratchFolder("tarvex_russian_cli"); }
    void TearDown() override { fs::remove_all(folder_); }
    // Returns the UTF-8 path of the file just written, ready to be passed as an argument.
    std::string Written(const std::string& name, const std::string& bytes) const {
        WriteFile(folder_ / name, bytes);
        return Path(name);
    }
    // Only builds the name and creates nothing, so it also serves for files that a run is to
    // write.
    std::string Path(const std::string& name) const {
        return platform::Utf8FromPath(folder_ / name);
    }
    fs::path folder_;
};

TEST_F(RussianCli, RussianHeaderGivesTheResultsOfEnglishKeysFromCsvAndWorkbook) {
    const CliRun english = RunCalc({Written("en.csv", kEnglish)});
    const CliRun russian = RunCalc({Written("ru.csv", kRussian)});
    const CliRun book = RunCalc({Written("ru.xlsx", RussianWorkbook())});
    ASSERT_EQ(english.status, 0) << english.err;
    ASSERT_EQ(russian.status, 0) << russian.err;
    ASSERT_EQ(book.status, 0) << book.err;
    std::vector<std::string> expected = ResultParts(english.out, 8);
    // The one error in Russian words, the results as they are.
    ASSERT_EQ(expected.back(), "617,4;50,6;;;;;Floating point division by zero");
    // Only the error text is translated. Force and stacking mass stay, since they are filled in
    // before the division by the width fails.
    expected.back() = "617,4;50,6;;;;;ширина равна нулю: деление на ноль";
    EXPECT_EQ(ResultParts(russian.out, 8), expected);
    EXPECT_EQ(ResultParts(book.out, 8), expected);
    // ResultParts drops the header line, so the Russian headings of the result columns are checked
    // separately.
    EXPECT_NE(russian.out.find(";Усилие, Н;Масса груза, кг;"), std::string::npos);
}

// The first flag picks the Russian table instead of the English one, the second adds --margins.
class OwnOutputCli : public RussianCli,
                     public testing::WithParamInterface<std::tuple<bool, bool>> {};

// The output of a run, CSV or workbook, given back: the same table, the
// output columns once.
TEST_P(OwnOutputCli, GivesTheSameColumnsOnce) {
    const auto [russian, margins] = GetParam();
    const std::string input = Written("in.csv", russian ? kRussian : kEnglish);
    std::vector<std::string> extra;
    if (margins) extra.push_back("--margins");
    // Adds the same extra option to each run of a chain; otherwise a later pass would be asked for
    // other columns than the earlier one wrote.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun result = RunCalc(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    };
    const CliRun first = run({input});
    // Equal bytes show that the result columns in the input were taken as such and not appended a
    // second time.
    EXPECT_EQ(run({Written("first.csv", first.out)}).out, first.out);

    // The order matters: the second run reads the workbook that the first one writes.
    run({"--output=" + Path("first.xlsx"), input});
    run({"--output=" + Path("second.xlsx"), Path("first.xlsx")});
    EXPECT_EQ(run({Path("second.xlsx")}).out, run({Path("first.xlsx")}).out);
    // Read from the workbook, the table is the CSV's, ';' delimited with a mark.
    EXPECT_EQ(run({Path("first.xlsx")}).out, "\xEF\xBB\xBF" + first.out);
}

// Two flags with two values each give four cases.
INSTANTIATE_TEST_SUITE_P(Tables, OwnOutputCli, testing::Combine(testing::Bool(), testing::Bool()));

}  // namespace
}  // namespace tarvex::cli
