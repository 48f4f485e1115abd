// The report pages of a set of test contents against reference pixels and
// files: a digest of each page's RGB pixels and of its whole PDF file, as
// committed in fixtures/report_pages.txt. The digests depend on the page font
// and its rasterisation, so they hold for the fonts and Qt that
// scripts/install-deps.sh installs.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>

#include "assets/asset_resources.h"
#include "report/report_renderer.h"
#include "tests/engine/row_names.h"
#include "tests/file_helpers.h"
#include "tests/report/gui_environment.h"
#include "tests/report/start_content.h"

namespace tarvex {
namespace {

// A banner of width x height RGB pixels whose bytes, row after row, are value(0), value(1), ...
QImage Picture(int width, int height, std::uint8_t (*value)(std::size_t)) {
    QImage picture(width, height, QImage::Format_RGB888);
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        // QImage pads an RGB888 line to a multiple of four bytes, so at width 959 the 2877 colour
        // bytes lie in a 2880-byte line. Rows are therefore fetched one by one with scanLine,
        // while the number given to value() runs on without the padding: row 1 starts with
        // value(2877).
        uchar* row = picture.scanLine(y);
        for (std::size_t i = 0; i < rowBytes; ++i)
            row[i] = value(rowBytes * static_cast<std::size_t>(y) + i);
    }
    return picture;
}

// The bytes go 0, 7, 14, ... and wrap at 251, so byte 36 is 252 % 251 = 1. A row's 2877 bytes are
// no multiple of 251, so row 1 starts at 59 instead of 0 and a shifted or swapped row changes the
// picture.
QImage Gradient() {
    return Picture(959, 173, [](std::size_t i) { return static_cast<std::uint8_t>(i * 7 % 251); });
}

// i % 3 names the colour channel in whichever row i falls, because a row holds a whole number of
// three-byte pixels.
QImage Red() {
    return Picture(959, 173, [](std::size_t i) {
        static constexpr std::uint8_t kRgb[3] = {200, 30, 40};
        return kRgb[i % 3];
    });
}

// The name is both the test's name and the key of the case's line in the fixture, where it is read
// up to the first blank, so it must be one word and unique. change edits a content that ContentOf
// has already filled.
struct PageCase {
    const char* name;
    void (*change)(ReportPageContent&);
};

// Every variant of the fixed lines, values within their line and values
// whose glyphs reach the lines around them, other scripts, no banner and the
// program's own banner.
const PageCase kPageCases[] = {
    {"StartValues", [](ReportPageContent&) {}},
    {"ProgramBanner", [](ReportPageContent& c) { c.banner = LoadBannerPicture(); }},
    {"ProductBearsLoad",
     [](ReportPageContent& c) {
         c.productLoadChecked = true;
         c.humidityChecked = true;
         c.results.compressionForceText = "не проводится";
         c.results.stackMassText = "не проводится";
         c.results.edgeCrushText = "не требуется";
     }},
    {"CutoutsHumidExperimental",
     [](ReportPageContent& c) {
         c.cutoutsChecked = true;
         c.humidityChecked = true;
         c.results.edgeCrushText = "экспериментально";
         c.boardTypeText = "Пятислойный";
     }},
    {"OtherBannerAndDate",
     [](ReportPageContent& c) {
         c.banner = Red();
         c.dateTimeText = "01.02.2024";
     }},
    {"NoBanner", [](ReportPageContent& c) { c.banner = {}; }},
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
         // The assignment also throws away the banner that ContentOf had set, so it is put back;
         // that way the case differs from NoBanner, which keeps the texts and drops the picture.
         c = ReportPageContent{};
         c.banner = Gradient();
     }},
    {"CombiningMarksUnderValues",
     [](ReportPageContent& c) {
         // The escapes are combining marks that stack under the digit and reach down towards the
         // following line.
         c.stackCountText = "8\u0316\u0317\u0318\u0319\u031C\u031D\u031E\u031F\u0320\u0323\u0324";
         c.results.stackMassText =
             "5\u0316\u0317\u0318\u0319\u031C\u031D\u031E\u031F\u0320\u0323\u0324";
     }},
    {"OtherScriptsAndControls",
     [](ReportPageContent& c) {
         c.dateTimeText = "١٧/١٢/٢٠٢٦ ٠٩:١٥";
         c.widthText = "箱 200";
         // A tab and a line break inside one value: whatever the renderer makes of them is part of
         // the referenced page.
         c.heightText = "1\t2\n3";
         c.results.gradeText = "T\u200B-24";
         c.boardTypeText = "Ωλ";
     }},
};

