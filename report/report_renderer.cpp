#include "report/report_renderer.h"

#include <cstring>
#include <string>
#include <vector>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSysInfo>

#include "report/jpeg_pdf_writer.h"
#include "report/page_cache.h"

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

namespace {

// Format_RGB32 holds 0xffRRGGBB words: blue, green, red, unused in memory on
// a little-endian machine.
constexpr bool kRgb32IsBgrx = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

std::vector<std::uint8_t> EncodeBgrx(const QImage& page) {
    return EncodeJpeg(page.constBits(), PixelLayout::Bgrx, page.width(), page.height(),
                      static_cast<std::size_t>(page.bytesPerLine()), kReportJpegQuality);
}

}  // namespace

QImage RenderReportPage(const ReportPageContent& content) {
    PageCache* const cache = PageCacheForThisThread();
    const QImage page = cache != nullptr ? DrawCachedPage(*cache, content) : DrawPagePlainly(content);
    return page.convertToFormat(QImage::Format_RGB888);
}

std::vector<std::uint8_t> EncodeReportPage(const QImage& page) {
    if (kRgb32IsBgrx && page.format() == QImage::Format_RGB32) return EncodeBgrx(page);
    const QImage rgb = page.format() == QImage::Format_RGB888
                           ? page
                           : page.convertToFormat(QImage::Format_RGB888);
    return EncodeJpeg(rgb.constBits(), rgb.width(), rgb.height(),
                      static_cast<std::size_t>(rgb.bytesPerLine()), kReportJpegQuality);
}

std::vector<std::uint8_t> RenderAndEncodeReport(const ReportPageContent& content) {
    PageCache* const cache = PageCacheForThisThread();
    if (cache == nullptr || !kRgb32IsBgrx) return EncodeReportPage(RenderReportPage(content));
    // Drawn in the kept raster and encoded from its kept colour planes, with
    // no RGB888 copy between.
    return EncodeCachedPage(*cache, content);
}

void WriteReport(const ReportPageContent& content, const std::string& fileName) {
    WriteJpegPdf(RenderAndEncodeReport(content), fileName, kReportPageWidth, kReportPageHeight);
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
