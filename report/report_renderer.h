#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>

#include "report/report_page.h"

class QFont;

namespace tarvex {

// The font family the page is set in: "Arial" where it is installed, else
// "Liberation Sans" (same metrics, with Cyrillic) when fontconfig would map
// "Arial" to something else. Needs a QGuiApplication.
QString ReportFontFamily();

// The page font for one line: family above, em height in pixels at 96 ppi.
QFont ReportFont(int pointSize, bool bold);

// Draws the page on a 595 x 842 RGB888 raster: white, the banner stretched to
// 595 x 78, every line of ReportLines in black. Needs a QGuiApplication.
// On the application's thread, the fonts, the banner band, the fixed lines
// as drawn once and the last page with its colour planes for the encoder are
// kept (about 4 MB) until the application object goes; a page is drawn
// there with the same pixels as drawing every line on a fresh page.
QImage RenderReportPage(const ReportPageContent& content);

// The page as a quality-95 baseline JPEG file.
std::vector<std::uint8_t> EncodeReportPage(const QImage& page);

// The page as EncodeReportPage(RenderReportPage(content)) gives it, the same
// bytes, drawn and encoded without the RGB888 copy between, converting for
// the encoder only the rows that changed since the last page.
std::vector<std::uint8_t> RenderAndEncodeReport(const ReportPageContent& content);

// Renders, encodes and writes the one-page PDF `fileName` (UTF-8 path).
// Throws ReportError from the encoder or the writer.
void WriteReport(const ReportPageContent& content, const std::string& fileName);

// The locale's short date, a space and its long time without the zone name;
// the space and the time are left out at exactly midnight.
QString ReportDateTimeText(const QDateTime& when, const QLocale& locale);

// A time format with every zone field ('t' outside quotes) removed, with the
// brackets that held only it and the blanks and commas left at its ends.
QString RemoveZoneFields(const QString& timeFormat);

// The locale's long time format without its zone fields.
QString ReportTimeFormat(const QLocale& locale);

// "tarvex_" + yyyyMMdd_HHmmss + ".pdf".
QString ReportDefaultFileName(const QDateTime& when);

// A picture in the raster form the page content carries (RGB, 3 bytes a pixel).
RgbImage ToRgbImage(const QImage& image);

}  // namespace tarvex
