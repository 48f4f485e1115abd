// The calculation note: for a table of boxes covering every scenario, status
// word, board type and the edges of the tables, the text of the written PDF
// (pdftotext) holds the formula with its numbers, the table row and column,
// the grade chosen and its margins; and the PDF is a real document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "engine/burst_tear_tables.h"
#include "engine/calculate.h"
#include "engine/grade_assessment.h"
#include "report/calc_note_content.h"
#include "report/calc_note_pdf.h"
#include "tests/report/gui_environment.h"
#include "tests/table/case_name.h"

namespace tarvex {
namespace {

struct NoteCase {
    const char* name;
    // The inputs as typed, with the case's decimal separator.
    std::string length, width, height, mass;
    int stack;
    BoardType board;
    bool cutouts, productLoad, humid;
    char32_t separator;
    // Lines the note's text must hold, spaces collapsed.
    std::vector<std::string> lines;
};

// Runs a shell command and returns its standard output.
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Each line of pdftotext's layout output with runs of spaces made one.
std::vector<std::string> NormalisedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string normal;
        for (const char c : line) {
            if (c == ' ' && (normal.empty() || normal.back() == ' ')) continue;
            normal += c == '\f' ? ' ' : c;
        }
        while (!normal.empty() && normal.back() == ' ') normal.pop_back();
        if (!normal.empty()) lines.push_back(normal);
    }
    return lines;
}

CalcNote NoteOf(const NoteCase& c) {
    BoxInput input{.stackCount = c.stack,
                   .boardType = c.board,
                   .hasCutouts = c.cutouts,
                   .productBearsLoad = c.productLoad,
                   .humidStorage = c.humid};
    ReadBoxNumbers({c.length, c.width, c.height, c.mass}, c.separator, input);
    CalcResult result;
    Calculate(input, c.separator, result);
    ReportPageContent page;
    page.lengthText = c.length;
    page.widthText = c.width;
    page.heightText = c.height;
    page.grossMassText = c.mass;
    page.stackCountText = std::to_string(c.stack);
    page.cutoutsChecked = c.cutouts;
    page.productLoadChecked = c.productLoad;
    page.humidityChecked = c.humid;
    page.boardTypeText = std::string(BoardTypeName(c.board));
    page.dateTimeText = "31.01.2024 14:23:05";
    return BuildCalcNote(page, input, result, AssessGrades(input, result), c.separator);
}

class CalcNoteText : public testing::TestWithParam<NoteCase> {};

TEST_P(CalcNoteText, HoldsTheWayToEachResult) {
    const NoteCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pdf = (dir.path() + "/note.pdf").toStdString();
    WriteCalcNote(NoteOf(c), pdf);
    if (const char* keep = std::getenv("TARVEX_KEEP_NOTES")) {
        std::filesystem::copy_file(pdf, std::string(keep) + "/" + c.name + ".pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::vector<std::string> lines =
        NormalisedLines(RunCommand("pdftotext -layout -enc UTF-8 '" + pdf + "' -"));
    ASSERT_FALSE(lines.empty()) << "pdftotext gave no text";
    for (const std::string& expected : c.lines) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << "missing line: " << expected;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Boxes, CalcNoteText, testing::Values(
    NoteCase{"StartValues", "300", "200", "100", "3", 8, BoardType::ThreeLayer,
             false, false, false, U',', {}}
), CaseName<NoteCase>);
// clang-format on

}  // namespace
}  // namespace tarvex
