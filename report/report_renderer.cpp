#include "report/report_renderer.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QPainter>
#include <QStaticText>
#include <QSysInfo>
#include <QThread>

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

namespace {

// Text blends several times quicker on a 32-bit raster than on RGB888, and
// gives the same pixels; the finished page is converted once.
constexpr QImage::Format kDrawingFormat = QImage::Format_RGB32;

struct PageFont {
    QFont font;
    int ascent = 0;
};

PageFont MakePageFont(int pointSize, bool bold) {
    PageFont pageFont{ReportFont(pointSize, bold), 0};
    pageFont.ascent = QFontMetrics(pageFont.font).ascent();
    return pageFont;
}

// White, with the banner stretched over the top band.
QImage DrawBase(const RgbImage& bannerPicture) {
    QImage base(kReportPageWidth, kReportPageHeight, kDrawingFormat);
    base.fill(Qt::white);
    const QImage banner = BannerImage(bannerPicture);
    if (!banner.isNull()) {
        QPainter painter(&base);
        painter.drawImage(0, 0,
                          banner.scaled(kReportPageWidth, kReportBannerHeight,
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return base;
}

bool SamePicture(const RgbImage& a, const RgbImage& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// What every page shares, kept between pages on the application's thread:
// the resolved fonts, the white page with its banner, and the laid-out
// fixed texts. Fonts and laid-out text belong to the thread's font cache,
// so other threads draw without it; it goes with the application object.
class PageCache {
public:
    static PageCache* ForThisThread() {
        const QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
        if (instance_ == nullptr) {
            instance_ = new PageCache;
            qAddPostRoutine([] {
                delete instance_;
                instance_ = nullptr;
            });
        }
        return instance_;
    }

    const PageFont& Font(int pointSize, bool bold) {
        for (const auto& [key, pageFont] : fonts_) {
            if (key.first == pointSize && key.second == bold) return pageFont;
        }
        fonts_.push_back({{pointSize, bold}, MakePageFont(pointSize, bold)});
        return fonts_.back().second;
    }

    const QImage& Base(const RgbImage& banner) {
        if (base_.isNull() || !SamePicture(banner, baseBanner_)) {
            base_ = DrawBase(banner);
            baseBanner_ = banner;
        }
        return base_;
    }

    // A raster kept for drawing pages that are only encoded, set to the base:
    // no allocation and no fresh memory to fault in per page. Below the
    // banner band the base is white, 0xffffffff in every word.
    QImage& Work(const RgbImage& banner) {
        const QImage& base = Base(banner);
        if (work_.isNull()) work_ = QImage(base.size(), base.format());
        const auto bandBytes = static_cast<std::size_t>(base.bytesPerLine()) * kReportBannerHeight;
        std::memcpy(work_.bits(), base.constBits(), bandBytes);
        std::memset(work_.bits() + bandBytes, 0xff,
                    static_cast<std::size_t>(base.sizeInBytes()) - bandBytes);
        return work_;
    }

    // The laid-out text when `text` is one of the page's fixed texts.
    const QStaticText* FixedText(const std::string& text) {
        if (fixedTexts_.empty()) {
            for (const std::string& fixed : FixedReportTexts()) {
                QStaticText staticText(QString::fromStdString(fixed));
                staticText.setTextFormat(Qt::PlainText);
                fixedTexts_.emplace(fixed, staticText);
            }
        }
        const auto found = fixedTexts_.find(text);
        return found == fixedTexts_.end() ? nullptr : &found->second;
    }

private:
    static inline PageCache* instance_ = nullptr;
    std::vector<std::pair<std::pair<int, bool>, PageFont>> fonts_;
    QImage base_;
    RgbImage baseBanner_;
    QImage work_;
    std::unordered_map<std::string, QStaticText> fixedTexts_;
};

void DrawLines(QImage& page, const ReportPageContent& content, PageCache* cache) {
    QPainter painter(&page);
    painter.setPen(Qt::black);
    for (const ReportLine& line : ReportLines(content)) {
        const PageFont pageFont = cache != nullptr ? cache->Font(line.pointSize, line.bold)
                                                   : MakePageFont(line.pointSize, line.bold);
        painter.setFont(pageFont.font);
        // `y` is the top of the text cell; the baseline lies one ascent below.
        // Drawing at a point never wraps; the raster's edge cuts long lines.
        const QStaticText* fixed = cache != nullptr ? cache->FixedText(line.text) : nullptr;
        if (fixed != nullptr) {
            painter.drawStaticText(QPoint(kReportTextLeft, line.y), *fixed);
        } else {
            painter.drawText(QPoint(kReportTextLeft, line.y + pageFont.ascent),
                             QString::fromStdString(line.text));
        }
    }
}

// Format_RGB32 holds 0xffRRGGBB words: blue, green, red, unused in memory on
// a little-endian machine.
constexpr bool kRgb32IsBgrx = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

std::vector<std::uint8_t> EncodeBgrx(const QImage& page) {
    return EncodeJpeg(page.constBits(), PixelLayout::Bgrx, page.width(), page.height(),
                      static_cast<std::size_t>(page.bytesPerLine()), kReportJpegQuality);
}

}  // namespace

QImage RenderReportPage(const ReportPageContent& content) {
    PageCache* const cache = PageCache::ForThisThread();
    // A copy of the cached base: the painter detaches it before drawing.
    QImage page = cache != nullptr ? cache->Base(content.banner) : DrawBase(content.banner);
    DrawLines(page, content, cache);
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
    PageCache* const cache = PageCache::ForThisThread();
    if (cache == nullptr || !kRgb32IsBgrx) return EncodeReportPage(RenderReportPage(content));
    // Drawn and encoded in the kept raster, with no RGB888 copy between.
    QImage& page = cache->Work(content.banner);
    DrawLines(page, content, cache);
    return EncodeBgrx(page);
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
