// The drawn page (pixels), the JPEG PDF it becomes, and the date and file-name texts.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include "report/report_renderer.h"
#include "tests/engine/row_names.h"
#include "tests/report/start_content.h"

namespace tarvex {
namespace {

// Fonts and QPainter text need a QGuiApplication.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QGuiApplication::instance() == nullptr) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app_ = new QGuiApplication(argc_, argv_);
        }
    }
    void TearDown() override { delete app_; }

private:
    int argc_ = 1;
    char name_[16] = "report_render";
    char* argv_[2] = {name_, nullptr};
    QGuiApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

RgbImage SolidPicture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    RgbImage picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 3) {
        picture.pixels[i] = r;
        picture.pixels[i + 1] = g;
        picture.pixels[i + 2] = b;
    }
    return picture;
}

bool RowsAreWhite(const QImage& page, int from, int to) {
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixel(x, y) != qRgb(255, 255, 255)) return false;
        }
    }
    return true;
}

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
    EXPECT_EQ(QFontInfo(ReportFont(10, false)).family(), family);
    const QFontMetrics metrics(ReportFont(10, false));
    EXPECT_TRUE(metrics.inFont(QChar(u'Ж')));
    EXPECT_EQ(ReportFont(15, true).pixelSize(), 20);
    EXPECT_TRUE(ReportFont(15, true).bold());
}

TEST(ReportRaster, PageIsWhiteRgbWithBannerAndTextBands) {
    ReportPageContent content = StartContent();
    content.banner = SolidPicture(959, 173, 200, 30, 40);
    const QImage page = RenderReportPage(content);

    ASSERT_EQ(page.size(), QSize(595, 842));
    EXPECT_EQ(page.format(), QImage::Format_RGB888);
    // The banner fills rows 0..77 edge to edge; row 78 is white again.
    for (const QPoint p : {QPoint(0, 0), QPoint(594, 0), QPoint(0, 77), QPoint(594, 77),
                           QPoint(300, 40)}) {
        EXPECT_EQ(page.pixel(p), qRgb(200, 30, 40)) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(RowsAreWhite(page, 78, 100));
    // Text left of x = 36 never appears.
    for (int y = 78; y < 842; ++y) {
        for (int x = 0; x < 35; ++x) ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255));
    }
    EXPECT_GT(DarkPixels(page, 104, 128), 200);  // title
    EXPECT_GT(DarkPixels(page, 128, 146), 50);   // date
    EXPECT_GT(DarkPixels(page, 486, 504), 50);   // line 16
    EXPECT_TRUE(RowsAreWhite(page, 504 + 18, 842));
}

TEST(ReportRaster, NoBannerLeavesTopBandWhiteAndTextUnchanged) {
    ReportPageContent withBanner = StartContent();
    withBanner.banner = SolidPicture(959, 173, 10, 10, 10);
    const QImage pictured = RenderReportPage(withBanner);
    const QImage plain = RenderReportPage(StartContent());
    EXPECT_TRUE(RowsAreWhite(plain, 0, 100));
    EXPECT_EQ(plain.copy(0, 78, 595, 842 - 78), pictured.copy(0, 78, 595, 842 - 78));
}

TEST(ReportRaster, TextCellTopIsTheLinePosition) {
    // A bold 16 px "Ш" (flat top, flat bottom) drawn as the second heading:
    // its ink starts just below y = 360 and sits on the baseline.
    ReportPageContent content = StartContent();
    const QImage page = RenderReportPage(content);
    const int ascent = QFontMetrics(ReportFont(12, true)).ascent();
    int firstInk = -1;
    int lastInk = -1;
    for (int y = 352; y < 378; ++y) {
        for (int x = 36; x < 60; ++x) {
            if (qGray(page.pixel(x, y)) < 128) {
                if (firstInk < 0) firstInk = y;
                lastInk = y;
            }
        }
    }
    // "Р" of "Результаты": cap height below the cell top, foot on the baseline.
    EXPECT_GE(firstInk, 360);
    EXPECT_LE(firstInk, 365);
    EXPECT_EQ(lastInk, 360 + ascent - 1);
}

TEST(ReportRaster, LongLineIsCutAtThePageEdge) {
    ReportPageContent content = StartContent();
    content.lengthText = std::string(400, 'W');
    const QImage page = RenderReportPage(content);
    EXPECT_GT(DarkPixels(page, 190, 208), 0);
    bool inkAtEdge = false;
    for (int y = 190; y < 208; ++y) inkAtEdge |= qGray(page.pixel(594, y)) < 200;
    EXPECT_TRUE(inkAtEdge);
    // The next line keeps its place.
    EXPECT_EQ(page.copy(0, 208, 595, 842 - 208),
              RenderReportPage(StartContent()).copy(0, 208, 595, 842 - 208));
}