// The order matters: change runs last, so a case can replace or empty the gradient banner. The
// content is a fresh copy, and no case sees the edits of another.
ReportPageContent ContentOf(const PageCase& row) {
    ReportPageContent content = StartContent();
    content.banner = Gradient();
    row.change(content);
    return content;
}

// Gives 64 lowercase hex digits, the form in which the digests must stand in the fixture, since
// they are compared as text.
std::string Digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// The page's pixels as rows of width x 3 bytes, red, green, blue.
std::string PixelDigest(const QImage& page) {
    // The page may come with four bytes a pixel in the machine's byte order; RGB888 fixes the
    // order to red, green, blue before hashing.
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    QByteArray rows;
    for (int y = 0; y < rgb.height(); ++y) {
        // Takes just the colour bytes of the line. A 595-pixel line has 1785 of them in a
        // 1788-byte scan line, and padding bytes with chance values would make the digest differ
        // between runs.
        rows.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    }
    return Digest(rows);
}

// Hashes the file byte for byte, so content that varied from run to run, such as a time of
// writing, would break the comparison. The folder goes away with dir, after the bytes have been
// read.
std::string FileDigest(const ReportPageContent& content) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/report.pdf").toStdString();
    WriteReport(content, path);
    const std::string bytes = testing_support::ReadFile(path);
    // The length is passed along because a PDF holds zero bytes, at which a plain C string would
    // end.
    return Digest(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

struct Reference {
    std::string pixels;
    std::string file;
};

// The fixture is read on the first call and kept for the later cases. If it can't be opened, the
// map stays empty and the cases fail with "no reference".
const std::map<std::string, Reference>& References() {
    static const std::map<std::string, Reference> references = [] {
        std::map<std::string, Reference> read;
        std::ifstream in(std::filesystem::path(TARVEX_SOURCE_DIR) /
                         "tests/report/fixtures/report_pages.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string name;
            Reference reference;
            // A digest missing from the line stays an empty string, which then fails the
            // comparison instead of the reading.
            fields >> name >> reference.pixels >> reference.file;
            // Of two lines with the same name the later one counts.
            read[name] = reference;
        }
        return read;
    }();
    return references;
}

class ReportReference : public ::testing::TestWithParam<PageCase> {};

// Both digests are worked out before the lookup, so that a case without a reference prints its
// name and digests in the order of a fixture line. The ASSERT must come before found is used, as
// end() can't be dereferenced.
TEST_P(ReportReference, PixelsAndFileAsReferenced) {
    const ReportPageContent content = ContentOf(GetParam());
    const std::string pixels = PixelDigest(DrawReportPage(content));
    const std::string file = FileDigest(content);
    const auto found = References().find(GetParam().name);
    ASSERT_NE(found, References().end())
        << "no reference; this code gives: " << GetParam().name << ' ' << pixels << ' ' << file;
    // Both comparisons run even if the first fails: equal pixels with a different file point to
    // the encoding or the PDF around the picture, not to the drawing.
    EXPECT_EQ(pixels, found->second.pixels) << "the page's pixels";
    EXPECT_EQ(file, found->second.file) << "the PDF file";
}

INSTANTIATE_TEST_SUITE_P(Pages, ReportReference, ::testing::ValuesIn(kPageCases),
                         RowName<PageCase>);

}  // namespace
}  // namespace tarvex
