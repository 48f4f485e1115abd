// The report page's lines: texts, positions and fonts, no pixels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/report_page.h"
#include "tests/report/start_content.h"

namespace tarvex {
namespace {

// Checks the report page as a list of lines, each with text, vertical position, point size and
// weight, before anything is drawn. StartContent gives the starting values; one test compares all
// twenty lines, and the scenario table changes a few fields and names just the lines to check.
// IndexOfLine links the table's line numbers to places in the list. ReportLines prints the results
// it is handed, so a scenario must set the result texts as well as the check boxes. The last tests
// cover the helpers for labels, pixel sizes and positions.
TEST(ReportLines, StartValuesGiveEveryLineWithItsPositionAndFont) {
    // Lines are 18 apart, and the second heading gets 8 more: 334 + 18 + 8 = 360. The force agrees
    // with the printed formula: 9,8 * 3,0 * 1,0 * 3 * (8 - 1) = 617,4.
    const std::vector<ReportLine> expected = {
        {"Отчет расчета по ГОСТ 9142-2014", 104, 15, true},
        {"Дата формирования: 31.01.2024 14:23:05", 128, 9, false},
        {"Исходные данные", 172, 12, true},
        {"Длина гофроящика, мм: 300", 190, 10, false},
        {"Ширина гофроящика, мм: 200", 208, 10, false},
        {"Высота гофроящика, мм: 100", 226, 10, false},
        {"Масса брутто упаковки с продукцией, кг: 3", 244, 10, false},
        {"Число ящиков в штабеле, шт: 8", 262, 10, false},
        {"Расчетный коэффициент K: Продукция не воспринимает нагрузку штабеля (K=3,0)", 280, 10,
         false},
        {"K0: 1,0", 298, 10, false},
        {"Формула: P = 9,8 * K * K0 * m * (n - 1)", 316, 10, false},
        {"Тип гофрокартона: Трехслойный", 334, 10, false},
        {"Результаты расчета", 360, 12, true},
        {"Усилие сопротивления сжатию ящика: 617,4 Н", 378, 10, false},
        {"Масса груза при штабелировании: 50,6 кг", 396, 10, false},
        {"Сопротивление торцевому сжатию: 2,2 кН/м", 414, 10, false},
        {"Выдержка при испытании на штабелирование: 24 ч, если не указано в ТД", 432, 10, false},
        {"Сопротивление продавливанию: 1,1 МПа", 450, 10, false},
        {"Сопротивление разрыву по линии рилевки: 8 кН/м", 468, 10, false},
        {"Марка гофрокартона: Т-24", 486, 10, false},
    };
    const std::vector<ReportLine> lines = ReportLines(StartContent());
    // Has to be an ASSERT, as the loop indexes both lists up to the expected size.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << "line index " << i << ": " << lines[i].text;
    }
}

TEST(ReportLines, LatinLettersAndCyrillicUnitsAreTheOnesPrinted) {
    const std::vector<ReportLine> lines = ReportLines(StartContent());
    // K, K0, P, m and n are ASCII letters; the "Н" of the force unit is Cyrillic U+041D.
    EXPECT_NE(lines[8].text.find(" K: "), std::string::npos);
    EXPECT_EQ(lines[9].text, "K0: 1,0");
    EXPECT_NE(lines[10].text.find(": P = 9,8 * K * K0 * m * (n - 1)"), std::string::npos);
    // Three bytes are a space and the two UTF-8 bytes of the Cyrillic letter. They are written as
    // escapes because the Latin H looks the same on screen.
    EXPECT_EQ(lines[13].text.substr(lines[13].text.size() - 3), " \xD0\x9D");
}

// Scenario rows: what differs from the start page, by line number 1..16.
struct ScenarioCase {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*change)(ReportPageContent&);
    // Lines not listed here are not compared, so a row lists those its scenario is about.
    std::vector<std::pair<int, std::string>> lines;
};

// Line number 1..16 to its index in ReportLines (title, date and heading first).
std::size_t IndexOfLine(int number) {
    return static_cast<std::size_t>(number <= 9 ? number + 2 : number + 3);
}

class ReportScenario : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(ReportScenario, ChangedLinesReadExactly) {
    ReportPageContent content = StartContent();
    GetParam().change(content);
    const std::vector<ReportLine> lines = ReportLines(content);
    // No scenario adds or drops a line; texts are replaced in place. IndexOfLine and the positions
    // below rely on that.
    ASSERT_EQ(lines.size(), 20u);
    for (const auto& [number, text] : GetParam().lines) {
        const ReportLine& line = lines[IndexOfLine(number)];
        EXPECT_EQ(line.text, text) << "line " << number;
        EXPECT_EQ(line.y, number <= 9 ? 172 + 18 * number : 360 + 18 * (number - 9))
            << "line " << number;
        EXPECT_EQ(line.pointSize, 10);
        EXPECT_FALSE(line.bold);
    }
}