// The page drawn the plain way, line by line with freshly resolved fonts,
// straight onto the RGB888 raster: the renderer's cached base, fonts and
// laid-out fixed texts must give exactly these pixels.
QImage RenderPlainly(const ReportPageContent& content) {
    QImage page(595, 842, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    if (!content.banner.isNull()) {
        const QImage banner(content.banner.pixels.data(), content.banner.width,
                            content.banner.height, content.banner.width * 3, QImage::Format_RGB888);
        painter.drawImage(0, 0, banner.scaled(595, 78, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter.setPen(Qt::black);
    for (const ReportLine& line : ReportLines(content)) {
        const QFont font = ReportFont(line.pointSize, line.bold);
        painter.setFont(font);
        painter.drawText(QPoint(36, line.y + QFontMetrics(font).ascent()),
                         QString::fromStdString(line.text));
    }
    painter.end();
    return page;
}

RgbImage GradientPicture(int width, int height) {
    RgbImage picture = SolidPicture(width, height, 0, 0, 0);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    }
    return picture;
}

struct PageCase {
    const char* name;
    void (*change)(ReportPageContent&);
};

ReportPageContent ContentOf(const PageCase& row) {
    ReportPageContent content = StartContent();
    content.banner = GradientPicture(959, 173);
    row.change(content);
    return content;
}

// Every variant of the fixed lines, values that stay within their line and
// values whose glyphs may reach the lines around them.
const PageCase kPageCases[] = {
    {"StartValues", [](ReportPageContent&) {}},
    {"ProductBearsLoad",
     [](ReportPageContent& c) {
         c.productLoadChecked = true;
         c.humidityChecked = true;
         c.compressionForceText = "не проводится";
         c.stackMassText = "не проводится";
         c.edgeCrushText = "не требуется";
     }},
    {"CutoutsHumidExperimental",
     [](ReportPageContent& c) {
         c.cutoutsChecked = true;
         c.humidityChecked = true;
         c.edgeCrushText = "экспериментально";
         c.boardTypeText = "Пятислойный";
     }},
    {"OtherBannerAndDate",
     [](ReportPageContent& c) {
         c.banner = SolidPicture(959, 173, 200, 30, 40);
         c.dateTimeText = "01.02.2024";
     }},
    {"NoBanner", [](ReportPageContent& c) { c.banner = RgbImage{}; }},
    {"LongAndUnusualTexts",
     [](ReportPageContent& c) {
         c.lengthText = std::string(300, 'W');
         c.widthText = "  1,5E2 ";
         c.heightText = "Й̈ ё ffi AV";
         c.boardTypeText.clear();
     }},
    {"AccentsAndSignsOfLatinAndCyrillic",
     [](ReportPageContent& c) {
         c.grossMassText = "ÅÄÖ ßjgpqy µ±° № «ЁЙЩщ» (1/2) [x] {y} |_| – — …";
         c.stackCountText = "Ѓ Ќ Ў ў ђ ј";
         c.dateTimeText = "1/31/24 2:23:05 PM";
     }},
    {"EmptyValues",
     [](ReportPageContent& c) {
         c = ReportPageContent{};
         c.banner = GradientPicture(959, 173);
     }},
    // Marks under a value, which a font may stack into the fixed line below.
    {"CombiningMarksUnderValues",
     [](ReportPageContent& c) {
         c.stackCountText = "8\u0316\u0317\u0318\u0319\u031C\u031D\u031E\u031F\u0320\u0323\u0324";
         c.stackMassText = "5\u0316\u0317\u0318\u0319\u031C\u031D\u031E\u031F\u0320\u0323\u0324";
     }},
    {"OtherScriptsAndControls",
     [](ReportPageContent& c) {
         c.dateTimeText = "١٧/١٢/٢٠٢٦ ٠٩:١٥";
         c.widthText = "箱 200";
         c.heightText = "1\t2\n3";
         c.gradeText = "T\u200B-24";
         c.boardTypeText = "Ωλ";
     }},
};

class ReportPixels : public ::testing::TestWithParam<PageCase> {};

TEST_P(ReportPixels, SameAsDrawingEveryLinePlainly) {
    const ReportPageContent content = ContentOf(GetParam());
    const QImage plain = RenderPlainly(content);
    // Twice: the first page fills the caches, the second draws from them.
    for (int round = 0; round < 2; ++round) {
        const QImage page = RenderReportPage(content);
        ASSERT_EQ(page.format(), QImage::Format_RGB888);
        EXPECT_TRUE(page == plain) << "round " << round;
    }
    // The file's picture is drawn in a kept raster and encoded straight from it.
    const std::vector<std::uint8_t> jpeg = EncodeReportPage(plain);
    const std::string expected(jpeg.begin(), jpeg.end());
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(RenderAndEncodeReport(content) == jpeg) << "round " << round;
    }
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/report.pdf").toStdString();
    WriteReport(content, path);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("/Length " + std::to_string(jpeg.size()) + " >>\r\nstream\r\n" + expected +
                         "\r\nendstream"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Pages, ReportPixels, ::testing::ValuesIn(kPageCases), RowName<PageCase>);

// A page is drawn over the one before it, redrawing only what differs, and
// only the rows that changed are converted for the encoder again: every page
// and file must come out as from plain drawing whichever page came before.
TEST(ReportPixelsInSequence, EveryPageAfterEveryOtherIsDrawnPlainly) {
    std::vector<ReportPageContent> contents;
    std::vector<QImage> plain;
    std::vector<std::vector<std::uint8_t>> jpeg;
    for (const PageCase& row : kPageCases) {
        contents.push_back(ContentOf(row));
        plain.push_back(RenderPlainly(contents.back()));
        jpeg.push_back(EncodeReportPage(plain.back()));
    }
    for (std::size_t before = 0; before < contents.size(); ++before) {
        for (std::size_t after = 0; after < contents.size(); ++after) {
            const std::string order =
                std::string(kPageCases[after].name) + " after " + kPageCases[before].name;
            RenderAndEncodeReport(contents[before]);
            EXPECT_TRUE(RenderReportPage(contents[after]) == plain[after]) << order;
            RenderAndEncodeReport(contents[before]);
            EXPECT_TRUE(RenderAndEncodeReport(contents[after]) == jpeg[after]) << order;
        }
    }
}

// Away from the application's thread nothing is kept, and the page is the same.
TEST(ReportPixelsInSequence, OtherThreadDrawsTheSamePage) {
    const ReportPageContent content = ContentOf(kPageCases[0]);
    QImage page;
    std::thread([&] { page = RenderReportPage(content); }).join();
    EXPECT_TRUE(page == RenderPlainly(content));
}

TEST(ReportFile, WritesOnePageJpegPdf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/отчет.pdf").toStdString();
    WriteReport(StartContent(), path);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.4");
    EXPECT_NE(bytes.find("/Width 595 /Height 842"), std::string::npos);
    EXPECT_NE(bytes.find("\xFF\xD8\xFF"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "%%EOF");
}

TEST(ReportDateTime, FileNameUsesFourDigitYearAnd24HourClock) {
    EXPECT_EQ(ReportDefaultFileName(QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5))),
              "tarvex_20240131_142305.pdf");
    EXPECT_EQ(ReportDefaultFileName(QDateTime(QDate(987, 3, 4), QTime(0, 0, 0))),
              "tarvex_09870304_000000.pdf");
}

struct DateCase {
    const char* name;
    QLocale locale;
    QDateTime when;
    const char* expected;
};

void PrintTo(const DateCase& row, std::ostream* out) { *out << row.name; }

class ReportDateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReportDateText, ShortDateThenLongTimeWithoutZone) {
    EXPECT_EQ(ReportDateTimeText(GetParam().when, GetParam().locale).toStdString(),
              GetParam().expected);
}

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kBelarusian(QLocale::Belarusian, QLocale::Belarus);
const QLocale kUzbek(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan);

INSTANTIATE_TEST_SUITE_P(
    Locales, ReportDateText,
    ::testing::Values(
        DateCase{"RussianAfternoon", kRussian, QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)),
                 "31.01.2024 14:23:05"},
        DateCase{"RussianMidnight", kRussian, QDateTime(QDate(2024, 1, 31), QTime(0, 0, 0)),
                 "31.01.2024"},
        DateCase{"RussianSecondAfterMidnight", kRussian,
                 QDateTime(QDate(2024, 1, 31), QTime(0, 0, 1)), "31.01.2024 00:00:01"},
        DateCase{"UsAfternoon", kUs, QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)),
                 "1/31/24 2:23:05 PM"},
        DateCase{"GermanMorning", kGerman, QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)),
                 "05.03.24 09:08:07"},
        DateCase{"CAfternoon", QLocale::c(), QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)),
                 "31 Jan 2024 14:23:05"},
        DateCase{"CMidnight", QLocale::c(), QDateTime(QDate(2024, 1, 31), QTime(0, 0, 0)),
                 "31 Jan 2024"},
        // Zone formats "HH:mm:ss, t" and "HH:mm:ss (t)": nothing of the zone is left.
        DateCase{"BelarusianAfternoon", kBelarusian,
                 QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)), "31.01.24 14:23:05"},
        DateCase{"UzbekAfternoon", kUzbek, QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)),
                 "31/01/24 14:23:05"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ReportDateTime, TimeFormatDropsZoneButKeepsQuotedLetters) {
    EXPECT_EQ(RemoveZoneFields("HH:mm:ss t"), "HH:mm:ss");
    EXPECT_EQ(RemoveZoneFields("tttt h:mm:ss AP"), "h:mm:ss AP");
    EXPECT_EQ(RemoveZoneFields("HH'h'mm 'at' ss t"), "HH'h'mm 'at' ss");
    EXPECT_EQ(RemoveZoneFields("HH:mm:ss"), "HH:mm:ss");
    // The zone's brackets and separator go with it.
    EXPECT_EQ(RemoveZoneFields("H:mm:ss (t)"), "H:mm:ss");
    EXPECT_EQ(RemoveZoneFields("Bh:mm:ss [t]"), "Bh:mm:ss");
    EXPECT_EQ(RemoveZoneFields("'Klock' H.mm:ss (t)"), "'Klock' H.mm:ss");
    EXPECT_EQ(RemoveZoneFields("HH:mm:ss, t"), "HH:mm:ss");
    EXPECT_EQ(RemoveZoneFields("H:mm:ss '(t),'"), "H:mm:ss '(t),'");
}

}  // namespace
}  // namespace tarvex
