#include "report/report_renderer.h"

#include <cstring>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include "report/jpeg_pdf_writer.h"

namespace tarvex {

namespace {

QImage BannerImage(const RgbImage& banner) {
    if (banner.isNull()) return {};
    const auto stride = static_cast<qsizetype>(banner.width) * 3;
    if (banner.pixels.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(banner.height)) {
        return {};
    }
    // Wraps the pixels without copying; only read while `banner` lives.
    return QImage(banner.pixels.data(), banner.width, banner.height, stride,
                  QImage::Format_RGB888);
}

}  // namespace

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

QImage RenderReportPage(const ReportPageContent& content) {
    QImage page(kReportPageWidth, kReportPageHeight, QImage::Format_RGB888);
    page.fill(Qt::white);

    QPainter painter(&page);
    const QImage banner = BannerImage(content.banner);
    if (!banner.isNull()) {
        painter.drawImage(0, 0,
                          banner.scaled(kReportPageWidth, kReportBannerHeight,
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    painter.setPen(Qt::black);
    for (const ReportLine& line : ReportLines(content)) {
        const QFont font = ReportFont(line.pointSize, line.bold);
        painter.setFont(font);
        // `y` is the top of the text cell; the baseline lies one ascent below.
        // Drawing at a point never wraps; the raster's edge cuts long lines.
        const int baseline = line.y + QFontMetrics(font).ascent();
        painter.drawText(QPoint(kReportTextLeft, baseline), QString::fromStdString(line.text));
    }
    painter.end();
    return page;
}

std::vector<std::uint8_t> EncodeReportPage(const QImage& page) {
    const QImage rgb = page.format() == QImage::Format_RGB888
                           ? page
                           : page.convertToFormat(QImage::Format_RGB888);
    return EncodeJpeg(rgb.constBits(), rgb.width(), rgb.height(),
                      static_cast<std::size_t>(rgb.bytesPerLine()), kReportJpegQuality);
}

void WriteReport(const ReportPageContent& content, const std::string& fileName) {
    const std::vector<std::uint8_t> jpeg = EncodeReportPage(RenderReportPage(content));
    WriteJpegPdf(jpeg, fileName, kReportPageWidth, kReportPageHeight);
}

QString RemoveZoneFields(const QString& format) {
    QString result;
    result.reserve(format.size());
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        if (!quoted) {
            if (c == u't') continue;
            // Brackets that held only the zone go with it: "H:mm:ss (t)", "Bh:mm:ss [t]".
            if (c == u')' || c == u']') {
                const QChar open = c == u')' ? u'(' : u'[';
                qsizetype inner = result.size();
                while (inner > 0 && result[inner - 1].isSpace()) --inner;
                if (inner > 0 && result[inner - 1] == open) {
                    result.truncate(inner - 1);
                    continue;
                }
            }
        }
        result.append(c);
    }
    // So does the separator before or after it: "HH:mm:ss, t" (be_BY, sq_AL).
    // The ends are never inside quotes: a quoted literal ends with its quote.
    const auto isEdge = [](QChar c) { return c.isSpace() || c == u','; };
    qsizetype begin = 0;
    qsizetype end = result.size();
    while (begin < end && isEdge(result[begin])) ++begin;
    while (end > begin && isEdge(result[end - 1])) --end;
    return result.mid(begin, end - begin);
}

QString ReportTimeFormat(const QLocale& locale) {
    return RemoveZoneFields(locale.timeFormat(QLocale::LongFormat));
}

QString ReportDateTimeText(const QDateTime& when, const QLocale& locale) {
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    // Exactly midnight, milliseconds included, prints the date alone.
    if (when.time() != QTime(0, 0)) {
        text += u' ';
        text += locale.toString(when.time(), ReportTimeFormat(locale));
    }
    return text;
}

QString ReportDefaultFileName(const QDateTime& when) {
    return QStringLiteral("tarvex_") + when.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".pdf");
}

RgbImage ToRgbImage(const QImage& image) {
    RgbImage out;
    if (image.isNull()) return out;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    out.width = rgb.width();
    out.height = rgb.height();
    const auto rowBytes = static_cast<std::size_t>(out.width) * 3;
    out.pixels.resize(rowBytes * static_cast<std::size_t>(out.height));
    for (int row = 0; row < out.height; ++row) {
        std::memcpy(out.pixels.data() + rowBytes * static_cast<std::size_t>(row),
                    rgb.constScanLine(row), rowBytes);
    }
    return out;
}

}  // namespace tarvex
