// --report-dir: report file names, the page of a row, the exit statuses, and
// runs of the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/row_reports.h"
#include "cli/run_cli.h"
#include "report/report_page.h"
#include "table/row_processor.h"
#include "tests/table/case_name.h"
#include "tests/file_helpers.h"

namespace tarvex::cli {
namespace {

using namespace tarvex::table;

namespace fs = std::filesystem;
using testing_support::ReadFile;

// ---- File names ------------------------------------------------------------

struct StemCase {
    // Handed to CaseName below to form the test's name; gtest wants such names unique within the
    // suite and made of letters, digits and underscores.
    const char* name;
    std::string text;
    // The expected result has no ".pdf": the extension is added where the file is written.
    std::string stem;
};

// Holds no state; it binds the parameter type so that the table below can feed TEST_P.
class ReportFileStemTest : public testing::TestWithParam<StemCase> {};

// The row number is fixed at 7, so an expected "row-7" marks a text that leaves no usable name:
// empty, spaces alone, or dots alone.
TEST_P(ReportFileStemTest, KeepsLettersDigitsDashUnderscoreDot) {
    EXPECT_EQ(ReportFileStem(GetParam().text, 7), GetParam().stem);
}

// Replacement goes character by character and runs are not merged: in "a:b*c?\"<>|" the five signs
// after "c" leave five underscores. A valid four-byte emoji counts as one character, while two
// malformed bytes leave two underscores. Outer spaces are trimmed first, inner ones become
// underscores. Leading dots survive when other text follows, as in ".._x". The decomposed letter
// is composed, so both spellings give one file name. The malformed literal is split because "ab"
// right after \xFE would be read as further hex digits.
INSTANTIATE_TEST_SUITE_P(
    Names, ReportFileStemTest,
    testing::Values(StemCase{"Plain", "box-1_v2.final", "box-1_v2.final"},
                    StemCase{"CyrillicKept", "Коробка ёмкая", "Коробка_ёмкая"},
                    StemCase{"ParentFolder", "../x", ".._x"}, StemCase{"SubFolder", "a/b", "a_b"},
                    StemCase{"AbsolutePath", "/etc/passwd", "_etc_passwd"},
                    StemCase{"Backslash", "a\\b", "a_b"},
                    StemCase{"ShellSigns", "a:b*c?\"<>|", "a_b_c_____"},
                    StemCase{"LineBreak", "x\ny", "x_y"}, StemCase{"Empty", "", "row-7"},
                    StemCase{"SpacesOnly", "   ", "row-7"}, StemCase{"OneDot", ".", "row-7"},
                    StemCase{"TwoDots", "..", "row-7"}, StemCase{"ManyDots", ".....", "row-7"},
                    StemCase{"SpacesAroundTrimmed", "  Ящик 5  ", "Ящик_5"},
                    StemCase{"DecomposedLetterComposed", "\xD0\xB8\xCC\x86", "й"},
                    StemCase{"OtherScripts", "箱子 Ωμέγα", "箱子_Ωμέγα"},
                    StemCase{"MalformedUtf8",
                             "\xFF\xFE"
                             "ab",
                             "__ab"},
                    StemCase{"Emoji", "box\xF0\x9F\x93\xA6", "box_"}),
    CaseName<StemCase>);

// The limit counts bytes, not letters, and a cut must not leave half a UTF-8 sequence behind.
TEST(ReportFileStem, LongNameIsCutAtACharacterBoundary) {
    std::string name;
    for (int i = 0; i < 150; ++i) name += "я";  // 300 bytes
    const std::string stem = ReportFileStem(name, 1);
    // Each "я" takes two bytes, so 100 of the 150 letters fill the 200 bytes exactly.
    EXPECT_EQ(stem.size(), 200u);
    EXPECT_EQ(stem, name.substr(0, 200));
    // The leading "x" shifts the letters by one byte: 1 + 99 · 2 = 199, and a hundredth letter
    // would end at 201, so the cut falls back to 199.
    EXPECT_EQ(ReportFileStem("x" + name, 1).size(), 199u);
}

// One ReportNames object remembers what it has handed out, so the order of these calls is part of
// the test.
TEST(ReportNames, RepeatsGetNumberedSuffixes) {
    ReportNames names;
    EXPECT_EQ(names.Claim("a"), "a");
    EXPECT_EQ(names.Claim("a"), "a-2");
    EXPECT_EQ(names.Claim("b"), "b");
    EXPECT_EQ(names.Claim("a"), "a-3");
    // "a-2" was already given to the second "a". A row really named "a-2" is therefore a repeat
    // itself and gets its own suffix, or two rows would share one file.
    EXPECT_EQ(names.Claim("a-2"), "a-2-2");
    // A name shaped like the fallback for unnamed rows is treated as plain text until it has been
    // claimed once.
    EXPECT_EQ(names.Claim("row-2"), "row-2");
    EXPECT_EQ(names.Claim("row-2"), "row-2-2");
}

TEST(NameColumn, MatchesAsTheKnownColumnsDo) {
    // Letter case and outer spaces are ignored and the first match wins: index 1 is returned
    // although index 2 is spelled exactly.
    EXPECT_EQ(NameColumn({"length", " NaMe ", "name"}), 1);
    // Case folding has to cover Cyrillic too, and a trailing no-break space is trimmed like an
    // ordinary one.
    EXPECT_EQ(NameColumn({"Длина", "НАИМЕНОВАНИЕ\u00A0"}), 1);
    EXPECT_EQ(NameColumn({"Ящик", "Длина"}), 0);
    // Spaces only, as for the known columns: a tab is part of the name.
    EXPECT_EQ(NameColumn({"length", "\tName "}), -1);
    // A heading must match as a whole, so "names" does not count as "name"; -1 says that no name
    // column was found.
    EXPECT_EQ(NameColumn({"length", "names", "имя"}), -1);
}

// A header that takes the place of another, at the same address, is mapped
// anew: its name column is where it now stands.
TEST(RowPages, MapsEachHeaderByItsNames) {
    std::vector<std::string> header = {"name", "length", "width", "height", "mass"};
    std::vector<std::string> fields = {"box", "300", "200", "100", "3"};
    // The outcome points to the two vectors and does not own them, so they are declared before it
    // and stay alive through both calls to Take.
    RowOutcome outcome;
    outcome.header = &header;
    outcome.fields = &fields;
    outcome.rowNumber = 1;
    RowPages pages;
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(pages.Take(outcome, now).stem, "box");
    // Assigning to the vector keeps the object's address, so the pointer in the outcome compares
    // equal to the one seen before. A column map kept by address alone would still read the name
    // from column 0 and return "300" as the stem.
    header = {"length", "width", "height", "mass", "name"};
    fields = {"300", "200", "100", "3", "crate"};
    outcome.rowNumber = 2;
    const RowPages::Page page = pages.Take(outcome, now);
    EXPECT_EQ(page.stem, "crate");
    // Checks the other columns of the new map as well: with the old one, length would come from
    // column 1 and read "200".
    EXPECT_EQ(page.content.lengthText, "300");
}

// ---- The page of a row -------------------------------------------------------

TEST(RowReportContent, IsWhatAWindowWithTheRowsInputsWouldPrint) {
    const std::vector<std::string> header = {"name",  "length",      "width", "height",
                                             "mass",  "stack",       "board", "cutouts",
                                             "humid", "product_load"};
    // The leading spaces in " 300" and " 10" are deliberate: the checks below show which texts
    // reach the page as written and which are put in normal form.
    const std::vector<std::string> fields = {"Ящик", " 300",        "200", "100", "3",
                                             " 10",  "Пятислойный", "1",   "1",   "0"};
    const ColumnMap columns = ColumnMap::FromHeader(header);
    RowOutcome outcome;
    outcome.rowNumber = 1;
    outcome.fields = &fields;
    outcome.header = &header;
    // Fills outcome.result and outcome.error, which the page is built from, so it has to run
    // before RowReportContent.
    EvaluateRow(fields, columns, U',', outcome);
    ASSERT_EQ(outcome.error, "");

    // Date and locale are passed in, so the expected "31.01.2024" does not depend on the clock or
    // the language of the machine.
    const ReportPageContent content =
        RowReportContent(outcome, columns, QDateTime(QDate(2024, 1, 31), QTime(0, 0)),
                         QLocale(QLocale::Russian, QLocale::Russia));
    // The length keeps its leading space, whereas the stack count below loses it: " 10" becomes
    // "10".
    EXPECT_EQ(content.lengthText, " 300");
    EXPECT_EQ(content.grossMassText, "3");
    EXPECT_EQ(content.stackCountText, "10");
    EXPECT_EQ(content.boardTypeText, "Пятислойный");
    EXPECT_TRUE(content.cutoutsChecked);
    EXPECT_TRUE(content.humidityChecked);
    EXPECT_FALSE(content.productLoadChecked);
    // Compared with the evaluated row instead of literals: the page must carry the texts of that
    // evaluation, whatever the formulas give.
    EXPECT_EQ(content.results.compressionForceText, outcome.result.compressionForceText);
    EXPECT_EQ(content.results.gradeText, outcome.result.gradeText);
    EXPECT_EQ(content.dateTimeText, "31.01.2024");

    // The indexes below are positions on the printed page, so a line added or removed ahead of
    // them shifts these checks.
    const std::vector<ReportLine> lines = ReportLines(content);
    EXPECT_EQ(lines[7].text, "Число ящиков в штабеле, шт: 10");
    // Follows from "1" in the cutouts column.
    EXPECT_EQ(lines[8].text,
              "Расчетный коэффициент K: Ящик с высеченными элементами по высоте (K=0,6)");
    // Follows from "1" in the humid column; the number is written with the Russian decimal comma.
    EXPECT_EQ(lines[9].text, "K0: 1,86 (влажность 75-80%)");
    EXPECT_EQ(lines[11].text, "Тип гофрокартона: Пятислойный");
}

// ---- Exit statuses, with a reporter that only records -------------------------

struct Recorded {
    // Gets one entry per call of the factory, so its size also tells how many reporters were made.
    std::vector<std::string> folders;
    // Row numbers in the order in which they were reported, counted from 1 without the header.
    std::vector<std::size_t> rows;
};

// Writes into a Recorded owned by the test, because the reporter itself is handed over to RunCli
// and can't be inspected afterwards. The Recorded must outlive the run.
class RecordingReporter final : public RowReporter {
public:
    RecordingReporter(Recorded& recorded, bool fail) : recorded_(recorded), fail_(fail) {}
    void Report(const RowOutcome& outcome) override {
        recorded_.rows.push_back(outcome.rowNumber);
        // ASSERT_NE returns from Report, not from the test, and works here because Report returns
        // void. The row number is stored first, so a missing header does not disturb the list of
        // rows.
        ASSERT_NE(outcome.header, nullptr);
    }
    // The answer is fixed at construction and does not depend on the rows, which separates the
    // exit status from actual writing.
    bool failed() const override { return fail_; }

private:
    Recorded& recorded_;
    bool fail_;
};

// Shared by the in-process runs and by the runs of the real program; in the latter, status is -1
// when the command did not exit normally.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// The table has one good row and one with a width of 0, so the callers also see how a row with an
// error is passed on. Leaving out noteFactory stands for a build without a note writer.
RunResult RunInProcess(std::vector<std::string_view> args, const RowReporterFactory& factory,
                       const RowReporterFactory& noteFactory = {}) {
    std::istringstream in("length;width;height;mass\n300;200;100;3\n1;0;1;1\n");
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, LocaleSeparator{}, in, out, err, factory, noteFactory);
    return {status, out.str(), err.str()};
}

TEST(ReportDirOption, ReporterIsMadeOnlyWhenAsked) {
    Recorded recorded;
    // Two levels: the outer call picks the outcome, the inner lambda is the factory for RunCli.
    // The inner one copies fail, since that parameter is gone when RunCli calls the factory, and
    // refers to recorded, which lives as long as the test.
    auto factory = [&](bool fail) {
        return [&recorded, fail](const std::string& folder, std::ostream&) {
            recorded.folders.push_back(folder);
            return std::make_unique<RecordingReporter>(recorded, fail);
        };
    };

    RunResult r = RunInProcess({}, factory(false));
    EXPECT_EQ(r.status, 0);
    // The factory was supplied but not called: without the option no folder is touched.
    EXPECT_TRUE(recorded.folders.empty());

    r = RunInProcess({"--report-dir=out/reports"}, factory(false));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(recorded.folders, std::vector<std::string>{"out/reports"});
    // Row 2 has an error and is reported all the same; whether such a row gets a page is left to
    // the reporter.
    EXPECT_EQ(recorded.rows, (std::vector<std::size_t>{1, 2}));

    // The lists are not cleared between runs, so from here on recorded holds entries of both runs
    // with the option.
    r = RunInProcess({"--report-dir=x"}, factory(true));
    EXPECT_EQ(r.status, 1);
    // The table is complete all the same.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
}

TEST(ReportDirOption, UnusableFolderAndBadOptionStopWithTwo) {
    // The return type has to be spelled out: with no return statement the lambda would be deduced
    // as returning void and would not fit the factory type.
    const RowReporterFactory refusing = [](const std::string& folder,
                                           std::ostream&) -> std::unique_ptr<RowReporter> {
        throw std::runtime_error("cannot use the report folder '" + folder +
                                 "': it is not a folder");
    };
    RunResult r = RunInProcess({"--report-dir=file.txt"}, refusing);
    EXPECT_EQ(r.status, 2);
    // Not even the header line is out, so the factory must be called before the table is written.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarvex-calc: cannot use the report folder 'file.txt': it is not a folder\n");

    // The message differs from the one thrown by refusing, which shows that an empty value is
    // turned down before the factory is called.
    r = RunInProcess({"--report-dir="}, refusing);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("tarvex-calc: --report-dir needs a folder")) << r.err;
}

