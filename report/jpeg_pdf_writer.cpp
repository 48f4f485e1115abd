#include "report/jpeg_pdf_writer.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/utf8_path.h"
#include "report/report_error.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStreamWriteError = "Stream write error";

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

void WriteAll(OutputStream& stream, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::size_t taken = stream.WriteSome(data, size);
        if (taken == 0) {
            throw ReportError(kStreamWriteError);
        }
        data += taken;
        size -= taken;
    }
}

std::string CannotCreate(const fs::path& shownPath, int error) {
    return "Cannot create file \"" + platform::Utf8FromPath(shownPath) + "\". " +
           std::strerror(error);
}

// The path as the user should read it in a message: absolute, without "."
// and ".." parts.
fs::path ShownPath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        absolute = path;
    }
    return absolute.lexically_normal();
}

// The writer's failures in the user's words.
[[noreturn]] void ThrowReportError(const platform::FileError& error, const fs::path& shownPath) {
    if (error.whileWriting()) {
        throw ReportError(kStreamWriteError);
    }
    throw ReportError(CannotCreate(shownPath, error.error()));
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

PdfFrame FrameAround(std::size_t jpegSize, std::int32_t width, std::int32_t height) {
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    std::uint64_t offsets[5] = {};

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

    const std::uint64_t xref = tailStart + tail.size();
    tail += "xref\r\n0 6\r\n0000000000 65535 f\r\n";
    for (const std::uint64_t offset : offsets) {
        AppendDecimal(tail, offset, 10);
        tail += " 00000 n\r\n";
    }
    tail += "trailer\r\n<< /Size 6 /Root 1 0 R >>\r\nstartxref\r\n";
    AppendDecimal(tail, xref);
    tail += "\r\n%%EOF";
    return frame;
}

}  // namespace

void WriteAnsiText(OutputStream& stream, std::string_view text) {
    WriteAll(stream, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void WriteJpegPdfTo(OutputStream& out, std::span<const std::uint8_t> jpeg, std::int32_t width,
                    std::int32_t height) {
    CheckArguments(jpeg, width, height);
    const PdfFrame frame = FrameAround(jpeg.size(), width, height);
    WriteAnsiText(out, frame.head);
    WriteAll(out, jpeg.data(), jpeg.size());
    WriteAnsiText(out, frame.tail);
}

void WriteJpegPdfIn(const platform::Folder& folder, std::string_view name,
                    const fs::path& shownPath, std::span<const std::uint8_t> jpeg,
                    std::int32_t width, std::int32_t height) {
    CheckArguments(jpeg, width, height);
    const PdfFrame frame = FrameAround(jpeg.size(), width, height);
    try {
        platform::ReplaceFileAtomically(
            folder, name,
            {std::span(reinterpret_cast<const std::uint8_t*>(frame.head.data()), frame.head.size()),
             jpeg,
             std::span(reinterpret_cast<const std::uint8_t*>(frame.tail.data()),
                       frame.tail.size())});
    } catch (const platform::FileError& error) {
        ThrowReportError(error, shownPath);
    }
}

void WriteJpegPdf(std::span<const std::uint8_t> jpeg, const std::string& fileName,
                  std::int32_t width, std::int32_t height) {
    CheckArguments(jpeg, width, height);
    const fs::path path = platform::PathFromUtf8(fileName);
    const fs::path shownPath = ShownPath(path);
    if (fileName.empty()) {
        throw ReportError(CannotCreate(shownPath, ENOENT));  // as opening "" would
    }
    // A link is followed, so the link stays and the file it names gets the
    // new content, as writing through the link would do.
    fs::path target = platform::FollowLink(path);
    if (!target.has_filename()) {
        target = target.parent_path();  // "folder/" names the folder itself
    }
    try {
        const platform::Folder folder(target.parent_path());
        WriteJpegPdfIn(folder, platform::Utf8FromPath(target.filename()), shownPath, jpeg, width,
                       height);
    } catch (const platform::FileError& error) {
        ThrowReportError(error, shownPath);
    }
}

}  // namespace tarvex
