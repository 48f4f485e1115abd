// The row processing of the command-line front, in-process.
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

#include "table/columns.h"
#include "table/csv_reader.h"
#include "table/row_processor.h"
#include "tests/table/process_csv.h"
#include "tests/table/case_name.h"

namespace tarvex::table {
namespace {

// Runs small and large CSV tables through ProcessCsvStream in memory and compares what comes out:
// the text written, the outcomes handed to onRow, the summary and the errors thrown. A row that
// cannot be read or calculated is expected to stay in the output with its message in the last
// column, while a faulty header has to stop the run before anything is written. Process serves the
// small tables with a chosen separator; ProcessObserved fixes the comma and also returns the
// summary, for the 3000 rows of ManyRows. The small tables' expected texts are spelled out, so a
// change of wording or rounding shows up here.
constexpr const char* kResultHeader = "force;stack_mass;edge_crush;burst;tear;grade;error";
// The texts of the window's start values with a comma as separator.
constexpr const char* kStartTexts = "617,4;50,6;2,2;1,1;8;Т-24;";

// Returns the whole output and, when asked, appends one outcome a row to outcomes. The vector is
// not cleared first, so a caller can gather several tables in it, as the test of the defaults
// does. The separator concerns the decimals alone; the field delimiter comes from the table
// itself, as the tab and comma cases show.
std::string Process(const std::string& input, char32_t separator,
                    std::vector<RowOutcome>* outcomes = nullptr) {
    std::istringstream in(input);
    std::ostringstream out;
    ProcessOptions options;
    options.decimalSeparator = separator;
    if (outcomes != nullptr) {
        options.onRow = [outcomes](const RowOutcome& outcome) {
            // The copy outlives the run, so its two pointers are cleared right after; the numbers
            // and texts in it stay usable once Process has returned.
            outcomes->push_back(outcome);
            // Both point into the processor's buffers.
            outcomes->back().header = nullptr;
            outcomes->back().fields = nullptr;
        };
    }
    ProcessCsvStream(in, out, options);
    return out.str();
}

// One table and the exact text it must become. The names go to gtest as parts of test names, so
// they have to be unique and free of spaces and punctuation.
struct ProcessCase {
    const char* name;
    char32_t separator;
    std::string input;
    std::string output;
};

class ProcessTableOverCsvTest : public testing::TestWithParam<ProcessCase> {};

// Compares the entire output as one string, so a wrong delimiter, quote, line ending or number of
// empty result fields fails the case just as a wrong value does.
TEST_P(ProcessTableOverCsvTest, WritesInputAndResults) {
    const ProcessCase& c = GetParam();
    EXPECT_EQ(Process(c.input, c.separator), c.output);
}

// The output header for a semicolon table with just the four required columns. Cases with other
// columns, another order or another delimiter build their own.
const std::string kHead = std::string("length;width;height;mass;") + kResultHeader + "\n";

// An error row has six empty results before its message, hence the seven semicolons after '3,0';
// padding adds to them, so 300;200 gets two more. A calculation that fails midway keeps what it
// had: with width 0 the force and stack mass stay and four results are empty. The force grows with
// the mass: 2,5 instead of 3 gives 617,4 * 2,5 / 3 = 514,5. Empty fields past the header are
// dropped, but one with text makes the row an error that counts all its fields, the empty ones
// too: 3;7; under four columns is reported as 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessTableOverCsvTest,
    testing::Values(
        ProcessCase{"StartValuesSemicolon", U',', "length;width;height;mass\n300;200;100;3\n",
                    kHead + "300;200;100;3;" + kStartTexts + "\n"},
        ProcessCase{"Tab", U',', "length\twidth\theight\tmass\n300\t200\t100\t3\n",
                    "length\twidth\theight\tmass\tforce\tstack_mass\tedge_crush\tburst\ttear\t"
                    "grade\terror\n300\t200\t100\t3\t617,4\t50,6\t2,2\t1,1\t8\tТ-24\t\n"},
        ProcessCase{"CommaWithDotSeparator", U'.', "length,width,height,mass\n300,200,100,3\n",
                    "length,width,height,mass,force,stack_mass,edge_crush,burst,tear,grade,"
                    "error\n300,200,100,3,617.4,50.6,2.2,1.1,8,Т-24,\n"},
        ProcessCase{"SemicolonSeparatorInACommaFile", U';',
                    "length,width,height,mass\n300,200,100,3;0\n",
                    "length,width,height,mass,force,stack_mass,edge_crush,burst,tear,grade,"
                    "error\n300,200,100,3;0,617;4,50;6,2;2,1;1,8,Т-24,\n"},
        ProcessCase{"SeparatorDecidesWhatIsANumber", U'.',
                    "length;width;height;mass\n300;200;100;3,0\n",
                    kHead + "300;200;100;3,0;;;;;;;'3,0' is not a valid floating point value\n"},
        ProcessCase{"MultibyteSeparator", U'٫', "length;width;height;mass\n300;200;100;2٫5\n",
                    kHead + "300;200;100;2٫5;514٫5;42٫2;2٫2;1٫1;8;Т-24;\n"},
        ProcessCase{"AnyOrderAnyCaseExtraColumnsCarried", U',',
                    "Name; MASS ;Height;Width;LENGTH;note\n"
                    "box A;3;100;200;300;\"x;\"\"y\"\"\nz\"\n",
                    std::string("Name; MASS ;Height;Width;LENGTH;note;") + kResultHeader + "\n" +
                        "box A;3;100;200;300;\"x;\"\"y\"\"\nz\";" + kStartTexts + "\n"},
        // Read as an ordinary character, a quote must still be doubled and
        // its field quoted when written.
        ProcessCase{"QuoteInsideUnquotedField", U',',
                    "name;length;width;height;mass\nbox 12\";300;200;100;3\n",
                    std::string("name;length;width;height;mass;") + kResultHeader + "\n" +
                        "\"box 12\"\"\";300;200;100;3;" + kStartTexts + "\n"},
        ProcessCase{"BadRowBetweenGoodOnes", U',',
                    "length;width;height;mass\n300;200;100;3\n300;abc;100;3\n300;200;100;3\n",
                    kHead + "300;200;100;3;" + kStartTexts + "\n" +
                        "300;abc;100;3;;;;;;;'abc' is not a valid floating point value\n" +
                        "300;200;100;3;" + kStartTexts + "\n"},
        ProcessCase{"FailingStepKeepsEarlierTexts", U',',
                    "length;width;height;mass\n300;0;100;3\n0;0;100;3\n1E400;200;100;3\n",
                    kHead + "300;0;100;3;617,4;50,6;;;;;Floating point division by zero\n" +
                        "0;0;100;3;617,4;50,6;;;;;Invalid floating point operation\n" +
                        "1E400;200;100;3;;;;;;;Floating point overflow\n"},
        ProcessCase{"OptionColumns", U',',
                    "length;width;height;mass;stack;board;cutouts;product_load;humid\n"
                    "300;200;100;3;8;0;0;0;1\n"
                    "300;200;100;3;8;Трехслойный;1;1;0\n",
                    std::string("length;width;height;mass;stack;board;cutouts;product_load;") +
                        "humid;" + kResultHeader + "\n" +
                        "300;200;100;3;8;0;0;0;1;1148,4;94,2;3;1,1;8;Т-24;\n" +
                        "300;200;100;3;8;Трехслойный;1;1;0;не проводится;не проводится;"
                        "не требуется;1,1;8;Т-24;\n"},
        ProcessCase{"BadOptionValuesNameTheColumn", U',',
                    "length;width;height;mass;stack;board;humid\n"
                    "300;200;100;3;101;0;0\n300;200;100;3;8;Двухслойный;0\n"
                    "300;200;100;3;8;1;ага\n300;200;100;3;-1;0;0\n",
                    std::string("length;width;height;mass;stack;board;humid;") + kResultHeader +
                        "\n" +
                        "300;200;100;3;101;0;0;;;;;;;'101' is not a valid stack value (a whole "
                        "number from 0 to 100)\n"
                        "300;200;100;3;8;Двухслойный;0;;;;;;;'Двухслойный' is not a valid board "
                        "value (0, 1, Трехслойный or Пятислойный)\n"
                        "300;200;100;3;8;1;ага;;;;;;;'ага' is not a valid humid value (0 or 1)\n"
                        "300;200;100;3;-1;0;0;;;;;;;'-1' is not a valid stack value (a whole "
                        "number from 0 to 100)\n"},
        ProcessCase{"DimensionErrorComesBeforeOptionError", U',',
                    "length;width;height;mass;stack\nx;200;100;3;500\n",
                    std::string("length;width;height;mass;stack;") + kResultHeader + "\n" +
                        "x;200;100;3;500;;;;;;;'x' is not a valid floating point value\n"},
        ProcessCase{"ShortRowPaddedToHeader", U',',
                    "length;width;height;mass;note\n300;200;100;3\n",
                    std::string("length;width;height;mass;note;") + kResultHeader + "\n" +
                        "300;200;100;3;;" + kStartTexts + "\n"},
        ProcessCase{"ShortRowMissingDimension", U',', "length;width;height;mass\n300;200\n",
                    kHead + "300;200;;;;;;;;;'' is not a valid floating point value\n"},
        ProcessCase{"TrailingEmptyFieldsIgnored", U',',
                    "length;width;height;mass\n300;200;100;3;;\n",
                    kHead + "300;200;100;3;" + kStartTexts + "\n"},
        ProcessCase{"ExtraFieldsMakeAnErrorRow", U',',
                    "length;width;height;mass\n300;200;100;3;7;\n",
                    kHead + "300;200;100;3;;;;;;;the row has 6 fields but the header has 4\n"},
        ProcessCase{"QuoteLeftOpenAtEnd", U',', "length;width;height;mass\n300;200;100;\"3\n",
                    kHead + "300;200;100;\"3\n\";;;;;;;the row ends inside a quoted field\n"},
        ProcessCase{"EmptyLinesCrLfAndByteOrderMark", U',',
                    "\xEF\xBB\xBF"
                    "length;width;height;mass\r\n\r\n300;200;100;3\r\n\r\n",
                    "\xEF\xBB\xBF" + kHead + "300;200;100;3;" + kStartTexts + "\n"},
        ProcessCase{"HeaderOnly", U',', "length;width;height;mass\n", kHead}),
    CaseName<ProcessCase>);

// Two runs fill one vector: the first adds the row at index 0, whose table has no option columns,
// the second adds indexes 1 to 3, where the fields are first empty and then given.
TEST(ProcessTableOverCsv, DefaultsForAbsentAndEmptyOptionColumns) {
    std::vector<RowOutcome> outcomes;
    Process("length;width;height;mass\n300;200;100;3\n", U',', &outcomes);
    Process(
        "length;width;height;mass;stack;board;cutouts;product_load;humid\n"
        "300;200;100;3;;;;;\n"
        "300;200;100;3; 12 ;Пятислойный;1;0;1\n"
        "300;200;100;3;0;1;0;1;0\n",
        U',', &outcomes);
    ASSERT_EQ(outcomes.size(), 4u);
    // Index 0 lacks the columns and index 1 has them empty; both must end in the same defaults, so
    // the two ways of leaving an option out cannot drift apart.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const BoxInput& input = outcomes[static_cast<std::size_t>(i)].input;
        EXPECT_TRUE(outcomes[static_cast<std::size_t>(i)].inputRead);
        EXPECT_EQ(input.stackCount, 8);
        EXPECT_EQ(input.boardType, BoardType::ThreeLayer);
        EXPECT_FALSE(input.hasCutouts);
        EXPECT_FALSE(input.productBearsLoad);
        EXPECT_FALSE(input.humidStorage);
    }
    const BoxInput& given = outcomes[2].input;
    EXPECT_EQ(given.length, 300.0);
    EXPECT_EQ(given.grossMass, 3.0);
    // Written as ' 12 ' in the table: blanks around a number do not make it invalid.
    EXPECT_EQ(given.stackCount, 12);
    EXPECT_EQ(given.boardType, BoardType::FiveLayer);
    EXPECT_TRUE(given.hasCutouts);
    EXPECT_FALSE(given.productBearsLoad);
    EXPECT_TRUE(given.humidStorage);
    // A zero that was given is a value of its own and must not be taken for an empty field, which
    // would give 8.
    EXPECT_EQ(outcomes[3].input.stackCount, 0);
    EXPECT_TRUE(outcomes[3].input.productBearsLoad);
    EXPECT_EQ(outcomes[3].rowNumber, 3u);
    EXPECT_EQ(outcomes[3].lineNumber, 4u);
}