// --note-dir beside --report-dir: each its own writer, both see every row,
// either failing gives status 1, and each option says so when its build has
// no writer for it.
TEST(NoteDirOption, NotesAreWrittenBesideReports) {
    Recorded reports;
    Recorded notes;
    // The inner lambda binds to the Recorded passed by the caller, not to the parameter's own
    // scope, so reports and notes must outlive the runs.
    const auto factory = [](Recorded& recorded, bool fail) -> RowReporterFactory {
        return [&recorded, fail](const std::string& folder, std::ostream&) {
            recorded.folders.push_back(folder);
            return std::make_unique<RecordingReporter>(recorded, fail);
        };
    };
    RunResult r = RunInProcess({"--report-dir=r", "--note-dir=n"}, factory(reports, false),
                               factory(notes, false));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reports.folders, std::vector<std::string>{"r"});
    EXPECT_EQ(notes.folders, std::vector<std::string>{"n"});
    EXPECT_EQ(reports.rows, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(notes.rows, (std::vector<std::size_t>{1, 2}));

    // The report factory is supplied too, but the failing note writer alone is enough for status
    // 1.
    r = RunInProcess({"--note-dir=n"}, factory(reports, false), factory(notes, true));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(reports.folders.size(), 1u) << "no report asked for, none made";

    // No note factory is passed, so the option is refused even though its value is well formed.
    r = RunInProcess({"--note-dir=n"}, factory(reports, false));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tarvex-calc: --note-dir is not available in this build\n");

    r = RunInProcess({"--note-dir="}, factory(reports, false), factory(notes, false));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "tarvex-calc: --note-dir needs a folder, for example --note-dir=notes (see "
              "tarvex-calc --help)\n");
}

