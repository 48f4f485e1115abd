// Draws the program's artwork: the window banner (JPEG), the splash picture
// (PNG), the program icon (ICO holding one PNG-compressed image) and, from the
// same icon drawing, the desktop's icons (icons/hicolor/: PNG at the theme's
// sizes and a scalable SVG).
//
//   draw_assets <output folder> [--preview <folder>]
//
// Everything is drawn from code with a fixed noise seed, so running the tool
// again gives the same pictures. --preview also writes PNG views of each
// picture at the sizes the program shows them.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "app_info.h"

#include <png.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fixed formats the program relies on.
constexpr int kBannerWidth = 959;
constexpr int kBannerHeight = 173;
// The splash is drawn at the size the program shows it, so nothing is
// scaled at start. It is composed in a space twice that size.
constexpr int kSplashWidth = 801;
constexpr int kSplashHeight = 505;
constexpr double kSplashDesignWidth = 1576.0;
constexpr double kSplashDesignHeight = 998.0;
constexpr int kIconSize = 32;

// The banner is shown stretched to 900 x 98 in the window. It is composed in
// a space of that shape (twice the size) and squeezed into 959 x 173, so
// letters and circles look right where the banner is seen most.
constexpr double kBannerDesignWidth = 1800.0;
constexpr double kBannerDesignHeight = 196.0;

constexpr qint64 kBannerTargetBytes = 50 * 1024;
// The splash is decoded before the program's first window appears, so its
// PNG is made to decode fastest (see encodeStoredPng): 1.2 MB of plain rows.
constexpr qint64 kSplashMaxBytes = 1300 * 1000;
// Grain strength of the splash paper, in 8-bit levels.
constexpr double kSplashGrainSigma = 1.9;

// Palette: kraft browns, slate blues, paper white.
const QColor kKraftLight(0xdd, 0xbd, 0x90);
const QColor kKraft(0xc7, 0x9f, 0x6c);
const QColor kKraftDark(0xa6, 0x7c, 0x4d);
const QColor kKraftDeep(0x7d, 0x57, 0x32);
const QColor kBrownInk(0x4e, 0x34, 0x1d);
const QColor kSlate(0x2c, 0x3d, 0x4f);
const QColor kSlateMid(0x4a, 0x60, 0x76);
const QColor kPaper(0xf6, 0xf2, 0xea);
const QColor kPaperShade(0xe9, 0xe2, 0xd5);

QString gSans = QStringLiteral("Liberation Sans");

// splitmix64: small, fast and the same on every platform, unlike the
// distributions of <random>.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Roughly normal, mean 0, standard deviation 1 (sum of four uniforms).
    double normal() {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
            sum += static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
        return (sum - 2.0) * std::sqrt(3.0);
    }

private:
    std::uint64_t state_;
};

QFont sansFont(double pixelSize, bool bold) {
    QFont font(gSans);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void loadFonts() {
    const QStringList files = {
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"),
    };
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            gSans = QFontDatabase::applicationFontFamilies(id).first();
    }
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// ---------------------------------------------------------------------------
// Shared motifs

// Cross-section of corrugated board: liners as bands, each fluted medium as a
// sine between them. `walls` is 1 for three-layer and 2 for five-layer board.
struct BoardStyle {
    QColor liner = kKraftLight;
    QColor medium = kKraftDark;
    QColor cavity = kKraftDeep;
    QColor edge = kBrownInk;
    double edgeWidth = 1.5;
};

void drawBoardSection(QPainter& p, const QRectF& r, int walls, double flutePitch,
                      const BoardStyle& style) {
    const double linerShare = walls == 1 ? 0.16 : 0.11;
    const double liner = r.height() * linerShare;
    const double fluteHeight = (r.height() - liner * (walls + 1)) / walls;

    p.save();
    p.setClipRect(r);
    p.fillRect(r, style.cavity);

    for (int w = 0; w < walls; ++w) {
        const double top = r.top() + liner * (w + 1) + fluteHeight * w;
        const double mid = top + fluteHeight / 2.0;
        const double amp = fluteHeight / 2.0;
        const double mediumWidth = std::max(1.0, fluteHeight * 0.16);

        // The medium: a sine from liner to liner, drawn as a thick stroke.
        QPainterPath wave;
        const double step = flutePitch / 24.0;
        const double phase = w * kPi;  // flutes of the two walls interlock
        for (double x = r.left() - flutePitch; x <= r.right() + flutePitch; x += step) {
            const double y = mid - (amp - mediumWidth / 2.0) *
                                       std::cos(2.0 * kPi * (x - r.left()) / flutePitch + phase);
            if (x == r.left() - flutePitch)
                wave.moveTo(x, y);
            else
                wave.lineTo(x, y);
        }
        // Soft light inside each cavity, so the flutes read as tubes.
        QLinearGradient shade(0, top, 0, top + fluteHeight);
        shade.setColorAt(0.0, style.cavity.darker(125));
        shade.setColorAt(0.5, style.cavity);
        shade.setColorAt(1.0, style.cavity.darker(135));
        p.fillRect(QRectF(r.left(), top, r.width(), fluteHeight), shade);

        p.setPen(QPen(style.medium, mediumWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }

    for (int l = 0; l <= walls; ++l) {
        const double top = r.top() + (liner + fluteHeight) * l;
        QRectF band(r.left(), top, r.width(), liner);
        QLinearGradient g(0, band.top(), 0, band.bottom());
        g.setColorAt(0.0, style.liner.lighter(106));
        g.setColorAt(1.0, style.liner.darker(108));
        p.fillRect(band, g);
        p.setPen(QPen(style.edge, style.edgeWidth * 0.6));
        p.drawLine(QPointF(r.left(), band.top()), QPointF(r.right(), band.top()));
        p.drawLine(QPointF(r.left(), band.bottom()), QPointF(r.right(), band.bottom()));
    }
    p.restore();

    p.setPen(QPen(style.edge, style.edgeWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// A sheet of board seen from the front and a little above: the cut edge in
// front shows the flutes, the top liner recedes along `depth`.
void drawBoardSheet(QPainter& p, const QRectF& front, QPointF depth, int walls, double flutePitch) {
    const QPolygonF top(
        {front.topLeft(), front.topRight(), front.topRight() + depth, front.topLeft() + depth});
    const QPolygonF side({front.topRight(), front.bottomRight(), front.bottomRight() + depth,
                          front.topRight() + depth});
    // Shadow on the surface below.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x2a, 0x18, 28));
    p.drawPolygon(
        QPolygonF({front.bottomLeft() + QPointF(6, 4), front.bottomRight() + QPointF(10, 4),
                   front.bottomRight() + depth + QPointF(14, 2),
                   front.bottomRight() + depth * 0.6 + QPointF(16, 2)}));
    QLinearGradient g(front.topLeft(), front.topRight() + depth);
    g.setColorAt(0.0, kKraftLight.lighter(104));
    g.setColorAt(1.0, kKraftLight.darker(104));
    p.setBrush(g);
    p.drawPolygon(top);
    p.setBrush(kKraftDark);
    p.drawPolygon(side);
    BoardStyle bs;
    bs.edgeWidth = 2.0;
    drawBoardSection(p, front, walls, flutePitch, bs);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBrownInk, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(top);
    p.drawPolygon(side);
}

// An isometric box: x along the length (down-right), y along the width
// (down-left), z up. `origin` is the screen point of the box's back-bottom
// corner (x = y = z = 0).
struct Iso {
    QPointF origin;
    double scale = 1.0;

    QPointF at(double x, double y, double z) const {
        const double c = std::cos(kPi / 6.0);
        return origin + QPointF((x - y) * c * scale, ((x + y) * 0.5 - z) * scale);
    }
};

struct BoxStyle {
    QColor top = kKraftLight;
    QColor left = kKraft;
    QColor right = kKraftDark;
    QColor line = kBrownInk;
    QColor tapeColor = QColor(0xe8, 0xd3, 0xb0);
    double lineWidth = 2.0;
    bool tape = true;
    bool handlingMark = false;  // "this way up" arrows printed on the left face
};

void drawIsoBox(QPainter& p, const Iso& iso, double l, double w, double h, double z0,
                const BoxStyle& s) {
    const double z1 = z0 + h;
    const QPolygonF top({iso.at(0, 0, z1), iso.at(l, 0, z1), iso.at(l, w, z1), iso.at(0, w, z1)});
    const QPolygonF left({iso.at(0, w, z0), iso.at(l, w, z0), iso.at(l, w, z1), iso.at(0, w, z1)});
    const QPolygonF right({iso.at(l, 0, z0), iso.at(l, w, z0), iso.at(l, w, z1), iso.at(l, 0, z1)});

    p.setPen(Qt::NoPen);
    {
        QLinearGradient g(iso.at(0, w, z1), iso.at(l, w, z0));
        g.setColorAt(0.0, s.left.lighter(104));
        g.setColorAt(1.0, s.left.darker(104));
        p.setBrush(g);
        p.drawPolygon(left);
    }
    {
        QLinearGradient g(iso.at(l, 0, z1), iso.at(l, w, z0));
        g.setColorAt(0.0, s.right.lighter(103));
        g.setColorAt(1.0, s.right.darker(106));
        p.setBrush(g);
        p.drawPolygon(right);
    }
    p.setBrush(s.top);
    p.drawPolygon(top);

    const double lw = s.lineWidth;
    if (s.handlingMark) {
        // Face coordinates: u along the length, v up from the box's bottom.
        const QPointF o = iso.at(0, w, z0);
        const double c = std::cos(kPi / 6.0) * iso.scale;
        p.save();
        p.setTransform(QTransform(c, 0.5 * iso.scale, 0, -iso.scale, o.x(), o.y()), true);
        const QColor ink(0x4e, 0x34, 0x1d, 150);
        const double u0 = l * 0.16;
        const double unit = h * 0.5;
        const double v0 = h * 0.24;
        p.setPen(QPen(ink, unit * 0.07, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(u0 - unit * 0.12, v0), QPointF(u0 + unit * 0.62, v0));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int k = 0; k < 2; ++k) {
            const double uc = u0 + unit * (0.1 + 0.4 * k);
            p.drawRect(QRectF(uc - unit * 0.04, v0 + unit * 0.12, unit * 0.08, unit * 0.5));
            p.drawPolygon(QPolygonF({QPointF(uc - unit * 0.14, v0 + unit * 0.58),
                                     QPointF(uc + unit * 0.14, v0 + unit * 0.58),
                                     QPointF(uc, v0 + unit * 0.86)}));
        }
        p.restore();
    }

    if (s.tape) {
        // The seam of the outer flaps runs along the length, under a tape strip
        // that folds over the front end.
        const double tw = w * 0.09;
        const QPolygonF tapeTop({iso.at(0, w / 2 - tw, z1), iso.at(l, w / 2 - tw, z1),
                                 iso.at(l, w / 2 + tw, z1), iso.at(0, w / 2 + tw, z1)});
        const QPolygonF tapeEnd({iso.at(l, w / 2 - tw, z1), iso.at(l, w / 2 + tw, z1),
                                 iso.at(l, w / 2 + tw, z1 - h * 0.22),
                                 iso.at(l, w / 2 - tw, z1 - h * 0.22)});
        p.setBrush(s.tapeColor);
        p.drawPolygon(tapeTop);
        p.setBrush(s.tapeColor.darker(112));
        p.drawPolygon(tapeEnd);
        p.setPen(QPen(s.line, lw * 0.45));
        p.drawLine(iso.at(0, w / 2, z1), iso.at(l, w / 2, z1));
    }

    // Faint flap creases a little below the top edge.
    p.setPen(QPen(mix(s.left, s.line, 0.35), lw * 0.4));
    p.drawLine(iso.at(0, w, z1 - h * 0.04), iso.at(l, w, z1 - h * 0.04));
    p.setPen(QPen(mix(s.right, s.line, 0.35), lw * 0.4));
    p.drawLine(iso.at(l, 0, z1 - h * 0.04), iso.at(l, w, z1 - h * 0.04));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(s.line, lw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF outline({iso.at(0, 0, z1), iso.at(l, 0, z1), iso.at(l, 0, z0), iso.at(l, w, z0),
                       iso.at(0, w, z0), iso.at(0, w, z1)});
    p.drawPolygon(outline);
    p.drawLine(iso.at(l, w, z0), iso.at(l, w, z1));
    p.drawLine(iso.at(l, w, z1), iso.at(l, 0, z1));
    p.drawLine(iso.at(l, w, z1), iso.at(0, w, z1));
}

// A downward load arrow ending at `tip`.
void drawLoadArrow(QPainter& p, QPointF tip, double length, double width, const QColor& color) {
    const double head = width * 2.6;
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(tip + QPointF(-head / 2, -head * 0.9));
    path.lineTo(tip + QPointF(-width / 2, -head * 0.9));
    path.lineTo(tip + QPointF(-width / 2, -length));
    path.lineTo(tip + QPointF(width / 2, -length));
    path.lineTo(tip + QPointF(width / 2, -head * 0.9));
    path.lineTo(tip + QPointF(head / 2, -head * 0.9));
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

// ---------------------------------------------------------------------------
// Banner

QImage drawBanner() {
    QImage image(kBannerWidth, kBannerHeight, QImage::Format_RGB32);
    image.fill(kPaper);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    p.scale(kBannerWidth / kBannerDesignWidth, kBannerHeight / kBannerDesignHeight);

    const double W = kBannerDesignWidth;
    const double H = kBannerDesignHeight;
    const double stripTop = H - 30.0;

    // Paper white on the left easing into a quiet blue-grey on the right.
    QLinearGradient bg(0, 0, W, 0);
    bg.setColorAt(0.0, QColor(0xfb, 0xf9, 0xf4));
    bg.setColorAt(0.55, QColor(0xf3, 0xf1, 0xec));
    bg.setColorAt(1.0, QColor(0xdc, 0xe3, 0xe9));
    p.fillRect(QRectF(0, 0, W, stripTop), bg);

    // Faint fluting across the background, like the ribs seen through a liner.
    p.setPen(QPen(QColor(0x8a, 0x9b, 0xab, 22), 3.0));
    for (double x = 980; x < W; x += 14.0) p.drawLine(QPointF(x, 0), QPointF(x, stripTop));

    // Left emblem: a stack of two boxes under a load arrow.
    BoxStyle box;
    box.lineWidth = 2.4;
    // Origin: the back-bottom corner, so the stack's lowest point sits at
    // origin + (l + w) / 2 = just above the strip.
    Iso iso{QPointF(160, 100), 1.0};
    drawIsoBox(p, iso, 64, 48, 40, 0, box);
    drawIsoBox(p, iso, 64, 48, 40, 40, box);
    // The arrow shows the load pressing the top of the stack.
    drawLoadArrow(p, iso.at(32, 24, 80), 34, 7, QColor(0xb0, 0x3a, 0x2e));

    // Separator between emblem and title.
    p.setPen(QPen(kKraft, 3.0));
    p.drawLine(QPointF(300, 30), QPointF(300, stripTop - 22));

    // Title block.
    p.setPen(kSlate);
    p.setFont(sansFont(52, true));
    p.drawText(QPointF(330, 82), QStringLiteral("Определение характеристик гофрокартона"));
    p.setPen(kKraftDeep);
    p.setFont(sansFont(36, true));
    p.drawText(QPointF(332, 134), QStringLiteral("по ГОСТ 9142-2014"));
    p.setPen(kSlateMid);
    p.setFont(sansFont(30, false));
    const QFontMetricsF gostMetrics(sansFont(36, true));
    p.drawText(
        QPointF(332 + gostMetrics.horizontalAdvance(QStringLiteral("по ГОСТ 9142-2014")) + 26, 134),
        QStringLiteral("Усилие сжатия · Штабелирование · Марка картона"));

    // Right: two sheets of board, cut so the flutes show at the front.
    drawBoardSheet(p, QRectF(1530, 112, 200, 30), QPointF(54, -44), 1, 20);
    drawBoardSheet(p, QRectF(1500, 64, 200, 40), QPointF(54, -44), 2, 20);

    // Bottom strip: three-layer board in section across the whole width.
    BoardStyle strip;
    strip.edgeWidth = 1.6;
    drawBoardSection(p, QRectF(-2, stripTop, W + 4, 26), 1, 22, strip);
    p.fillRect(QRectF(0, H - 4, W, 4), kSlate);

    p.end();
    return image;
}

// ---------------------------------------------------------------------------
// Splash

// Paper grain and a fine rib pattern of `ribPeriod` pixels, added pixel by
// pixel.
void addGrain(QImage& image, std::uint64_t seed, double sigma, double ribPeriod) {
    Noise noise(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double rib = 1.3 * std::sin(2.0 * kPi * x / ribPeriod);
            const double fibre = noise.normal() * sigma;
            // Colour noise is weaker than the shared grain, as in real paper.
            const double dr = fibre + rib + noise.normal() * sigma * 0.35;
            const double dg = fibre + rib + noise.normal() * sigma * 0.35;
            const double db = fibre + rib + noise.normal() * sigma * 0.35;
            const QRgb px = line[x];
            auto clampByte = [](double v) {
                return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
            };
            line[x] = qRgb(clampByte(qRed(px) + dr), clampByte(qGreen(px) + dg),
                           clampByte(qBlue(px) + db));
        }
    }
}

QImage drawSplash(double grainSigma) {
    QImage image(kSplashWidth, kSplashHeight, QImage::Format_RGB32);
    image.fill(kPaper);
    const double scaleX = kSplashWidth / kSplashDesignWidth;
    const double scaleY = kSplashHeight / kSplashDesignHeight;
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    p.scale(scaleX, scaleY);

    const double W = kSplashDesignWidth;
    const double H = kSplashDesignHeight;
    const double boardTop = 742;
    const double boardHeight = 118;
    const double footerTop = boardTop + boardHeight;

    // Paper background with a soft light from the upper left.
    {
        QRadialGradient light(QPointF(380, 260), 1300);
        light.setColorAt(0.0, QColor(0xfb, 0xf8, 0xf2));
        light.setColorAt(0.6, kPaper);
        light.setColorAt(1.0, kPaperShade);
        p.fillRect(QRectF(0, 0, W, boardTop), light);
    }

    // A faint drafting grid behind the drawing, fading out towards the edges.
    {
        QImage grid(kSplashWidth, static_cast<int>(std::ceil(boardTop * scaleY)),
                    QImage::Format_ARGB32_Premultiplied);
        grid.fill(Qt::transparent);
        QPainter g(&grid);
        g.setRenderHint(QPainter::Antialiasing);
        g.scale(scaleX, scaleY);
        for (int i = 0; i * 36.0 < W; ++i) {
            g.setPen(QPen(QColor(0x4a, 0x60, 0x76, i % 5 == 0 ? 40 : 20), 1.0));
            g.drawLine(QPointF(i * 36.0 + 0.5, 0), QPointF(i * 36.0 + 0.5, boardTop));
        }
        for (int j = 0; j * 36.0 < boardTop; ++j) {
            g.setPen(QPen(QColor(0x4a, 0x60, 0x76, j % 5 == 0 ? 40 : 20), 1.0));
            g.drawLine(QPointF(0, j * 36.0 + 0.5), QPointF(W, j * 36.0 + 0.5));
        }
        QRadialGradient fade(QPointF(1270, 400), 540);
        fade.setColorAt(0.0, QColor(0, 0, 0, 255));
        fade.setColorAt(0.55, QColor(0, 0, 0, 200));
        fade.setColorAt(1.0, QColor(0, 0, 0, 0));
        g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        g.fillRect(QRectF(0, 0, W, boardTop), fade);
        g.end();
        // The grid is already at the output size: drawn pixel for pixel.
        p.save();
        p.resetTransform();
        p.drawImage(QPointF(0, 0), grid);
        p.restore();
    }

    // Top rule: slate with a thin kraft line under it.
    p.fillRect(QRectF(0, 0, W, 18), kSlate);
    p.fillRect(QRectF(0, 18, W, 5), kKraft);

    // Word mark.
    p.setPen(kSlateMid);
    QFont mark = sansFont(30, true);
    mark.setLetterSpacing(QFont::AbsoluteSpacing, 7);
    p.setFont(mark);
    p.drawText(QPointF(96, 118), QStringLiteral("ТАРВЕКС"));
    p.setPen(QPen(kKraft, 3));
    p.drawLine(QPointF(96, 138), QPointF(240, 138));

    // Title block.
    p.setPen(kSlate);
    p.setFont(sansFont(112, true));
    p.drawText(QPointF(90, 290), QStringLiteral("Расчет"));
    p.drawText(QPointF(90, 410), QStringLiteral("гофрокартона"));
    p.setPen(kKraftDeep);
    p.setFont(sansFont(60, true));
    p.drawText(QPointF(94, 500), QStringLiteral("по ГОСТ 9142-2014"));

    p.setPen(kSlateMid);
    p.setFont(sansFont(36, false));
    p.drawText(QPointF(96, 590), QStringLiteral("Усилие сжатия · Штабелирование · Марка картона"));

    // Stack of boxes with the load on top, in the right half.
    BoxStyle box;
    box.lineWidth = 3.2;
    box.handlingMark = true;
    const double bl = 240, bw = 176, bh = 118;
    Iso iso{QPointF(1240, 722 - (bl + bw) / 2), 1.0};
    // A soft shadow on the floor, cast away from the light at the upper left.
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 8; ++k) {
        const double grow = 4.0 + 5.0 * k;
        p.setBrush(QColor(0x3a, 0x2a, 0x18, 10));
        p.drawPolygon(QPolygonF({iso.at(-grow * 0.3, -grow * 0.3, 0), iso.at(bl + grow, 0, 0),
                                 iso.at(bl + grow, bw + grow, 0), iso.at(0, bw + grow, 0)}));
    }
    for (int i = 0; i < 3; ++i) drawIsoBox(p, iso, bl, bw, bh, bh * i, box);
    const QPointF topCentre = iso.at(bl / 2, bw / 2, 3 * bh);
    drawLoadArrow(p, topCentre + QPointF(0, -10), 120, 22, QColor(0xb0, 0x3a, 0x2e));
    p.setPen(QColor(0xb0, 0x3a, 0x2e));
    p.setFont(sansFont(54, true));
    p.drawText(topCentre + QPointF(34, -78), QStringLiteral("P"));

    // Height dimension along the stack's left edge, as on a drawing.
    {
        const QPointF a = iso.at(0, bw, 0) + QPointF(-46, 0);
        const QPointF b = iso.at(0, bw, 3 * bh) + QPointF(-46, 0);
        p.setPen(QPen(kSlateMid, 2.0));
        p.drawLine(iso.at(0, bw, 0) + QPointF(-10, 0), a + QPointF(-14, 0));
        p.drawLine(iso.at(0, bw, 3 * bh) + QPointF(-10, 0), b + QPointF(-14, 0));
        p.drawLine(a, b);
        p.setBrush(kSlateMid);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({a, a + QPointF(-7, -22), a + QPointF(7, -22)}));
        p.drawPolygon(QPolygonF({b, b + QPointF(-7, 22), b + QPointF(7, 22)}));
        p.save();
        p.translate((a + b) / 2 + QPointF(-14, 0));
        p.rotate(-90);
        p.setPen(kSlateMid);
        p.setFont(sansFont(34, false));
        const QString label = QStringLiteral("n ящиков");
        p.drawText(QPointF(-QFontMetricsF(p.font()).horizontalAdvance(label) / 2, 0), label);
        p.restore();
    }

    // Five-layer board in section across the whole width.
    BoardStyle bs;
    bs.edgeWidth = 2.5;
    drawBoardSection(p, QRectF(-4, boardTop, W + 8, boardHeight), 2, 78, bs);

    // Footer.
    p.fillRect(QRectF(0, footerTop, W, H - footerTop), kSlate);
    p.fillRect(QRectF(0, footerTop, W, 4), kBrownInk);
    p.setPen(QColor(0xee, 0xe8, 0xdc));
    p.setFont(sansFont(34, false));
    p.drawText(QRectF(96, footerTop, W - 192, H - footerTop), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Трехслойный Т-21 … Т-27  ·  Пятислойный П-31 … П-37"));
    p.setPen(QColor(0xc9, 0xd2, 0xdb));
    p.drawText(QRectF(96, footerTop, W - 192, H - footerTop), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Версия 1.0"));
    p.end();

    addGrain(image, 0x7a3c9e51d2b8f046ULL, grainSigma, 9.0 * scaleX);
    return image.convertToFormat(QImage::Format_RGB888);
}

// ---------------------------------------------------------------------------
// Icon

// The icon is one list of flat shapes on a 32 x 32 grid. The same list is
// painted into the window's 32-pixel icon, into the desktop's PNG sizes and
// written out as the scalable SVG, so every size shows the same drawing.
struct IconShape {
    QPolygonF points;
    bool closed = true;
    QColor fill;    // invalid: not filled
    QColor stroke;  // invalid: not stroked
    double strokeWidth = 1.0;
    Qt::PenCapStyle cap = Qt::SquareCap;
    Qt::PenJoinStyle join = Qt::BevelJoin;
};

constexpr double kIconGrid = 32.0;

std::vector<IconShape> iconShapes() {
    // A box in three-quarter view with the stack load pressing on its top:
    // flat faces and few lines, so it stays clear at 16 and 32 pixels.
    const QPointF top(16, 8), left(3.5, 14.5), right(28.5, 14.5), centre(16, 21);
    const QPointF leftBottom(3.5, 25), rightBottom(28.5, 25), bottom(16, 31.5);

    std::vector<IconShape> shapes;
    auto face = [&](QPolygonF points, const QColor& colour) {
        IconShape s;
        s.points = std::move(points);
        s.fill = colour;
        shapes.push_back(s);
    };
    face({left, centre, bottom, leftBottom}, kKraft);
    face({centre, right, rightBottom, bottom}, kKraftDark);
    face({top, right, centre, left}, kKraftLight);

    auto line = [&](QPolygonF points, bool closed, const QColor& colour, double width,
                    Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
        IconShape s;
        s.points = std::move(points);
        s.closed = closed;
        s.stroke = colour;
        s.strokeWidth = width;
        s.cap = cap;
        s.join = join;
        shapes.push_back(s);
    };
    // Flap seam along the top.
    line({QPointF(9.75, 11.25), QPointF(22.25, 17.75)}, false, kKraftDeep, 1.0, Qt::SquareCap,
         Qt::BevelJoin);
    // Outline and the three visible edges.
    line({top, right, rightBottom, bottom, leftBottom, left}, true, kBrownInk, 1.4, Qt::RoundCap,
         Qt::RoundJoin);
    line({left, centre}, false, kBrownInk, 1.4, Qt::RoundCap, Qt::RoundJoin);
    line({centre, right}, false, kBrownInk, 1.4, Qt::RoundCap, Qt::RoundJoin);
    line({centre, bottom}, false, kBrownInk, 1.4, Qt::RoundCap, Qt::RoundJoin);

    // The load arrow, ending on the middle of the top face.
    IconShape arrow;
    arrow.points =
        QPolygonF({QPointF(16, 15.5), QPointF(10.5, 9), QPointF(13.75, 9), QPointF(13.75, 0.5),
                   QPointF(18.25, 0.5), QPointF(18.25, 9), QPointF(21.5, 9)});
    arrow.fill = QColor(0xb0, 0x3a, 0x2e);
    arrow.stroke = QColor(0xff, 0xff, 0xff, 200);
    arrow.strokeWidth = 1.0;
    arrow.cap = Qt::SquareCap;
    arrow.join = Qt::MiterJoin;
    shapes.push_back(arrow);
    return shapes;
}

QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (size != kIconSize) p.scale(size / kIconGrid, size / kIconGrid);
    for (const IconShape& s : iconShapes()) {
        p.setPen(s.stroke.isValid() ? QPen(s.stroke, s.strokeWidth, Qt::SolidLine, s.cap, s.join)
                                    : QPen(Qt::NoPen));
        p.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
        if (s.closed)
            p.drawPolygon(s.points);
        else
            p.drawPolyline(s.points);
    }
    p.end();
    return image;
}

QString svgNumber(double v) { return QString::number(v, 'g', 6); }

QString svgColour(const QColor& c, const char* what) {
    QString out = QStringLiteral(" %1=\"%2\"").arg(QLatin1String(what), c.name(QColor::HexRgb));
    if (c.alpha() != 255)
        out += QStringLiteral(" %1-opacity=\"%2\"")
                   .arg(QLatin1String(what), svgNumber(std::round(c.alphaF() * 1000) / 1000));
    return out;
}

QByteArray drawIconSvg() {
    auto capName = [](Qt::PenCapStyle cap) {
        return cap == Qt::RoundCap ? "round" : cap == Qt::FlatCap ? "butt" : "square";
    };
    auto joinName = [](Qt::PenJoinStyle join) {
        return join == Qt::RoundJoin ? "round" : join == Qt::MiterJoin ? "miter" : "bevel";
    };
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kIconGrid << "\" height=\""
        << kIconGrid << "\" viewBox=\"0 0 " << kIconGrid << ' ' << kIconGrid << "\">\n";
    for (const IconShape& s : iconShapes()) {
        out << "  <" << (s.closed ? "polygon" : "polyline") << " points=\"";
        for (qsizetype i = 0; i < s.points.size(); ++i)
            out << (i ? " " : "") << svgNumber(s.points[i].x()) << ','
                << svgNumber(s.points[i].y());
        out << '"';
        out << (s.fill.isValid() ? svgColour(s.fill, "fill") : QStringLiteral(" fill=\"none\""));
        if (s.stroke.isValid()) {
            out << svgColour(s.stroke, "stroke") << " stroke-width=\"" << svgNumber(s.strokeWidth)
                << "\" stroke-linecap=\"" << capName(s.cap) << "\" stroke-linejoin=\""
                << joinName(s.join) << '"';
            // Qt's miter limit is 2, SVG's default 4.
            if (s.join == Qt::MiterJoin) out << " stroke-miterlimit=\"2\"";
        }
        out << "/>\n";
    }
    out << "</svg>\n";
    out.flush();
    return svg.toUtf8();
}

// ---------------------------------------------------------------------------
// Writing and checking

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) return false;
    return file.commit();
}

// An RGB888 image as a PNG that decodes fastest: no row filter and the data
// stored, not compressed (zlib level 0). Decoding it took a third of the
// time of Qt's own PNG (filtered, compressed or not). Empty on failure.
QByteArray encodeStoredPng(const QImage& rgb) {
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || rgb.format() != QImage::Format_RGB888) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()),
                 static_cast<png_uint_32>(rgb.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 0);
    png_write_info(png, info);
    for (int y = 0; y < rgb.height(); ++y) png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QByteArray encode(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(image)) return {};
    return bytes;
}

// Baseline JPEG: a SOF0 frame with 8-bit samples and three components.
bool isBaselineRgbJpeg(const QByteArray& jpeg) {
    for (qsizetype i = 2; i + 9 < jpeg.size();) {
        if (static_cast<unsigned char>(jpeg[i]) != 0xff) return false;
        const unsigned marker = static_cast<unsigned char>(jpeg[i + 1]);
        const int length = (static_cast<unsigned char>(jpeg[i + 2]) << 8) |
                           static_cast<unsigned char>(jpeg[i + 3]);
        if (marker == 0xc0) return jpeg[i + 4] == 8 && jpeg[i + 9] == 3;
        if (marker >= 0xc1 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return false;  // another kind of frame
        i += 2 + length;
    }
    return false;
}

struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
};

std::optional<PngHeader> readPngHeader(const QByteArray& png) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 33 || !png.startsWith(QByteArray(signature, 8)) || png.mid(12, 4) != "IHDR")
        return std::nullopt;
    auto u32 = [&](int at) {
        return (quint32(static_cast<unsigned char>(png[at])) << 24) |
               (quint32(static_cast<unsigned char>(png[at + 1])) << 16) |
               (quint32(static_cast<unsigned char>(png[at + 2])) << 8) |
               quint32(static_cast<unsigned char>(png[at + 3]));
    };
    PngHeader h;
    h.width = u32(16);
    h.height = u32(20);
    h.bitDepth = static_cast<unsigned char>(png[24]);
    h.colourType = static_cast<unsigned char>(png[25]);
    h.interlace = static_cast<unsigned char>(png[28]);
    return h;
}

// An ICO container holding one 32 x 32, 32-bit image stored as PNG.
QByteArray buildIco(const QByteArray& png) {
    QByteArray ico;
    auto put16 = [&](quint16 v) {
        ico.append(static_cast<char>(v & 0xff));
        ico.append(static_cast<char>(v >> 8));
    };
    auto put32 = [&](quint32 v) {
        put16(static_cast<quint16>(v & 0xffff));
        put16(static_cast<quint16>(v >> 16));
    };
    put16(0);  // reserved
    put16(1);  // type: icon
    put16(1);  // one image
    ico.append(static_cast<char>(kIconSize));
    ico.append(static_cast<char>(kIconSize));
    ico.append('\0');  // no palette
    ico.append('\0');  // reserved
    put16(1);          // colour planes
    put16(32);         // bits per pixel
    put32(static_cast<quint32>(png.size()));
    put32(6 + 16);  // the image follows the header and its one entry
    ico.append(png);
    return ico;
}

int fail(const QString& message) {
    QTextStream(stderr) << "draw_assets: " << message << Qt::endl;
    return 1;
}

void writePreviews(const QString& dir, const QImage& banner, const QImage& splash,
                   const QImage& icon) {
    QDir().mkpath(dir);
    // The banner as the window shows it, over the window's face colour.
    QImage window(940, 140, QImage::Format_RGB32);
    window.fill(QColor(0xef, 0xef, 0xef));
    {
        QPainter p(&window);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(20, 20, 900, 98), banner);
    }
    window.save(dir + QStringLiteral("/banner-window.png"));
    QImage page(635, 118, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(20, 20, 595, 78), banner);
    }
    page.save(dir + QStringLiteral("/banner-report.png"));
    banner.save(dir + QStringLiteral("/banner-source.png"));
    splash.save(dir + QStringLiteral("/splash-801.png"));
    QImage icons(32 * 8 + 32 + 60, 32 * 8 + 40, QImage::Format_RGB32);
    icons.fill(QColor(0xef, 0xef, 0xef));
    {
        QPainter p(&icons);
        p.drawImage(QRect(20, 20, 32 * 8, 32 * 8), icon);
        p.drawImage(QPoint(32 * 8 + 40, 20), icon);
        p.fillRect(QRect(32 * 8 + 36, 60, 40, 40), kSlate);
        p.drawImage(QPoint(32 * 8 + 40, 64), icon);
    }
    icons.save(dir + QStringLiteral("/icon-preview.png"));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    QString outDir;
    QString previewDir;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--preview") && i + 1 < args.size())
            previewDir = args[++i];
        else if (outDir.isEmpty())
            outDir = args[i];
        else
            return fail(QStringLiteral("usage: draw_assets <output folder> [--preview <folder>]"));
    }
    if (outDir.isEmpty())
        return fail(QStringLiteral("usage: draw_assets <output folder> [--preview <folder>]"));
    QDir().mkpath(outDir);
    loadFonts();
    QTextStream out(stdout);

    // Banner: pick the JPEG quality whose file comes nearest to the target.
    const QImage banner = drawBanner();
    QByteArray jpeg;
    int jpegQuality = 0;
    for (int q = 75; q <= 95; ++q) {
        const QByteArray candidate = encode(banner, "jpeg", q);
        if (candidate.isEmpty()) return fail(QStringLiteral("cannot encode the banner"));
        if (jpeg.isEmpty() || std::abs(candidate.size() - kBannerTargetBytes) <
                                  std::abs(jpeg.size() - kBannerTargetBytes)) {
            jpeg = candidate;
            jpegQuality = q;
        }
    }
    if (!isBaselineRgbJpeg(jpeg))
        return fail(QStringLiteral("the banner is not a baseline 8-bit three-component JPEG"));
    // Kept as the JPEG's pixels in a PNG, which Qt reads on every platform
    // without a plugin; the pictures look as they always have.
    const QByteArray bannerPng = encode(QImage::fromData(jpeg, "JPEG"), "png", -1);
    if (bannerPng.isEmpty() || !writeBytes(outDir + QStringLiteral("/banner.png"), bannerPng))
        return fail(QStringLiteral("cannot write banner.png"));
    out << "banner.png  " << kBannerWidth << "x" << kBannerHeight << "  from a JPEG of quality "
        << jpegQuality << "  " << bannerPng.size() << " bytes" << Qt::endl;

    // Splash.
    const QImage splash = drawSplash(kSplashGrainSigma);
    const QByteArray png = encodeStoredPng(splash);
    const auto header = readPngHeader(png);
    if (!header || header->width != kSplashWidth || header->height != kSplashHeight ||
        header->bitDepth != 8 || header->colourType != 2 || header->interlace != 0)
        return fail(QStringLiteral("the splash is not an 8-bit RGB non-interlaced PNG"));
    if (png.size() > kSplashMaxBytes)
        return fail(QStringLiteral("the splash weighs %1 bytes, more than %2")
                        .arg(png.size())
                        .arg(kSplashMaxBytes));
    if (!writeBytes(outDir + QStringLiteral("/splash.png"), png))
        return fail(QStringLiteral("cannot write splash.png"));
    out << "splash.png  " << kSplashWidth << "x" << kSplashHeight << "  RGB 8-bit  " << png.size()
        << " bytes" << Qt::endl;

    // Icon.
    const QImage icon = drawIcon(kIconSize);
    const QByteArray iconPng = encode(icon, "png", -1);
    const auto iconHeader = readPngHeader(iconPng);
    if (!iconHeader || iconHeader->colourType != 6 || iconHeader->bitDepth != 8)
        return fail(QStringLiteral("the icon image is not 32-bit RGBA"));
    const QString icoPath = outDir + QStringLiteral("/tarvex.ico");
    if (!writeBytes(icoPath, buildIco(iconPng)))
        return fail(QStringLiteral("cannot write tarvex.ico"));
    QImageReader reader(icoPath);
    const QImage loaded = reader.read();
    out << "tarvex.ico  " << kIconSize << "x" << kIconSize << "  32-bit PNG entry  "
        << QFileInfo(icoPath).size() << " bytes  Qt reads it: "
        << (loaded.isNull() ? QStringLiteral("no (%1)").arg(reader.errorString())
                            : QStringLiteral("yes, %1x%2").arg(loaded.width()).arg(loaded.height()))
        << Qt::endl;

    // The desktop's icons: the same drawing at the hicolor theme's sizes, and
    // as SVG for the sizes in between.
    const QString appId = QString::fromLatin1(tarvex::kAppId);
    const QString themeDir = outDir + QStringLiteral("/icons/hicolor");
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(size);
        const QByteArray bytes = encode(drawIcon(size), "png", -1);
        if (bytes.isEmpty() || !QDir().mkpath(dir) ||
            !writeBytes(dir + QLatin1Char('/') + appId + QStringLiteral(".png"), bytes))
            return fail(QStringLiteral("cannot write the %1 px icon").arg(size));
        out << "icons/hicolor/" << size << 'x' << size << "/apps/" << appId << ".png  "
            << bytes.size() << " bytes" << Qt::endl;
    }
    const QString scalableDir = themeDir + QStringLiteral("/scalable/apps");
    const QByteArray svg = drawIconSvg();
    if (!QDir().mkpath(scalableDir) ||
        !writeBytes(scalableDir + QLatin1Char('/') + appId + QStringLiteral(".svg"), svg))
        return fail(QStringLiteral("cannot write the scalable icon"));
    out << "icons/hicolor/scalable/apps/" << appId << ".svg  " << svg.size() << " bytes"
        << Qt::endl;

    if (!previewDir.isEmpty())
        writePreviews(previewDir, QImage::fromData(jpeg, "JPEG"), splash,
                      loaded.isNull() ? icon : loaded);
    return 0;
}