// Separates two kinds of failure: a row that was read but could not be calculated, and a row with
// a field that could not be read. The inputRead flag tells an observer whether the outcome's input
// may be used.
TEST(ProcessTableOverCsv, ObserverSeesFailedRowsWithoutInput) {
    std::vector<RowOutcome> outcomes;
    Process("length;width;height;mass;stack\n300;0;100;3;8\nx;1;1;1;8\n1;1;1;1;xx\n", U',',
            &outcomes);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].inputRead);  // read, then the calculation failed
    // The stack mass is worked out before the step that divides by the zero width, so its text
    // survives the failure.
    EXPECT_EQ(outcomes[0].result.stackMassText, "50,6");
    EXPECT_EQ(outcomes[0].error, "Floating point division by zero");
    EXPECT_FALSE(outcomes[1].inputRead);
    // The four dimensions are fine here; the bad stack value alone is enough to make the input
    // count as unread.
    EXPECT_FALSE(outcomes[2].inputRead);
}

struct HeaderErrorCase {
    const char* name;
    std::string input;
    std::string message;
};

class HeaderErrorTest : public testing::TestWithParam<HeaderErrorCase> {};

// Expects a HeaderError with the exact message and an output that is still empty, which shows that
// the header is judged before it is copied out.
TEST_P(HeaderErrorTest, StopsBeforeAnyOutput) {
    const HeaderErrorCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    try {
        ProcessCsvStream(in, out, ProcessOptions{});
        // FAIL also leaves the test, so the check of the output below runs just when the expected
        // error was caught.
        FAIL() << "no HeaderError";
    } catch (const HeaderError& error) {
        EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_EQ(out.str(), "");
}

// Missing columns are listed in the fixed order length, width, height, mass, whatever the header's
// order. A header split by blanks is one single column to the reader, so all four are missing.
// Names are compared without regard to case, and the message gives the key: 'Length' after
// 'length' is reported as 'length' twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderErrorTest,
    testing::Values(
        HeaderErrorCase{"Empty", "",
                        "the input is empty; a header line with the column names is expected"},
        HeaderErrorCase{"OneMissing", "length;width;height;weight\n1;1;1;1\n",
                        "the header lacks the required column mass"},
        HeaderErrorCase{"SeveralMissing", "length,height\n",
                        "the header lacks the required columns width, mass"},
        HeaderErrorCase{"WrongDelimiterGuess", "length width height mass\n",
                        "the header lacks the required columns length, width, height, mass"},
        HeaderErrorCase{"Duplicate", "length;width;height;mass;Length\n",
                        "the header names the column 'length' twice"}),
    CaseName<HeaderErrorCase>);