// ---- The real program ------------------------------------------------------

const std::string kProgram = TARVEX_CALC_PATH;
// Goes between single quotes into shell commands, so the path must not contain a single quote.
const std::string kSourceDir = TARVEX_SOURCE_DIR;

// Gives each test a folder of its own, which holds the table, the captured output and normally the
// report folder.
class ReportDirProgram : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes running side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("tarvex_report_dir_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an aborted run may already exist under
        // this name.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the program through the shell: `env` before it, `input` on standard input.
    RunResult RunProgram(const std::string& args, const std::string& input,
                         const std::string& env = "") {
        const fs::path in = root_ / "in.csv";
        const fs::path out = root_ / "out.txt";
        const fs::path err = root_ / "err.txt";
        // The temporary stream is closed at the end of this statement, so the input is complete on
        // disk before the shell opens it.
        std::ofstream(in, std::ios::binary) << input;
        // env is put in front unquoted, so it can hold variable settings or a whole wrapper
        // command with its options. Callers quote the paths within args themselves.
        const std::string command = env + " '" + kProgram + "' " + args + " < '" + in.string() +
                                    "' > '" + out.string() + "' 2> '" + err.string() + "'";
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit status, and WEXITSTATUS has meaning only
        // after WIFEXITED. The files have fixed names, so a second run in the same test overwrites
        // them; their texts are therefore read here.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
    }

    // A directory is listed in no particular order, hence the set. Subfolders appear by name and
    // are not entered.
    static std::set<std::string> Files(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path root_;
};

TEST_F(ReportDirProgram, ExampleTableGivesOneValidPdfPerGoodRowWithoutADisplay) {
    const fs::path dir = root_ / "новые" / "отчеты";  // created with its parent
    // A display platform that cannot start here: the program must not need it.
    const RunResult r = RunProgram("--decimal-separator=, --report-dir='" + dir.string() + "' '" +
                                       kSourceDir + "/examples/boxes.csv'",
                                   "", "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb");
    EXPECT_EQ(r.status, 0);
    // 15 rows less 7 with errors leaves the 8 files expected below; errors in rows do not change
    // the status.
    EXPECT_EQ(r.err, "tarvex-calc: 7 of 15 rows have errors; the first is on line 10\n");
    const std::set<std::string> files = Files(dir);
    // The double underscore in one name comes from two neighbouring characters that were each
    // replaced.
    const std::set<std::string> expected = {"Стартовые_значения_окна.pdf",
                                            "Обувная_коробка.pdf",
                                            "Бытовая_техника.pdf",
                                            "Овощной_ящик__влажный_склад.pdf",
                                            "Посылочный_ящик_с_вырубкой.pdf",
                                            "Консервы_в_банках.pdf",
                                            "Книги.pdf",
                                            "Крупная_мебельная_фурнитура.pdf"};
    EXPECT_EQ(files, expected);

    const std::string pdf = ReadFile(dir / "Стартовые_значения_окна.pdf");
    EXPECT_TRUE(pdf.starts_with("%PDF-1.4\r\n"));
    // Searched in the raw bytes, so the image's size entries have to stand uncompressed in the
    // file.
    EXPECT_NE(pdf.find("/Width 595 /Height 842"), std::string::npos);
    // Without qpdf this last check is left out, and the test still counts as passed, not skipped.
    if (std::system("command -v qpdf >/dev/null 2>&1") == 0) {
        const std::string check =
            "qpdf --check '" + (dir / "Книги.pdf").string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
}

// The notes share the reports' names and folder, told apart by ".note.pdf";
// each holds its row's calculation as text.
TEST_F(ReportDirProgram, NotesOfTheExampleTableLieBesideTheReports) {
    const fs::path dir = root_ / "вместе";
    const RunResult r =
        RunProgram("--decimal-separator=, --report-dir='" + dir.string() + "' --note-dir='" +
                       dir.string() + "' '" + kSourceDir + "/examples/boxes.csv'",
                   "", "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::set<std::string> files = Files(dir);
    // Eight good rows, each with a report and a note.
    EXPECT_EQ(files.size(), 16u);
    for (const std::string& name : files) {
        // The 9 is the length of ".note.pdf": "Книги.note.pdf" is cut to "Книги" and must have
        // "Книги.pdf" beside it.
        if (name.ends_with(".note.pdf")) {
            EXPECT_TRUE(files.contains(name.substr(0, name.size() - 9) + ".pdf")) << name;
        }
    }
    // Skipping comes after the checks on the file names, so those run even where the tool is
    // absent.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
    const fs::path text = root_ / "note.txt";
    // -raw keeps the text in the order of the content stream, and -enc UTF-8 makes it comparable
    // with the literals below.
    const std::string command = "pdftotext -raw -enc UTF-8 '" +
                                (dir / "Бытовая_техника.note.pdf").string() + "' '" +
                                text.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string note = ReadFile(text);
    // The line break closing each text pins the end of the line, so "П-34" can't match a longer
    // grade. The formula adds up: 9,8 · 3 · 15 · 11 = 4851.
    for (const char* line :
         {"Расчетная записка\n", "Тип гофрокартона: Пятислойный\n",
          "P = 9,8 · 3 · 1 · 15 · (12 − 1) = 4851 Н\n", "Марка гофрокартона: П-34\n"}) {
        EXPECT_NE(note.find(line), std::string::npos) << line;
    }
}

TEST_F(ReportDirProgram, NamesStayInsideTheFolderAndRepeatsAreNumbered) {
    const fs::path dir = root_ / "r";
    // The eight rows in turn: two equal names, a slash, an empty name, dots alone, a width of 0, a
    // plain name, and a name equal to the fallback of row 4.
    const RunResult r = RunProgram("--report-dir='" + dir.string() + "'",
                                   "Name;length;width;height;mass\n"
                                   "../x;300;200;100;3\n"
                                   "../x;300;200;100;3\n"
                                   "a/b;300;200;100;3\n"
                                   ";300;200;100;3\n"
                                   "..;300;200;100;3\n"
                                   "bad;300;0;100;3\n"
                                   "Коробка;300;200;100;3\n"
                                   "row-4;300;200;100;3\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "tarvex-calc: 1 of 8 rows has an error; it is on line 7\n");
    EXPECT_EQ(Files(dir), (std::set<std::string>{".._x.pdf", ".._x-2.pdf", "a_b.pdf", "row-4.pdf",
                                                 "row-5.pdf", "Коробка.pdf", "row-4-2.pdf"}));
    // Nothing beside the folder but the run's own files.
    EXPECT_EQ(Files(root_), (std::set<std::string>{"r", "in.csv", "out.txt", "err.txt"}));
}

TEST_F(ReportDirProgram, WithoutNameColumnRowsAreNumbered) {
    const fs::path dir = root_ / "r";
    const RunResult r =
        RunProgram("--report-dir='" + dir.string() + "'",
                   "length;width;height;mass\n300;200;100;3\n1;0;1;1\n300;200;100;3\n");
    EXPECT_EQ(r.status, 0);
    // The second row has an error and leaves a gap: files carry the number of the row in the
    // table, not a count of reports.
    EXPECT_EQ(Files(dir), (std::set<std::string>{"row-1.pdf", "row-3.pdf"}));
}

TEST_F(ReportDirProgram, UnwritableReportIsToldAndTheRunGoesOnWithStatusOne) {
    const fs::path dir = root_ / "r";
    fs::create_directories(dir / "first.pdf");  // a folder where the file should go
    const RunResult r = RunProgram("--report-dir='" + dir.string() + "'",
                                   "name;length;width;height;mass\n"
                                   "first;300;200;100;3\nsecond;300;200;100;3\n");
    // Only the first report fails; the second file and the full table, checked below, show that
    // the run was not cut short.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarvex-calc: row 1: Cannot create file \"" + (dir / "first.pdf").string() +
                         "\". Is a directory\n");
    EXPECT_TRUE(fs::is_regular_file(dir / "second.pdf"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
}

TEST_F(ReportDirProgram, LinkNamedLikeAReportIsReplacedAndItsTargetLeftAlone) {
    const fs::path dir = root_ / "r";
    fs::create_directories(dir);
    const fs::path elsewhere = root_ / "elsewhere.txt";
    // If a report were written through the link, this text would be overwritten.
    std::ofstream(elsewhere) << "keep";
    fs::create_symlink(elsewhere, dir / "x.pdf");
    fs::create_symlink(root_ / "nowhere.pdf", dir / "y.pdf");  // dangling
    const RunResult r = RunProgram("--report-dir='" + dir.string() + "'",
                                   "name;length;width;height;mass\n"
                                   "x;300;200;100;3\ny;300;200;100;3\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(elsewhere), "keep");
    // Writing through the dangling link would have created its target.
    EXPECT_FALSE(fs::exists(root_ / "nowhere.pdf"));
    for (const char* name : {"x.pdf", "y.pdf"}) {
        // symlink_status does not follow links, so a link still in place would fail here;
        // is_regular_file on the path itself would look at the target instead.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / name))) << name;
        EXPECT_TRUE(ReadFile(dir / name).starts_with("%PDF-1.4\r\n")) << name;
    }
    // Also shows that no temporary file is left in the folder.
    EXPECT_EQ(Files(dir), (std::set<std::string>{"x.pdf", "y.pdf"}));
}

// Permission bits do not stop root, so as root the program runs as "nobody"
// (setpriv): then the folder's missing write permission is what it meets.
TEST_F(ReportDirProgram, FolderThatCannotBeWrittenStopsBeforeAnyRow) {
    const fs::path dir = root_ / "read-only";
    fs::create_directories(dir);
    // This replaces the whole mode, so the owner loses write permission as well, which matters
    // when the tests run as an ordinary user.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // The effective id is the one that permission checks go by.
    const bool root = ::geteuid() == 0;
    if (root && std::system("command -v setpriv >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "running as root without setpriv";
    }
    // The shell opens the redirected files before setpriv drops the rights, so out.txt and err.txt
    // can still be created in a folder that belongs to root. The program itself must be reachable
    // for the unprivileged user.
    const RunResult r = RunProgram(
        "--report-dir='" + dir.string() + "'", "length;width;height;mass\n300;200;100;3\n",
        root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarvex-calc: cannot use the report folder '" + dir.string() +
                         "': no file can be written in it (Permission denied)\n");
    // TearDown relies on this too: an empty folder can be removed with write permission on its
    // parent alone, whereas files in it could not be deleted by an ordinary user.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ReportDirProgram, FolderThatIsAFileStopsBeforeAnyOutput) {
    std::ofstream(root_ / "plain") << "x";
    // Both options go through the same check, and the message names the kind of folder, "note"
    // here and "report" below.
    const RunResult note = RunProgram("--note-dir='" + (root_ / "plain").string() + "'",
                                      "length;width;height;mass\n300;200;100;3\n");
    EXPECT_EQ(note.status, 2);
    EXPECT_EQ(note.out, "");
    EXPECT_EQ(note.err, "tarvex-calc: cannot use the note folder '" + (root_ / "plain").string() +
                            "': it is not a folder\n");
    const RunResult r = RunProgram("--report-dir='" + (root_ / "plain").string() + "'",
                                   "length;width;height;mass\n300;200;100;3\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarvex-calc: cannot use the report folder '" + (root_ / "plain").string() +
                         "': it is not a folder\n");
}

}  // namespace
}  // namespace tarvex::cli
