#include "report/jpeg_pdf_writer.h"

#include <charconv>
#include <stdexcept>

#include "report/report_file.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// A cross-reference entry holds its offset in exactly ten digits, so no
// offset may reach 10^10; a JPEG below this size keeps every offset in range.
constexpr std::size_t kMaxJpegBytes = 9'000'000'000;

// std::to_chars writes plain ASCII digits whatever the locale says (the
// window program runs with a Russian one).
void AppendDecimal(std::string& out, std::uint64_t value, std::size_t minDigits = 1) {
    char digits[20];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto count = static_cast<std::size_t>(end - digits);
    if (count < minDigits) {
        out.append(minDigits - count, '0');
    }
    out.append(digits, count);
}

void CheckArguments(std::span<const std::uint8_t> jpeg, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("WriteJpegPdf: width and height must be positive");
    }
    if (jpeg.size() > kMaxJpegBytes) {
        throw std::invalid_argument("WriteJpegPdf: JPEG too large for the cross-reference table");
    }
}

// The file's text before and after the JPEG: every offset follows from the
// JPEG's size, so both are built before anything is written.
struct PdfFrame {
    std::string head;  // from "%PDF-1.4" to the image stream's "stream\r\n"
    std::string tail;  // from the stream's end to "%%EOF"
};

// A PDF text string of UTF-16 code units: hex, big-endian, after the byte
// order mark, so that any script reads back.
std::string PdfTextString(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex = "<FEFF";
    for (const char16_t unit : text) {
        for (int shift = 12; shift >= 0; shift -= 4) hex += kHex[(unit >> shift) & 0xF];
    }
    return hex + ">";
}

PdfFrame FrameAround(std::size_t jpegSize, std::int32_t width, std::int32_t height,
                     std::u16string_view title = {}) {
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    // The five objects of the page, and the document's information when titled.
    const std::size_t objects = title.empty() ? 5 : 6;
    std::uint64_t offsets[6] = {};

    PdfFrame frame;
    std::string& head = frame.head;
    head.reserve(512);
    head += "%PDF-1.4\r\n";
    offsets[0] = head.size();
    head += "1 0 obj\r\n<< /Type /Catalog /Pages 2 0 R >>\r\nendobj\r\n";
    offsets[1] = head.size();
    head += "2 0 obj\r\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\r\nendobj\r\n";
    offsets[2] = head.size();
    head += "3 0 obj\r\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    AppendDecimal(head, w);
    head += ' ';
    AppendDecimal(head, h);
    head += "] /Resources << /XObject << /Im1 4 0 R >> >> /Contents 5 0 R >>\r\nendobj\r\n";
    offsets[3] = head.size();
    head += "4 0 obj\r\n<< /Type /XObject /Subtype /Image /Width ";
    AppendDecimal(head, w);
    head += " /Height ";
    AppendDecimal(head, h);
    head += " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ";
    AppendDecimal(head, jpegSize);
    head += " >>\r\nstream\r\n";

    // Offsets in the tail count the head and the JPEG before it.
    const std::uint64_t tailStart = head.size() + static_cast<std::uint64_t>(jpegSize);
    std::string& tail = frame.tail;
    tail.reserve(512);
    tail += "\r\nendstream\r\nendobj\r\n";

    std::string content = "q\r\n";
    AppendDecimal(content, w);
    content += " 0 0 ";
    AppendDecimal(content, h);
    content += " 0 0 cm\r\n/Im1 Do\r\nQ\r\n";
    offsets[4] = tailStart + tail.size();
    tail += "5 0 obj\r\n<< /Length ";
    AppendDecimal(tail, content.size());
    tail += " >>\r\nstream\r\n";
    tail += content;
    tail += "endstream\r\nendobj\r\n";
    if (!title.empty()) {
        offsets[5] = tailStart + tail.size();
        tail += "6 0 obj\r\n<< /Title " + PdfTextString(title) + " >>\r\nendobj\r\n";
    }

    const std::uint64_t xref = tailStart + tail.size();
    tail += "xref\r\n0 ";
    AppendDecimal(tail, objects + 1);
    tail += "\r\n0000000000 65535 f\r\n";
    for (std::size_t i = 0; i < objects; ++i) {
        AppendDecimal(tail, offsets[i], 10);
        tail += " 00000 n\r\n";
    }
    tail += title.empty() ? "trailer\r\n<< /Size 6 /Root 1 0 R >>\r\nstartxref\r\n"
                          : "trailer\r\n<< /Size 7 /Root 1 0 R /Info 6 0 R >>\r\nstartxref\r\n";
    AppendDecimal(tail, xref);
    tail += "\r\n%%EOF";
    return frame;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void WriteJpegPdfIn(const platform::Folder& folder, std::string_view name,
                    const fs::path& shownPath, std::span<const std::uint8_t> jpeg,
                    std::int32_t width, std::int32_t height, std::u16string_view title) {
    CheckArguments(jpeg, width, height);
    const PdfFrame frame = FrameAround(jpeg.size(), width, height, title);
    WriteReportFileIn(folder, name, shownPath, {Bytes(frame.head), jpeg, Bytes(frame.tail)});
}

void WriteJpegPdf(std::span<const std::uint8_t> jpeg, const std::string& fileName,
                  std::int32_t width, std::int32_t height) {
    CheckArguments(jpeg, width, height);
    const PdfFrame frame = FrameAround(jpeg.size(), width, height);
    WriteReportFile(fileName, {Bytes(frame.head), jpeg, Bytes(frame.tail)});
}

}  // namespace tarvex