TEST(ProcessTableOverCsv, WriteFailureIsReported) {
    std::istringstream in("length;width;height;mass\n300;200;100;3\n");
    std::ostringstream out;
    // With badbit set beforehand, a standard stream drops what is written to it without throwing
    // by itself, so the processing has to look at the stream's state to notice the loss.
    out.setstate(std::ios::badbit);
    EXPECT_THROW(ProcessCsvStream(in, out, ProcessOptions{}), OutputError);
}

}  // namespace
}  // namespace tarvex::table

namespace tarvex::table {
namespace {

// Many rows of every kind: good, failing, with extra fields, broken UTF-8,
// quoted, and rows of bare delimiters.
std::string ManyRows() {
    std::string text = "name;length;width;height;mass;stack\n";
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        // Seven kinds in turn, i from 0. 3000 is 428 full turns and 4 rows more, so there are 428
        // rows of bare delimiters. The kind with width 0 always fails on the division, and i = 1
        // is the first such row.
        switch (i % 7) {
            case 0: text += "a" + n + ";300;200;100;3;8\n"; break;
            case 1: text += "b" + n + ";" + n + ";0;100;3;8\n"; break;
            case 2: text += "c" + n + ";x" + n + ";200;100;3;8\n"; break;
            case 3: text += "d" + n + ";300;200;100;3;8;extra\n"; break;
            case 4: text += "e\xFF" + n + ";300;200;100;3;8\n"; break;
            case 5:
                // The name holds the delimiter inside quotes. For i = 5 the row is
                // "f;5";15;2,5;7;0,5;5, and the remainder by 101 keeps the stack within 0 to 100.
                text += "\"f;" + n + "\";1" + n + ";2,5;7;0,5;" + std::to_string(i % 101) + "\n";
                break;
            default: text += ";;;;;\n"; break;
        }
    }
    return text;
}

// What one run showed. The vectors rows and errors run in parallel, one entry for each outcome,
// with an empty error for a row that succeeded.
struct ObservedRun {
    std::string out;
    std::vector<std::size_t> rows;
    std::vector<std::string> errors;
    ProcessSummary summary;
};

ObservedRun ProcessObserved(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    ObservedRun run;
    ProcessOptions options;
    options.decimalSeparator = U',';
    // Takes just the number and the message, so nothing kept here points into the processor's
    // buffers.
    options.onRow = [&run](const RowOutcome& outcome) {
        run.rows.push_back(outcome.rowNumber);
        run.errors.push_back(outcome.error);
    };
    run.summary = ProcessCsvStream(in, out, options);
    run.out = out.str();
    return run;
}

TEST(ProcessTableOverCsv, ManyRowsNumberedInOrderAndCounted) {
    const ObservedRun run = ProcessObserved(ManyRows());
    // 3000 - 428 = 2572 rows are reported. The count is asserted first, since the checks below
    // build on it.
    ASSERT_EQ(run.rows.size(), 3000u - 3000u / 7);  // the rows of bare delimiters are skipped
    // Skipped rows take no number: after a0 to f5 as rows 1 to 6, the blank seventh is passed over
    // and a7 becomes row 7.
    for (std::size_t i = 0; i < run.rows.size(); ++i) ASSERT_EQ(run.rows[i], i + 1);
    EXPECT_EQ(run.summary.rows, run.rows.size());
    // Recounts the failures from the messages seen, so the summary and the observer have to agree.
    EXPECT_EQ(run.summary.failedRows, static_cast<std::size_t>(std::count_if(
                                          run.errors.begin(), run.errors.end(),
                                          [](const std::string& e) { return !e.empty(); })));
    EXPECT_EQ(run.summary.firstFailedLine, 3u);
    // One output line a row, after the header (no field holds a line break).
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')),
              run.rows.size() + 1);
}

TEST(ProcessTableOverCsv, RowsBeforeAnUnreadableRowAreWrittenFirst) {
    // The last record opens a quote and runs one byte and more past the reader's limit, so it ends
    // the run with a CsvError instead of becoming an error row.
    const std::string input =
        ManyRows() + "\"" + std::string(CsvReader::kMaxRecordBytes + 1, 'x') + "\n";
    std::istringstream in(input);
    std::ostringstream out;
    ProcessOptions options;
    options.decimalSeparator = U',';
    EXPECT_THROW(ProcessCsvStream(in, out, options), CsvError);
    // The output must equal that of the same table without the last record: nothing finished is
    // lost, and nothing of the unreadable record is written.
    EXPECT_EQ(out.str(), ProcessObserved(ManyRows()).out);
}

}  // namespace
}  // namespace tarvex::table
