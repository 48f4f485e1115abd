#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include "report/report_page.h"

class QFont;

namespace tarvex {

// The report's one way from content to file: the page drawn in one QPainter
// pass, encoded by libjpeg straight from the painter's pixels, framed as a
// one-page PDF and written. Needs a QGuiApplication, on its thread.

// Draws the page on a 595 x 842 Format_RGB32 raster: white, the banner
// stretched to 595 x 78, every line of ReportLines in black.
QImage DrawReportPage(const ReportPageContent& content);

// The drawn page as a quality-95 baseline JPEG file.
std::vector<std::uint8_t> EncodeReportPage(const QImage& page);

// Draws, encodes and writes the one-page PDF `fileName` (UTF-8 path).
// Throws ReportError from the encoder or the writer.
void WriteReport(const ReportPageContent& content, const std::string& fileName);

// The font family the page is set in: "Arial" where it is installed, else
// "Liberation Sans" (same metrics, with Cyrillic) when fontconfig would map
// "Arial" to something else.
QString ReportFontFamily();

// The page font for one line: family above, em height in pixels at 96 ppi.
QFont ReportFont(int pointSize, bool bold);

}  // namespace tarvex
