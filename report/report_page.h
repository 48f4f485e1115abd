#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "engine/calc_types.h"

namespace tarvex {

// What the report page shows, gathered from the window (or from one row of
// the command-line front). Texts are UTF-8 and printed exactly as given.
struct ReportPageContent {
    std::string lengthText;
    std::string widthText;
    std::string heightText;
    std::string grossMassText;
    // The stack count the calculation used (the spinner's value), not the
    // raw edit text: a typed "150" is rejected by the spinner, and printing it
    // beside results computed for the old value would misstate the report.
    std::string stackCountText;
    bool cutoutsChecked = false;
    bool productLoadChecked = false;
    // Its checked state alone, also while the box is disabled.
    bool humidityChecked = false;
    // The selected board-type item text; empty when nothing is selected.
    std::string boardTypeText;
    // The six result label texts as the window shows them.
    ResultTexts results;
    // The date and time after "Дата формирования: ".
    std::string dateTimeText;
    // Drawn stretched over the top band; a null picture leaves it white.
    QImage banner;
};

inline constexpr int kReportPageWidth = 595;
inline constexpr int kReportPageHeight = 842;
inline constexpr int kReportBannerHeight = 78;
inline constexpr int kReportTextLeft = 36;
inline constexpr int kReportJpegQuality = 95;

// One text drawn on the page: the top of its text cell at (kReportTextLeft, y).
struct ReportLine {
    std::string text;
    int y = 0;
    int pointSize = 10;
    bool bold = false;

    bool operator==(const ReportLine&) const = default;
};

// Points to an em height in pixels at the given pixels per inch, rounded to
// the nearest integer (15 -> 20, 12 -> 16, 10 -> 13, 9 -> 12 at 96).
int ReportPixelSize(int pointSize, int pixelsPerInch = 96);

// Lays the report lines out from the line position down, as the page draws them.
class ReportPageWriter {
public:
    // Fixed-position texts above the table (title and date).
    void WriteAt(std::string text, int y, int pointSize, bool bold);

    // Draws `text` at the line position in the current size; advances 18.
    void WriteReportLine(std::string text, bool bold);
    // Adds 8, then writes a bold 12 pt line, then returns to 10 pt.
    void WriteReportHeading(std::string text);

    int y() const { return y_; }
    void setY(int y) { y_ = y; }
    void setPointSize(int pointSize) { pointSize_ = pointSize; }

    const std::vector<ReportLine>& lines() const { return lines_; }

private:
    int y_ = 0;
    int pointSize_ = 10;
    std::vector<ReportLine> lines_;
};

std::string LabelValue(std::string_view label, std::string_view value);
std::string CoefficientKText(const ReportPageContent& content);

// Every text of the page in drawing order: title, date, the two headings and
// the sixteen report lines.
std::vector<ReportLine> ReportLines(const ReportPageContent& content);

}  // namespace tarvex