const ScenarioCase kScenarios[] = {
    {"ProductLoad",
     [](ReportPageContent& c) {
         c.productLoadChecked = true;
         c.results.compressionForceText = "не проводится";
         c.results.stackMassText = "не проводится";
         c.results.edgeCrushText = "не требуется";
     },
     {{6, "Расчетный коэффициент K: Продукция воспринимает нагрузку штабеля"},
      {7, "K0: 1,0"},
      {8, "Сжатие и штабелирование: не проводятся, продукция воспринимает нагрузку"},
      {10, "Усилие сопротивления сжатию ящика: не проводится"},
      {11, "Масса груза при штабелировании: не проводится"},
      {12, "Сопротивление торцевому сжатию: не требуется для выбранного сценария"}}},
    {"BothScenarioBoxes",
     [](ReportPageContent& c) {
         c.productLoadChecked = true;
         c.cutoutsChecked = true;
     },
     {{6, "Расчетный коэффициент K: Продукция воспринимает нагрузку штабеля"}}},
    {"CutoutsOnly",
     [](ReportPageContent& c) { c.cutoutsChecked = true; },
     {{6, "Расчетный коэффициент K: Ящик с высеченными элементами по высоте (K=0,6)"},
      {8, "Формула: P = 9,8 * K * K0 * m * (n - 1)"},
      {10, "Усилие сопротивления сжатию ящика: 617,4 Н"}}},
    {"HumidityBoxCheckedButDisabled",
     [](ReportPageContent& c) {
         c.humidityChecked = true;
         c.productLoadChecked = true;
     },
     {{7, "K0: 1,86 (влажность 75-80%)"}}},
    {"HumidityBoxChecked",
     [](ReportPageContent& c) { c.humidityChecked = true; },
     {{7, "K0: 1,86 (влажность 75-80%)"}}},
    {"ForceAbove5000",
     [](ReportPageContent& c) {
         c.results.compressionForceText = "5174,4";
         c.results.edgeCrushText = "экспериментально";
     },
     {{10, "Усилие сопротивления сжатию ящика: 5174,4 Н"},
      {12, "Сопротивление торцевому сжатию: определяется экспериментально (P > 5000 Н)"}}},
    {"NoBoardTypeSelected",
     [](ReportPageContent& c) { c.boardTypeText.clear(); },
     {{9, "Тип гофрокартона: "}}},
    {"FiveLayerBoard",
     [](ReportPageContent& c) {
         c.boardTypeText = "Пятислойный";
         c.results.gradeText = "П-32";
     },
     {{9, "Тип гофрокартона: Пятислойный"}, {16, "Марка гофрокартона: П-32"}}},
    {"InputsPrintedAsTyped",
     [](ReportPageContent& c) {
         // The typed text is neither trimmed nor parsed: the two leading spaces follow the one
         // after the colon, and "3abc" stays whole.
         c.lengthText = "  300,5";
         c.grossMassText = "3abc";
     },
     {{1, "Длина гофроящика, мм:   300,5"}, {4, "Масса брутто упаковки с продукцией, кг: 3abc"}}},
    {"StackCountIsTheValueCalculated",
     [](ReportPageContent& c) { c.stackCountText = "100"; },
     {{5, "Число ящиков в штабеле, шт: 100"}}},
    {"GradeNotNamed",
     [](ReportPageContent& c) { c.results.gradeText = "экспериментально"; },
     {{16, "Марка гофрокартона: экспериментально"}}},
};

// GoogleTest builds the test names from this text, so row names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, ReportScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ReportLines, LabelValueJoinsWithColonAndSpace) {
    EXPECT_EQ(LabelValue("A", "B"), "A: B");
    // An empty value keeps the colon and the space, as the row without a board type expects.
    EXPECT_EQ(LabelValue("Тип гофрокартона", ""), "Тип гофрокартона: ");
}

TEST(ReportLines, PointSizesBecomePixelHeightsAt96Ppi) {
    EXPECT_EQ(ReportPixelSize(15), 20);
    EXPECT_EQ(ReportPixelSize(12), 16);
    EXPECT_EQ(ReportPixelSize(10), 13);
    EXPECT_EQ(ReportPixelSize(9), 12);
    EXPECT_EQ(ReportPixelSize(10, 120), 17);
}

// The heading moves down 8 from 164 to 172 and is set at 12 points in bold; then y goes on by 18
// to 190. The next line being 10 points again shows that the heading put the caller's size back,
// and it leaves y at 208.
TEST(ReportPageWriter, HeadingAddsGapAndRestoresLineSize) {
    ReportPageWriter page;
    page.setY(164);
    page.setPointSize(10);
    page.WriteReportHeading("H");
    page.WriteReportLine("L", true);
    EXPECT_EQ(page.y(), 208);
    EXPECT_EQ(page.lines()[0], (ReportLine{"H", 172, 12, true}));
    EXPECT_EQ(page.lines()[1], (ReportLine{"L", 190, 10, true}));
}

}  // namespace
}  // namespace tarvex
