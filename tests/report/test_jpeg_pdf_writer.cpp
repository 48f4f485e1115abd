// The bytes of the PDF file: layout, offsets and the cross-reference table.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/jpeg_pdf_writer.h"
#include "tests/report/written_pdf.h"

namespace tarvex {
namespace {

// Checks the PDF writer's output as raw bytes, because a PDF reader finds objects by byte offset
// and one miscounted byte breaks the lookup. FakeJpeg supplies image bytes, WrittenPdf gives the
// finished file as a string, and ReadLayout works back from the end of that string to the
// cross-reference table and checks that each of the five offsets lands on its object. One small
// file is compared whole; larger ones are checked by offsets and sizes that shift with the JPEG's
// length and the digits of width and height. The refusal test calls WriteJpegPdf itself, since it
// expects an exception.
std::vector<std::uint8_t> FakeJpeg(std::size_t size) {
    std::vector<std::uint8_t> jpeg(size);
    for (std::size_t i = 0; i < size; ++i) {
        jpeg[i] = static_cast<std::uint8_t>(0xFF - i % 7);  // high bytes, never ASCII
    }
    return jpeg;
}

using testing_support::WrittenPdf;

// Leading zeros need no special care: "0000000062" gives 62. The check is an EXPECT because ASSERT
// macros only compile in functions that return void; the same holds for ReadLayout.
std::uint64_t ParseUnsigned(const std::string& text) {
    std::uint64_t value = 0;
    for (const char c : text) {
        EXPECT_TRUE(c >= '0' && c <= '9') << "not a digit in \"" << text << "\"";
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Positions are bytes from the start of the file. offsets[0] belongs to object 1, because entry 0
// of the table is the fixed free entry and is not stored.
struct Layout {
    std::vector<std::uint64_t> offsets;  // objects 1 to 5
    std::uint64_t xref = 0;
};

// Reads the table the way a PDF reader does, from "startxref" at the end,
// and checks every fixed part of it on the way.
Layout ReadLayout(const std::string& pdf) {
    Layout layout;
    const std::string tail = "\r\n%%EOF";
    EXPECT_TRUE(pdf.ends_with(tail));
    // rfind takes the last match, the one before the end marker. "startxref\r\n" is 11 bytes long,
    // so the number starts 11 bytes further on and runs up to the tail.
    const std::size_t startxref = pdf.rfind("startxref\r\n");
    EXPECT_NE(startxref, std::string::npos);
    const std::size_t digits = startxref + 11;
    layout.xref = ParseUnsigned(pdf.substr(digits, pdf.size() - tail.size() - digits));
    // The 31 bytes are 6 for "xref\r\n", 5 for "0 6\r\n" and 20 for the free entry.
    EXPECT_EQ(pdf.compare(layout.xref, 31, "xref\r\n0 6\r\n0000000000 65535 f\r\n"), 0);
    for (int object = 1; object <= 5; ++object) {
        // Each entry is exactly 20 bytes, CRLF included, after 11 bytes of opening lines: object 3
        // is at xref + 11 + 60. An entry of another width would shift all those behind it.
        const std::string entry = pdf.substr(layout.xref + 11 + 20 * object, 20);
        EXPECT_EQ(entry.substr(10), " 00000 n\r\n") << "entry " << object;
        const std::uint64_t offset = ParseUnsigned(entry.substr(0, 10));
        layout.offsets.push_back(offset);
        const std::string head = std::to_string(object) + " 0 obj\r\n";
        EXPECT_EQ(pdf.compare(offset, head.size(), head), 0) << "entry " << object;
    }
    const std::string trailer = "trailer\r\n<< /Size 6 /Root 1 0 R >>\r\nstartxref\r\n";
    // The trailer follows the six entries at once: 11 + 6 * 20 = 131.
    EXPECT_EQ(pdf.compare(layout.xref + 131, trailer.size(), trailer), 0);
    return layout;
}

// Object 5's /Length 31 counts its four lines with their line ends, 3 + 16 + 9 + 3. Object 4's
// /Length 3 counts the JPEG alone, without the line end before "endstream".
TEST(JpegPdfWriter, WholeSmallFileByteForByte) {
    const std::vector<std::uint8_t> jpeg = {'A', 'B', 'C'};
    const std::string expected =
        "%PDF-1.4\r\n"
        "1 0 obj\r\n<< /Type /Catalog /Pages 2 0 R >>\r\nendobj\r\n"
        "2 0 obj\r\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\r\nendobj\r\n"
        "3 0 obj\r\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 2] /Resources << /XObject "
        "<< /Im1 4 0 R >> >> /Contents 5 0 R >>\r\nendobj\r\n"
        "4 0 obj\r\n<< /Type /XObject /Subtype /Image /Width 1 /Height 2 /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8 /Filter /DCTDecode /Length 3 >>\r\nstream\r\n"
        "ABC\r\nendstream\r\nendobj\r\n"
        "5 0 obj\r\n<< /Length 31 >>\r\nstream\r\n"
        "q\r\n1 0 0 2 0 0 cm\r\n/Im1 Do\r\nQ\r\n"
        "endstream\r\nendobj\r\n"
        "xref\r\n0 6\r\n"
        "0000000000 65535 f\r\n"
        "0000000010 00000 n\r\n"
        "0000000062 00000 n\r\n"
        "0000000122 00000 n\r\n"
        "0000000251 00000 n\r\n"
        "0000000421 00000 n\r\n"
        "trailer\r\n<< /Size 6 /Root 1 0 R >>\r\nstartxref\r\n506\r\n%%EOF";
    EXPECT_EQ(WrittenPdf(jpeg, 1, 2), expected);
}

// The numbers hang together: the table starts 89 bytes after object 5, whose text does not depend
// on the JPEG, and the file ends 185 bytes plus the digits of xref later, as in 526 + 89 = 615 and
// 615 + 185 + 3 = 803.
struct PageCase {
    const char* name;
    std::size_t jpegBytes;
    std::uint64_t object5;
    std::uint64_t xref;
    std::size_t fileBytes;
};

// GoogleTest finds this overload by argument type and prints the row's name instead of its raw
// bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class A4Page : public testing::TestWithParam<PageCase> {};

// Width 595 and height 842: objects 1 to 4 never move; object 5 and the table
// follow the JPEG's size and the digit count of that size.
TEST_P(A4Page, OffsetsFollowJpegSize) {
    const PageCase& c = GetParam();
    const std::vector<std::uint8_t> jpeg = FakeJpeg(c.jpegBytes);
    const std::string pdf = WrittenPdf(jpeg, 595, 842);

    EXPECT_EQ(pdf.size(), c.fileBytes);
    const Layout layout = ReadLayout(pdf);
    EXPECT_EQ(layout.offsets, (std::vector<std::uint64_t>{10, 62, 122, 255, c.object5}));
    EXPECT_EQ(layout.xref, c.xref);

    // The JPEG sits whole between "stream\r\n" and "\r\nendstream".
    const std::string head = "/Length " + std::to_string(c.jpegBytes) + " >>\r\nstream\r\n";
    // Searching with the expected length included also proves that /Length equals the JPEG's size.
    // The ASSERT stops the test here, as the positions below are derived from start.
    const std::size_t start = pdf.find(head);
    ASSERT_NE(start, std::string::npos);
    const std::size_t data = start + head.size();
    EXPECT_EQ(pdf.compare(data, c.jpegBytes, std::string(jpeg.begin(), jpeg.end())), 0);
    // For the empty JPEG the comparison above covers no bytes, so this line is what shows that
    // nothing was written between the two markers.
    EXPECT_EQ(pdf.compare(data + c.jpegBytes, 13, "\r\nendstream\r\n"), 0);
    EXPECT_NE(pdf.find("5 0 obj\r\n<< /Length 35 >>\r\nstream\r\nq\r\n595 0 0 842 0 0 cm\r\n"
                       "/Im1 Do\r\nQ\r\nendstream\r\nendobj\r\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, A4Page,
    testing::Values(PageCase{"Jpeg99Bytes", 99, 526, 615, 803},
                    PageCase{"Jpeg9Bytes", 9, 435, 524, 712},
                    // One byte more, one digit more: everything after moves by two.
                    PageCase{"Jpeg10Bytes", 10, 437, 526, 714},
                    PageCase{"EmptyJpeg", 0, 426, 515, 703},
                    PageCase{"Jpeg100000Bytes", 100000, 100431, 100520, 100711}),
    [](const testing::TestParamInfo<PageCase>& row) { return std::string(row.param.name); });

// Width and height have seven digits together, one more than 595 and 842. Each is printed in
// objects 3, 4 and 5, so object 4 moves from 255 to 256 and the drawing commands grow from 35 to
// 36 bytes.
TEST(JpegPdfWriter, DigitCountsOfWidthAndHeightMoveTheLaterObjects) {
    const std::string pdf = WrittenPdf(FakeJpeg(5), 7, 123456);
    const Layout layout = ReadLayout(pdf);
    EXPECT_EQ(layout.offsets, (std::vector<std::uint64_t>{10, 62, 122, 256, 433}));
    EXPECT_EQ(layout.xref, 523u);
    EXPECT_EQ(pdf.size(), 711u);
    EXPECT_NE(pdf.find("/MediaBox [0 0 7 123456]"), std::string::npos);
    EXPECT_NE(pdf.find("/Width 7 /Height 123456 "), std::string::npos);
    EXPECT_NE(pdf.find("<< /Length 36 >>\r\nstream\r\nq\r\n7 0 0 123456 0 0 cm\r\n"),
              std::string::npos);
}

// Two ten-digit numbers make the drawing commands 29 + 20 = 49 bytes long. ReadLayout is called
// just for the checks it makes.
TEST(JpegPdfWriter, LargestSizesStayAsciiDigits) {
    const std::string pdf = WrittenPdf(FakeJpeg(1), 2147483647, 2147483647);
    ReadLayout(pdf);
    EXPECT_NE(pdf.find("/MediaBox [0 0 2147483647 2147483647]"), std::string::npos);
    EXPECT_NE(pdf.find("<< /Length 49 >>"), std::string::npos);
}

// Zero and a negative value are tried on different sides, so both width and height must be
// checked. The empty folder shows that no partly written file stays behind.
TEST(JpegPdfWriter, RefusesNonPositiveSizesBeforeMakingAFile) {
    const std::filesystem::path folder = testing_support::NewScratchFolder("tarvex_pdf_sizes");
    const std::string file = (folder / "page.pdf").string();
    EXPECT_THROW(WriteJpegPdf(FakeJpeg(1), file, 0, 842), std::invalid_argument);
    EXPECT_THROW(WriteJpegPdf(FakeJpeg(1), file, 595, -1), std::invalid_argument);
    EXPECT_TRUE(testing_support::FileNames(folder).empty());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarvex
