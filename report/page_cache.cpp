#include "report/page_cache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QThread>

#include "report/glyph_ink.h"
#include "report/jpeg_codec.h"
#include "report/report_renderer.h"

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

// The one way a line is drawn: every faster path below must give its pixels.
void DrawLine(QPainter& painter, const PageFont& pageFont, const ReportLine& line,
              const QString& text) {
    painter.setFont(pageFont.font);
    // `y` is the top of the text cell; the baseline lies one ascent below.
    // Drawing at a point never wraps; the raster's edge cuts long lines.
    painter.drawText(QPoint(kReportTextLeft, line.y + pageFont.ascent), text);
}

// White, with the banner stretched over the top band.
QImage DrawBase(const RgbImage& bannerPicture, int height) {
    QImage base(kReportPageWidth, height, kDrawingFormat);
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

// Rows [top, end) of the page.
struct RowSpan {
    int top = 0;
    int end = 0;

    bool empty() const { return end <= top; }
    bool Meets(const RowSpan& other) const {
        return !empty() && !other.empty() && top < other.end && other.top < end;
    }
    RowSpan Widened(int rows) const { return empty() ? *this : RowSpan{top - rows, end + rows}; }
};

// A fixed line drawn once over white: the rows it changes, as they are then.
struct Band {
    RowSpan rows;
    QImage pixels;  // rows.end - rows.top rows of the page's width
};

// A row more on each side of a value line, for ink too faint to show.
constexpr int kInkMargin = 1;

// A font with what is known of where its glyphs put ink: a bound on the rows
// above and below the baseline, and which characters keep to it.
struct FontInk {
    PageFont pageFont;
    QRawFont primary;
    bool hasBox = false;  // the font declares a box for all its glyphs
    int above = 0;        // rows above the baseline that may hold ink
    int below = 0;        // rows from the baseline down that may hold ink
    std::vector<std::uint8_t> kinds;  // per UTF-16 unit below kKnownUnits: 0 unknown, 1 kept, 2 not

    explicit FontInk(const PageFont& font) : pageFont(font), primary(PrimaryFont(font.font)) {}
};

}  // namespace

QImage DrawPagePlainly(const ReportPageContent& content) {
    QImage page = DrawBase(content.banner, kReportPageHeight);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    for (const ReportLine& line : ReportLines(content)) {
        DrawLine(painter, MakePageFont(line.pointSize, line.bold), line,
                 QString::fromStdString(line.text));
    }
    painter.end();
    return page;
}

// What every page shares, kept between pages on the application's thread:
// the resolved fonts, the banner band, each fixed line drawn once, and the
// raster the last page was drawn in, with its colour planes for the encoder.
// A page is drawn in that raster by restoring only the rows the last page
// changed and drawing only the lines that carry values; the result is the
// page DrawPagePlainly gives, because no two lines put ink in a common row
// unless their order is kept (see CanDrawFast). Fonts belong to the
// thread's font cache, so other threads draw without it; it goes with the
// application object.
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

    // The page of `content` in the kept raster, valid until the next call.
    const QImage& Draw(const ReportPageContent& content) {
        if (page_.isNull()) page_ = QImage(kReportPageWidth, kReportPageHeight, kDrawingFormat);
        if (bannerRows_.isNull() || !SamePicture(content.banner, bannerPicture_)) {
            bannerRows_ = DrawBase(content.banner, kReportBannerHeight);
            bannerPicture_ = content.banner;
            drawnFast_ = false;
        }
        const std::vector<ReportLine> lines = ReportLines(content);
        texts_.clear();
        bands_.clear();
        inkRows_.clear();
        for (const ReportLine& line : lines) {
            const Band* band = FixedBand(line);
            bands_.push_back(band);
            texts_.push_back(band != nullptr ? QString() : QString::fromStdString(line.text));
            inkRows_.push_back(band != nullptr ? band->rows
                                               : InkRows(line, texts_.back()));
        }
        if (!CanDrawFast()) {
            DrawWhole(lines);
            return page_;
        }
        RestoreRows();
        QPainter painter(&page_);
        painter.setPen(Qt::black);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (bands_[i] != nullptr) continue;
            DrawLine(painter, Font(lines[i].pointSize, lines[i].bold).pageFont, lines[i], texts_[i]);
            dirty_.push_back(*inkRows_[i]);
            MarkUnconverted(*inkRows_[i]);
        }
        return page_;
    }

    // The page of `content` as a JPEG file, the same bytes as encoding
    // Draw(content)'s pixels: only the rows that changed since the last file
    // are converted to the encoder's colour form again. Needs a
    // little-endian machine, where the raster's words are BGRX bytes.
    std::vector<std::uint8_t> Encode(const ReportPageContent& content) {
        const QImage& page = Draw(content);
        if (!ycc_) ycc_.emplace(page.width(), page.height());
        const auto stride = static_cast<std::size_t>(page.bytesPerLine());
        for (int y = 0; y < kReportPageHeight;) {
            if (!unconverted_[y]) {
                ++y;
                continue;
            }
            const int first = y;
            while (y < kReportPageHeight && unconverted_[y]) unconverted_[y++] = false;
            ycc_->Update(page.constBits(), stride, first, y);
        }
        return ycc_->Encode(kReportJpegQuality);
    }

private:
    static constexpr std::optional<RowSpan> kAnyRow = std::nullopt;

    void MarkUnconverted(const RowSpan& rows) {
        for (int y = std::max(rows.top, 0); y < std::min(rows.end, kReportPageHeight); ++y) {
            unconverted_[y] = true;
        }
    }

    FontInk& Font(int pointSize, bool bold) {
        for (auto& [key, font] : fonts_) {
            if (key.first == pointSize && key.second == bold) return *font;
        }
        const PageFont pageFont = MakePageFont(pointSize, bold);
        auto font = std::make_unique<FontInk>(pageFont);
        if (const auto box = font->primary.isValid()
                                 ? FontBoxRows(font->primary)
                                 : std::nullopt) {
            font->hasBox = true;
            font->above = box->first;
            font->below = box->second;
        }
        fonts_.emplace_back(std::make_pair(pointSize, bold), std::move(font));
        return *fonts_.back().second;
    }

    // The rows a value line may put ink in; none known (nullopt) when a
    // character may reach beyond the font's box.
    std::optional<RowSpan> InkRows(const ReportLine& line, const QString& text) {
        FontInk& font = Font(line.pointSize, line.bold);
        if (font.kinds.empty()) font.kinds.assign(kKnownUnits, 0);
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            if (unit >= kKnownUnits) return kAnyRow;
            std::uint8_t& kind = font.kinds[unit];
            if (kind == 0) kind = font.hasBox && KeepsToFontBox(c, font.primary) ? 1 : 2;
            if (kind != 1) return kAnyRow;
        }
        const int baseline = line.y + font.pageFont.ascent;
        return RowSpan{baseline - font.above - kInkMargin, baseline + font.below + kInkMargin};
    }

    // The fixed line drawn alone on a white page, kept as the rows it changed;
    // nullptr for a line that carries values.
    const Band* FixedBand(const ReportLine& line) {
        if (fixed_.empty()) {
            for (const std::string& text : FixedReportTexts()) fixed_.try_emplace(text);
        }
        const auto found = fixed_.find(line.text);
        if (found == fixed_.end()) return nullptr;
        for (const auto& [key, band] : found->second) {
            if (key == line) return band.get();
        }
        QImage alone(kReportPageWidth, kReportPageHeight, kDrawingFormat);
        alone.fill(Qt::white);
        QPainter painter(&alone);
        painter.setPen(Qt::black);
        DrawLine(painter, Font(line.pointSize, line.bold).pageFont, line,
                 QString::fromStdString(line.text));
        painter.end();
        auto band = std::make_unique<Band>();
        band->rows = RowSpan{line.y, line.y};
        for (int y = 0; y < alone.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
            if (std::any_of(row, row + alone.width(), [](QRgb p) { return p != 0xffffffffu; })) {
                if (band->rows.empty()) band->rows.top = y;
                band->rows.end = y + 1;
            }
        }
        if (!band->rows.empty()) {
            band->pixels = alone.copy(0, band->rows.top, alone.width(),
                                      band->rows.end - band->rows.top);
        }
        found->second.emplace_back(line, std::move(band));
        return found->second.back().second.get();
    }

    // The fixed lines are copied in, as drawn over white, and the value lines
    // drawn after them; that is the plain drawing's result when
    // - no fixed line reaches the banner or another fixed line's rows,
    // - every value line's rows are known, and miss the rows of each fixed
    //   line drawn after it (where one drawn before it meets it, the value
    //   line is drawn over it either way).
    // A row apart everywhere, for ink too faint to show on white.
    bool CanDrawFast() const {
        for (std::size_t i = 0; i < bands_.size(); ++i) {
            if (bands_[i] != nullptr) {
                const RowSpan rows = bands_[i]->rows.Widened(1);
                if (!rows.empty() && rows.top < kReportBannerHeight) return false;
                for (std::size_t j = i + 1; j < bands_.size(); ++j) {
                    if (bands_[j] != nullptr && rows.Meets(bands_[j]->rows)) return false;
                }
            } else {
                if (!inkRows_[i]) return false;
                for (std::size_t j = i + 1; j < bands_.size(); ++j) {
                    if (bands_[j] != nullptr && inkRows_[i]->Meets(bands_[j]->rows.Widened(1))) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    // Brings the raster to the banner, white and this page's fixed lines,
    // touching only rows that differ from that: those the last page's value
    // lines may have inked and those whose fixed line changed.
    void RestoreRows() {
        nextOwners_.assign(kReportPageHeight, nullptr);
        for (const Band* band : bands_) {
            if (band == nullptr) continue;
            for (int y = band->rows.top; y < band->rows.end; ++y) nextOwners_[y] = band;
        }
        restore_.assign(kReportPageHeight, !drawnFast_);
        if (drawnFast_) {
            for (const RowSpan& span : dirty_) {
                for (int y = std::max(span.top, 0); y < std::min(span.end, kReportPageHeight); ++y) {
                    restore_[y] = true;
                }
            }
            for (int y = 0; y < kReportPageHeight; ++y) {
                if (owners_[y] != nextOwners_[y]) restore_[y] = true;
            }
        }
        const auto rowBytes = static_cast<std::size_t>(page_.bytesPerLine());
        for (int y = 0; y < kReportPageHeight; ++y) {
            if (!restore_[y]) continue;
            unconverted_[y] = true;
            uchar* row = page_.scanLine(y);
            if (const Band* band = nextOwners_[y]) {
                std::memcpy(row, band->pixels.constScanLine(y - band->rows.top), rowBytes);
            } else if (y < kReportBannerHeight) {
                std::memcpy(row, bannerRows_.constScanLine(y), rowBytes);
            } else {
                std::memset(row, 0xff, rowBytes);
            }
        }
        owners_.swap(nextOwners_);
        dirty_.clear();
        drawnFast_ = true;
    }

    // Every line drawn in order over the banner and white.
    void DrawWhole(const std::vector<ReportLine>& lines) {
        const auto bannerBytes = static_cast<std::size_t>(bannerRows_.sizeInBytes());
        std::memcpy(page_.bits(), bannerRows_.constBits(), bannerBytes);
        std::memset(page_.bits() + bannerBytes, 0xff,
                    static_cast<std::size_t>(page_.sizeInBytes()) - bannerBytes);
        QPainter painter(&page_);
        painter.setPen(Qt::black);
        for (const ReportLine& line : lines) {
            DrawLine(painter, Font(line.pointSize, line.bold).pageFont, line,
                     QString::fromStdString(line.text));
        }
        drawnFast_ = false;
        unconverted_.assign(kReportPageHeight, true);
    }

    static inline PageCache* instance_ = nullptr;
    std::vector<std::pair<std::pair<int, bool>, std::unique_ptr<FontInk>>> fonts_;
    std::unordered_map<std::string, std::vector<std::pair<ReportLine, std::unique_ptr<Band>>>>
        fixed_;
    RgbImage bannerPicture_;
    QImage bannerRows_;  // the top band, banner over white
    QImage page_;
    // What page_ holds when drawnFast_: each row's fixed line (or none) and
    // the rows the value lines may have inked.
    bool drawnFast_ = false;
    std::vector<const Band*> owners_;
    std::vector<RowSpan> dirty_;
    // The page in the encoder's colour form, and the rows of page_ changed
    // since it was last brought up to date.
    std::optional<YccPicture> ycc_;
    std::vector<bool> unconverted_ = std::vector<bool>(kReportPageHeight, true);
    // Per page, kept only to spare the allocations.
    std::vector<const Band*> bands_;
    std::vector<QString> texts_;
    std::vector<std::optional<RowSpan>> inkRows_;
    std::vector<const Band*> nextOwners_;
    std::vector<bool> restore_;
};

PageCache* PageCacheForThisThread() { return PageCache::ForThisThread(); }

const QImage& DrawCachedPage(PageCache& cache, const ReportPageContent& content) {
    return cache.Draw(content);
}

std::vector<std::uint8_t> EncodeCachedPage(PageCache& cache, const ReportPageContent& content) {
    return cache.Encode(content);
}

}  // namespace tarvex
