#include "report/report_renderer.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QSysInfo>

#include "report/jpeg_codec.h"
#include "report/jpeg_pdf_writer.h"

namespace tarvex {

QString ReportFontFamily() {
    static const QString family = [] {
        const QString arial = QStringLiteral("Arial");
        if (QFontInfo(QFont(arial)).family().compare(arial, Qt::CaseInsensitive) == 0) {
            return arial;
        }
        const QString liberation = QStringLiteral("Liberation Sans");
        if (QFontDatabase::families().contains(liberation, Qt::CaseInsensitive)) {
            return liberation;
        }
        return arial;  // whatever fontconfig substitutes
    }();
    return family;
}

QFont ReportFont(int pointSize, bool bold) {
    QFont font(ReportFontFamily());
    // The page is a fixed raster: sizes come from 96 ppi, not the screen.
    font.setPixelSize(ReportPixelSize(pointSize));
    font.setBold(bold);
    return font;
}

QImage DrawReportPage(const ReportPageContent& content) {
    // Text blends several times quicker on a 32-bit raster than on a 24-bit
    // one, with the same pixels, and libjpeg reads its words as they are.
    QImage page(kReportPageWidth, kReportPageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    if (!content.banner.isNull()) {
        painter.drawImage(0, 0,
                          content.banner.scaled(kReportPageWidth, kReportBannerHeight,
                                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter.setPen(Qt::black);
    for (const ReportLine& line : ReportLines(content)) {
        const QFont font = ReportFont(line.pointSize, line.bold);
        painter.setFont(font);
        // `y` is the top of the text cell; the baseline lies one ascent below.
        // Drawing at a point never wraps; the raster's edge cuts long lines.
        painter.drawText(QPoint(kReportTextLeft, line.y + QFontMetrics(font).ascent()),
                         QString::fromStdString(line.text));
    }
    return page;
}

std::vector<std::uint8_t> EncodeReportPage(const QImage& page) {
    // The words of Format_RGB32, 0xffRRGGBB, lie in memory as blue, green,
    // red, unused on a little-endian machine: libjpeg's BGRX. The program
    // runs on x86 only (the engine needs the x87 format).
    static_assert(QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    const QImage words = page.convertToFormat(QImage::Format_RGB32);  // as drawn: no copy
    return EncodeJpeg(words.constBits(), PixelLayout::Bgrx, words.width(), words.height(),
                      static_cast<std::size_t>(words.bytesPerLine()), kReportJpegQuality);
}

void WriteReport(const ReportPageContent& content, const std::string& fileName) {
    WriteJpegPdf(EncodeReportPage(DrawReportPage(content)), fileName, kReportPageWidth,
                 kReportPageHeight);
}

}  // namespace tarvex
