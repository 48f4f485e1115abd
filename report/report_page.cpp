/*
 * Turns the page content into a list of positioned texts and draws nothing itself. ReportLines
 * puts the title and date at fixed heights, then sends the rest through a ReportPageWriter, whose
 * running y position and point size decide where the next line lands and how large it is. The
 * order of calls is therefore the order on the page. Values arrive as finished text and get a
 * label, a unit or a fixed sentence in their place.
 */
#include "report/report_page.h"

#include <utility>

#include "engine/result_captions.h"
#include "engine/calc_types.h"

namespace tarvex {

namespace {

constexpr int kLineStep = 18;
constexpr int kHeadingGap = 8;
constexpr int kTableTop = 164;

constexpr std::string_view kTitle = "Отчет расчета по ГОСТ 9142-2014";
constexpr std::string_view kInputsHeading = "Исходные данные";
constexpr std::string_view kResultsHeading = "Результаты расчета";
constexpr std::string_view kCoefficientKCaption = "Расчетный коэффициент K";
// K, K0, P, m and n are Latin letters.
constexpr std::string_view kHumidK0 = "K0: 1,86 (влажность 75-80%)";
constexpr std::string_view kPlainK0 = "K0: 1,0";
constexpr std::string_view kNotAssessedLine =
    "Сжатие и штабелирование: не проводятся, продукция воспринимает нагрузку";
constexpr std::string_view kFormulaLine = "Формула: P = 9,8 * K * K0 * m * (n - 1)";
constexpr std::string_view kEdgeCrushNotRequired =
    "Сопротивление торцевому сжатию: не требуется для выбранного сценария";
constexpr std::string_view kEdgeCrushExperimental =
    "Сопротивление торцевому сжатию: определяется экспериментально (P > 5000 Н)";
constexpr std::string_view kHoldingTimeLine =
    "Выдержка при испытании на штабелирование: 24 ч, если не указано в ТД";
constexpr std::string_view kProductLoadK = "Продукция воспринимает нагрузку штабеля";
constexpr std::string_view kCutoutsK = "Ящик с высеченными элементами по высоте (K=0,6)";
constexpr std::string_view kNormalK = "Продукция не воспринимает нагрузку штабеля (K=3,0)";

// Unit texts begin with one space; "Н" is Cyrillic.
constexpr std::string_view kNewtonUnit = " Н";
constexpr std::string_view kKilogramUnit = " кг";
constexpr std::string_view kKilonewtonPerMetreUnit = " кН/м";
constexpr std::string_view kMegapascalUnit = " МПа";

std::string Concat(std::string_view a, std::string_view b) {
    std::string text;
    text.reserve(a.size() + b.size());
    text.append(a).append(b);
    return text;
}

// A status text is matched whole and replaced by a full sentence, so no unit lands behind it.
// Anything else is taken as a number and gets its label and unit.
std::string EdgeCrushLine(const ResultTexts& results) {
    if (results.edgeCrushText == kNotRequiredText) return std::string(kEdgeCrushNotRequired);
    if (results.edgeCrushText == kExperimentalText) return std::string(kEdgeCrushExperimental);
    return LabelValue(CaptionOf(&ResultTexts::edgeCrushText).label,
                      Concat(results.edgeCrushText, kKilonewtonPerMetreUnit));
}

}  // namespace

// At 96 ppi, 10 points give (960 + 36) / 72 = 13, the integer division dropping the remainder.
int ReportPixelSize(int pointSize, int pixelsPerInch) {
    // Non-negative operands: adding half the divisor rounds to nearest.
    return (pointSize * pixelsPerInch + 36) / 72;
}

// Leaves the running position and size alone, so fixed texts don't move the table.
void ReportPageWriter::WriteAt(std::string text, int y, int pointSize, bool bold) {
    lines_.push_back(ReportLine{std::move(text), y, pointSize, bold});
}

// Stores the text first and moves on afterwards, so between calls y_ is the top of the next line.
void ReportPageWriter::WriteReportLine(std::string text, bool bold) {
    lines_.push_back(ReportLine{std::move(text), y_, pointSize_, bold});
    y_ += kLineStep;
}

// The gap goes above the heading, so a heading moves the position by 8 + 18 = 26. The size ends at
// 10, whatever it was before.
void ReportPageWriter::WriteReportHeading(std::string text) {
    y_ += kHeadingGap;
    pointSize_ = 12;
    WriteReportLine(std::move(text), true);
    pointSize_ = 10;
}

// An empty value still gives the label and the separator, so a report with no board type selected
// keeps that line.
std::string LabelValue(std::string_view label, std::string_view value) {
    std::string text;
    text.reserve(label.size() + 2 + value.size());
    text.append(label).append(": ").append(value);
    return text;
}

// Tested in the order the engine chooses its load scenario, so the three texts
// stand for ProductBearsLoad, Cutouts and Normal.
std::string CoefficientKText(const ReportPageContent& content) {
    // With both boxes checked the product load text wins and the cutouts are not mentioned.
    if (content.productLoadChecked) return std::string(kProductLoadK);
    if (content.cutoutsChecked) return std::string(kCutoutsK);
    return std::string(kNormalK);
}

// From the table top at 164 the first heading stands at 172, its nine lines run from 190 to 334,
// the second heading stands at 360 and its seven lines run from 378 to 486. Adding or removing a
// line moves all that follows by 18.
std::vector<ReportLine> ReportLines(const ReportPageContent& content) {
    ReportPageWriter page;
    page.WriteAt(std::string(kTitle), 104, 15, true);
    page.WriteAt(Concat("Дата формирования: ", content.dateTimeText), 128, 9, false);
    page.setY(kTableTop);
    page.setPointSize(10);

    // One flag picks the formula line and the units of force and stack mass, so the formula is not
    // printed beside status words.
    const bool productLoad = content.productLoadChecked;

    page.WriteReportHeading(std::string(kInputsHeading));
    page.WriteReportLine(LabelValue("Длина гофроящика, мм", content.lengthText), false);
    page.WriteReportLine(LabelValue("Ширина гофроящика, мм", content.widthText), false);
    page.WriteReportLine(LabelValue("Высота гофроящика, мм", content.heightText), false);
    page.WriteReportLine(
        LabelValue("Масса брутто упаковки с продукцией, кг", content.grossMassText), false);
    page.WriteReportLine(LabelValue("Число ящиков в штабеле, шт", content.stackCountText), false);
    page.WriteReportLine(LabelValue(kCoefficientKCaption, CoefficientKText(content)), false);
    page.WriteReportLine(std::string(content.humidityChecked ? kHumidK0 : kPlainK0), false);
    page.WriteReportLine(std::string(productLoad ? kNotAssessedLine : kFormulaLine), false);
    page.WriteReportLine(LabelValue("Тип гофрокартона", content.boardTypeText), false);

    page.WriteReportHeading(std::string(kResultsHeading));
    const ResultTexts& results = content.results;
    // With the product bearing the load these labels hold a status word, not a number.
    page.WriteReportLine(
        LabelValue(CaptionOf(&ResultTexts::compressionForceText).label,
                   productLoad ? results.compressionForceText
                               : Concat(results.compressionForceText, kNewtonUnit)),
        false);
    page.WriteReportLine(LabelValue(CaptionOf(&ResultTexts::stackMassText).label,
                                    productLoad ? results.stackMassText
                                                : Concat(results.stackMassText, kKilogramUnit)),
                         false);
    page.WriteReportLine(EdgeCrushLine(results), false);
    page.WriteReportLine(std::string(kHoldingTimeLine), false);
    // Unlike force and stack mass, burst and tear get their units whatever the boxes say.
    page.WriteReportLine(LabelValue(CaptionOf(&ResultTexts::burstText).label,
                                    Concat(results.burstText, kMegapascalUnit)),
                         false);
    page.WriteReportLine(LabelValue(CaptionOf(&ResultTexts::tearText).label,
                                    Concat(results.tearText, kKilonewtonPerMetreUnit)),
                         false);
    page.WriteReportLine(LabelValue(CaptionOf(&ResultTexts::gradeText).label, results.gradeText),
                         false);
    // Returned as a copy, since lines() refers into the local writer.
    return page.lines();
}

}  // namespace tarvex
