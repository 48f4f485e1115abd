// The drawn page (pixels) and the PDF file it becomes.
#include <string>

#include <gtest/gtest.h>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>

#include "report/report_renderer.h"
#include "tests/file_helpers.h"
#include "tests/report/gui_environment.h"
#include "tests/report/start_content.h"

namespace tarvex {
namespace {

QImage SolidPicture(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(colour);
    return picture;
}

// Looks at rows from up to, but not including, to over the full width; an empty range counts as
// white. pixel() returns the alpha too, and qRgb sets it to 255, so the test suits opaque pages.
bool RowsAreWhite(const QImage& page, int from, int to) {
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixel(x, y) != qRgb(255, 255, 255)) return false;
        }
    }
    return true;
}

// Counts by brightness, so pale edges of smoothed glyphs are left out. The red banner of these
// tests has grey value (200*11 + 30*16 + 40*5) / 32 = 90 and would count as dark, so the rows
// asked for must lie below it.
int DarkPixels(const QImage& page, int from, int to) {
    int count = 0;
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 96) ++count;
        }
    }
    return count;
}

TEST(ReportFont, FamilyRendersCyrillicWithArialMetrics) {
    const QString family = ReportFontFamily();
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family.toStdString();
    // QFontInfo tells which font was really matched, so a silent substitute for the family shows
    // up here.
    EXPECT_EQ(QFontInfo(ReportFont(10, false)).family(), family);
    const QFontMetrics metrics(ReportFont(10, false));
    EXPECT_TRUE(metrics.inFont(QChar(u'Ж')));
    // The size is given in points and set in pixels at 96 per inch: 15 * 96 / 72 = 20. pixelSize()
    // would be -1 for a font set by points.
    EXPECT_EQ(ReportFont(15, true).pixelSize(), 20);
    EXPECT_TRUE(ReportFont(15, true).bold());
}

TEST(ReportRaster, PageIsWhiteRgbWithBannerAndTextBands) {
    ReportPageContent content = StartContent();
    // The picture is stretched to 595 x 78 and does not keep its proportions, which would take
    // about 107 rows.
    content.banner = SolidPicture(959, 173, qRgb(200, 30, 40));
    const QImage page = DrawReportPage(content);

    // An ASSERT, since the pixel reads below rely on this size.
    ASSERT_EQ(page.size(), QSize(595, 842));
    EXPECT_EQ(page.format(), QImage::Format_RGB32);
    // The banner fills rows 0..77 edge to edge; row 78 is white again.
    for (const QPoint p :
         {QPoint(0, 0), QPoint(594, 0), QPoint(0, 77), QPoint(594, 77), QPoint(300, 40)}) {
        EXPECT_EQ(page.pixel(p), qRgb(200, 30, 40)) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(RowsAreWhite(page, 78, 100));
    // Text left of x = 36 never appears.
    for (int y = 78; y < 842; ++y) {
        // ASSERT ends the test at the first stray pixel instead of reporting thousands of them.
        for (int x = 0; x < 35; ++x) ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255));
    }
    // The counts are lower bounds and leave room for differences in how glyphs are rasterised.
    EXPECT_GT(DarkPixels(page, 104, 128), 200);  // title
    EXPECT_GT(DarkPixels(page, 128, 146), 50);   // date
    EXPECT_GT(DarkPixels(page, 486, 504), 50);   // line 16
    // The 18 rows after the last line's band are left out of the check; from row 522 down nothing
    // may be drawn.
    EXPECT_TRUE(RowsAreWhite(page, 504 + 18, 842));
}

TEST(ReportRaster, NoBannerLeavesTopBandWhiteAndTextUnchanged) {
    ReportPageContent withBanner = StartContent();
    withBanner.banner = SolidPicture(959, 173, qRgb(10, 10, 10));
    const QImage pictured = DrawReportPage(withBanner);
    const QImage plain = DrawReportPage(StartContent());
    EXPECT_TRUE(RowsAreWhite(plain, 0, 100));
    // Compares the 764 rows below the banner band pixel by pixel: the text has fixed positions and
    // does not move up when the banner is missing.
    EXPECT_EQ(plain.copy(0, 78, 595, 842 - 78), pictured.copy(0, 78, 595, 842 - 78));
}

TEST(ReportRaster, TextCellTopIsTheLinePosition) {
    // A bold 16 px "Ш" (flat top, flat bottom) drawn as the second heading:
    // its ink starts just below y = 360 and sits on the baseline.
    ReportPageContent content = StartContent();
    const QImage page = DrawReportPage(content);
    const int ascent = QFontMetrics(ReportFont(12, true)).ascent();
    int firstInk = -1;
    int lastInk = -1;
    // The window starts eight rows above the expected cell top, so ink that sits too high is found
    // and fails the check for 360.
    for (int y = 352; y < 378; ++y) {
        for (int x = 36; x < 60; ++x) {
            if (qGray(page.pixel(x, y)) < 128) {
                // Rows are visited downwards, so the first hit stays and lastInk is overwritten up
                // to the lowest one. Without ink both remain -1 and the checks below fail.
                if (firstInk < 0) firstInk = y;
                lastInk = y;
            }
        }
    }
    // "Р" of "Результаты": cap height below the cell top, foot on the baseline.
    EXPECT_GE(firstInk, 360);
    EXPECT_LE(firstInk, 365);
    // The baseline lies ascent rows below the cell top and the foot of the letter fills the row
    // just above it: an ascent of 15 would give row 374.
    EXPECT_EQ(lastInk, 360 + ascent - 1);
}

TEST(ReportRaster, LongLineIsCutAtThePageEdge) {
    ReportPageContent content = StartContent();
    content.lengthText = std::string(400, 'W');
    const QImage page = DrawReportPage(content);
    EXPECT_GT(DarkPixels(page, 190, 208), 0);
    bool inkAtEdge = false;
    // Column 594 is the page's last one. The milder limit of 200 also accepts a glyph edge that is
    // only partly covered there.
    for (int y = 190; y < 208; ++y) inkAtEdge |= qGray(page.pixel(594, y)) < 200;
    EXPECT_TRUE(inkAtEdge);
    // The next line keeps its place.
    EXPECT_EQ(page.copy(0, 208, 595, 842 - 208),
              DrawReportPage(StartContent()).copy(0, 208, 595, 842 - 208));
}

TEST(ReportFile, WritesOnePageJpegPdf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The Cyrillic file name checks that a UTF-8 path reaches the file system unharmed.
    const std::string path = (dir.path() + "/отчет.pdf").toStdString();
    WriteReport(StartContent(), path);
    const std::string bytes = testing_support::ReadFile(path);
    // Also guards the substr calls: with fewer than five bytes, size() - 5 would wrap round.
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.4");
    EXPECT_NE(bytes.find("/Width 595 /Height 842"), std::string::npos);
    // The bytes that open a JPEG stream, its start marker and the first byte of the next marker;
    // finding them shows that the picture is stored as it is, not re-encoded as text.
    EXPECT_NE(bytes.find("\xFF\xD8\xFF"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "%%EOF");
}

}  // namespace
}  // namespace tarvex
