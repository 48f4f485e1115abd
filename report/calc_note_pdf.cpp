#include "report/calc_note_pdf.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QGlyphRun>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include "app_info.h"
#include "report/report_error.h"
#include "report/report_file.h"
#include "report/report_renderer.h"

// The note is laid out in two passes: every block is shaped, measured and
// placed on its page first, so that the footers can count the pages, and
// then each page is painted from the glyphs shaped once. Positions are in the
// PDF writer's units, 1/720 inch, fine enough that glyph advances need no
// hinting.
//
// One face, regular, in several sizes: Qt embeds each face a document uses
// with a cost of its own that no layout can lower (the subset's outlines and
// a Unicode map built from every code point), and a bold face made a note
// half as dear again. Headings stand out by size and a rule, results and the
// chosen grade by shading, the table cell used by shading and a frame.

namespace tarvex {

namespace {

// A page the PDF writer would not start, told as the report's write errors
// are: what failed, without a full stop (the error box adds it).
constexpr const char* kWriteError = "Ошибка записи расчетной записки PDF";

constexpr int kResolution = 720;
constexpr double kUnitsPerPoint = kResolution / 72.0;

constexpr double Pt(double points) { return points * kUnitsPerPoint; }

// The page: A4, the text area inside these margins (points).
constexpr double kMarginLeft = 56;
constexpr double kMarginRight = 42;
constexpr double kMarginTop = 42;
constexpr double kMarginBottom = 50;
constexpr double kFooterBaselineFromBottom = 28;

constexpr double kTableFontSize = 8;
constexpr double kSmallestTableFontSize = 6.5;
constexpr double kFooterFontSize = 8;
constexpr double kCellPaddingX = 4;
constexpr double kCellPaddingY = 1.5;
constexpr double kGridWidth = 0.5;
constexpr double kMarkedFrameWidth = 1.5;
constexpr double kHeadingRuleWidth = 0.75;

constexpr QColor kRemarkColour(0x40, 0x40, 0x40);
constexpr QColor kFooterColour(0x60, 0x60, 0x60);
constexpr QColor kTitleCellFill(0xEE, 0xEE, 0xEE);
constexpr QColor kChosenRowFill(0xDD, 0xDD, 0xDD);
constexpr QColor kConclusionFill(0xE8, 0xE8, 0xE8);
constexpr QColor kMarkedCellFill(0xC4, 0xC4, 0xC4);
constexpr QColor kRuleColour(0x60, 0x60, 0x60);
constexpr QColor kGridColour(0x80, 0x80, 0x80);

struct BlockStyle {
    double pointSize;
    double indent;  // points
    double before;  // points above the block
    double after;   // points below it
    bool keepWithNext;
    QColor colour = Qt::black;
};

BlockStyle StyleOf(NoteBlockKind kind) {
    switch (kind) {
        case NoteBlockKind::Title: return {17, 0, 0, 4, true};
        case NoteBlockKind::Subtitle: return {9.5, 0, 0, 0, true};
        case NoteBlockKind::Heading: return {12, 0, 10, 4, true};
        case NoteBlockKind::Line: return {9.5, 0, 0, 0, false};
        case NoteBlockKind::Lead: return {9.5, 0, 0, 0, true};
        case NoteBlockKind::Formula: return {9.5, 18, 1, 1, false};
        case NoteBlockKind::Conclusion: return {9.5, 4, 3, 3, false};
        case NoteBlockKind::Caption: return {8.5, 0, 4, 2, true};
        // A table stays with the line after it: its result or its legend.
        case NoteBlockKind::Table: return {kTableFontSize, 0, 0, 3, true};
        case NoteBlockKind::Remark: return {8, 0, 1, 1, false, kRemarkColour};
    }
    return {10, 0, 0, 0, false};
}

// A font of the note, resolved for the writer's resolution, with its metrics.
struct NoteFont {
    double pointSize;
    QFont font;
    double ascent;
    double lineSpacing;
};

// One line of text, shaped: its glyphs with the baseline at y = 0 and the
// line starting at x = 0, and its width.
struct ShapedLine {
    QList<QGlyphRun> runs;
    double width = 0;
};

QPointF Whole(const QPointF& point) { return {std::round(point.x()), std::round(point.y())}; }

// Shapes `text` in `font`, broken into lines no wider than `width` (when
// positive); each line becomes a line of its own.
std::vector<ShapedLine> ShapeUncached(const QString& text, const NoteFont& font, double width) {
    QTextLayout layout(text, font.font);
    QTextOption option;
    option.setWrapMode(width > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (width > 0) line.setLineWidth(width);
        // Every line at the origin: its runs are placed when the line is.
        line.setPosition(QPointF(0, -font.ascent));
        lines.push_back(line);
    }
    layout.endLayout();
    std::vector<ShapedLine> shaped;
    shaped.reserve(lines.size());
    for (const QTextLine& line : lines) {
        QList<QGlyphRun> runs = line.glyphRuns();
        // Whole writer units (1/720 inch) for every glyph: the writer prints
        // each glyph's step as a number, and a whole one is a short number,
        // so the page content shrinks by a third and is written and
        // compressed that much quicker. No glyph moves by 0.02 mm.
        for (QGlyphRun& run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& position : positions) position = Whole(position);
            run.setPositions(positions);
        }
        shaped.push_back({std::move(runs), line.naturalTextWidth()});
    }
    return shaped;
}

}  // namespace

namespace detail {

// The fonts and the shaped texts of one writer. Finding a font is a good part
// of a note's cost, and most of a note's texts (headings, captions, table
// titles, grade names, cell values) recur in every note of a table: each is
// resolved or shaped once for the writer's life.
class NoteShaper {
public:
    // The font of `pointSize`. Every note's device has the same resolution,
    // so a font resolved for one serves them all. The reference stays valid
    // for the shaper's life: a deque keeps its elements in place as it grows.
    const NoteFont& Font(double pointSize, const QPaintDevice& device) {
        for (const NoteFont& prepared : fonts_) {
            if (prepared.pointSize == pointSize) return prepared;
        }
        QFont font(ReportFontFamily());
        font.setPointSizeF(pointSize);
        font.setHintingPreference(QFont::PreferNoHinting);
        const QFont forDevice(font, &device);
        const QFontMetricsF metrics(forDevice);
        return fonts_.emplace_back(
            NoteFont{pointSize, forDevice, metrics.ascent(), metrics.lineSpacing()});
    }

    // `text` shaped in `font` (one of this shaper's), as ShapeUncached shapes
    // it. A copy: the store is bounded and may be emptied by the next call.
    std::vector<ShapedLine> Shape(const QString& text, const NoteFont& font, double width = 0) {
        ShapeKey key{text, &font, width};
        if (const auto found = shaped_.find(key); found != shaped_.end()) return found->second;
        if (shaped_.size() >= kMaxShapedTexts) shaped_.clear();
        return shaped_.emplace(std::move(key), ShapeUncached(text, font, width)).first->second;
    }

private:
    struct ShapeKey {
        QString text;
        const NoteFont* font;
        double width;
        bool operator==(const ShapeKey&) const = default;
    };
    struct ShapeKeyHash {
        std::size_t operator()(const ShapeKey& key) const {
            return qHashMulti(0, key.text, key.font, key.width);
        }
    };
    static constexpr std::size_t kMaxShapedTexts = 4096;

    std::deque<NoteFont> fonts_;
    std::unordered_map<ShapeKey, std::vector<ShapedLine>, ShapeKeyHash> shaped_;
};

}  // namespace detail

namespace {

// What a page holds, in painting order: fills, then lines, then texts.
struct FillItem {
    QRectF rect;
    QColor colour;
};
struct LineItem {
    QLineF line;
    double width;  // points
    QColor colour;
};
struct Page {
    std::vector<FillItem> fills;
    std::vector<LineItem> lines;
    std::vector<detail::PlacedText> texts;
};

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// A block shaped and measured, ready to be put at any height.
struct Measured {
    double height = 0;  // with the space before and after
    const NoteFont* font = nullptr;
    std::vector<ShapedLine> lines;
    // Tables: every cell's lines, titles first, and the column widths and
    // row heights (titles first).
    std::vector<std::vector<std::vector<ShapedLine>>> cells;
    std::vector<double> columnWidths;
    std::vector<double> rowHeights;
};

class NoteLayout {
public:
    NoteLayout(detail::NoteShaper& shaper, const QPaintDevice& device, double pageWidth,
               double pageHeight)
        : shaper_(shaper),
          device_(device),
          pageWidth_(pageWidth),
          pageHeight_(pageHeight),
          textWidth_(pageWidth - Pt(kMarginLeft) - Pt(kMarginRight)) {}

    void Place(const CalcNote& note) {
        std::vector<Measured> measured;
        measured.reserve(note.blocks.size());
        for (const NoteBlock& block : note.blocks) measured.push_back(Measure(block));
        NewPage();
        for (std::size_t i = 0; i < note.blocks.size(); ++i) {
            // A block that keeps with the next goes to a new page with it.
            double needed = measured[i].height;
            for (std::size_t j = i;
                 j + 1 < note.blocks.size() && StyleOf(note.blocks[j].kind).keepWithNext; ++j) {
                needed += measured[j + 1].height;
            }
            if (y_ + needed > Bottom() && y_ > Pt(kMarginTop)) NewPage();
            Put(note.blocks[i], measured[i]);
        }
        AddFooters();
    }

    const std::vector<Page>& pages() const { return pages_; }

private:
    double Bottom() const { return pageHeight_ - Pt(kMarginBottom); }

    void NewPage() {
        pages_.emplace_back();
        y_ = Pt(kMarginTop);
    }

    const NoteFont& Font(double pointSize) const { return shaper_.Font(pointSize, device_); }

    std::vector<ShapedLine> Shape(const QString& text, const NoteFont& font,
                                  double width = 0) const {
        return shaper_.Shape(text, font, width);
    }

    Measured Measure(const NoteBlock& block) const {
        const BlockStyle style = StyleOf(block.kind);
        if (block.kind == NoteBlockKind::Table) return MeasureTable(block.table, style);
        Measured m;
        m.font = &Font(style.pointSize);
        m.lines = Shape(Text(block.text), *m.font, textWidth_ - Pt(style.indent));
        m.height = Pt(style.before) + static_cast<double>(m.lines.size()) * m.font->lineSpacing +
                   Pt(style.after);
        return m;
    }

    // Each cell's lines ('\n' breaks them) in the table's fonts, and the
    // widths of the columns they need.
    void ShapeTable(const NoteTable& table, const NoteFont& font, Measured& m) const {
        m.cells.clear();
        m.columnWidths.assign(table.titles.size(), 0);
        const auto shapeRow = [&](const std::vector<std::string>& texts) {
            std::vector<std::vector<ShapedLine>> row;
            for (std::size_t c = 0; c < texts.size() && c < m.columnWidths.size(); ++c) {
                std::vector<ShapedLine> lines;
                for (const QString& part : Text(texts[c]).split(u'\n')) {
                    ShapedLine line = std::move(Shape(part, font).front());
                    m.columnWidths[c] = std::max(m.columnWidths[c], line.width);
                    lines.push_back(std::move(line));
                }
                row.push_back(std::move(lines));
            }
            m.cells.push_back(std::move(row));
        };
        shapeRow(table.titles);
        for (const std::vector<std::string>& row : table.rows) shapeRow(row);
        for (double& width : m.columnWidths) width += 2 * Pt(kCellPaddingX);
    }

    Measured MeasureTable(const NoteTable& table, const BlockStyle& style) const {
        Measured m;
        // The largest size up to the usual one at which the table fits the width.
        for (double size = style.pointSize;; size -= 0.5) {
            m.font = &Font(size);
            ShapeTable(table, *m.font, m);
            double total = 0;
            for (const double width : m.columnWidths) total += width;
            if (total <= textWidth_ || size <= kSmallestTableFontSize) break;
        }
        m.height = Pt(style.before) + Pt(style.after);
        for (const auto& row : m.cells) {
            std::size_t lines = 1;
            for (const auto& cell : row) lines = std::max(lines, cell.size());
            m.rowHeights.push_back(static_cast<double>(lines) * m.font->lineSpacing +
                                   2 * Pt(kCellPaddingY));
            m.height += m.rowHeights.back();
        }
        return m;
    }

    void Put(const NoteBlock& block, Measured& m) {
        const BlockStyle style = StyleOf(block.kind);
        y_ += Pt(style.before);
        if (block.kind == NoteBlockKind::Table) {
            PutTable(block.table, m);
        } else {
            const double left = Pt(kMarginLeft);
            const double height = static_cast<double>(m.lines.size()) * m.font->lineSpacing;
            if (block.kind == NoteBlockKind::Conclusion) {
                // A band across the text area, a little taller than the text.
                pages_.back().fills.push_back(
                    {QRectF(left, y_ - Pt(1.5), textWidth_, height + Pt(3)), kConclusionFill});
            }
            for (ShapedLine& line : m.lines) {
                pages_.back().texts.push_back(
                    {QPointF(left + Pt(style.indent), y_ + m.font->ascent), std::move(line.runs),
                     style.colour});
                y_ += m.font->lineSpacing;
            }
            if (block.kind == NoteBlockKind::Heading) {
                pages_.back().lines.push_back(
                    {QLineF(left, y_ + Pt(1), left + textWidth_, y_ + Pt(1)), kHeadingRuleWidth,
                     kRuleColour});
            }
        }
        y_ += Pt(style.after);
    }

    void PutTable(const NoteTable& table, Measured& m) {
        Page& page = pages_.back();
        const double left = Pt(kMarginLeft);
        double right = left;
        for (const double width : m.columnWidths) right += width;
        const double top = y_;

        std::optional<QRectF> marked;
        page.fills.push_back({QRectF(left, top, right - left, m.rowHeights[0]), kTitleCellFill});
        for (std::size_t r = 0; r < m.cells.size(); ++r) {
            const double height = m.rowHeights[r];
            if (r > 0 && static_cast<int>(r - 1) == table.chosenRow) {
                page.fills.push_back({QRectF(left, y_, right - left, height), kChosenRowFill});
            }
            double x = left;
            for (std::size_t c = 0; c < m.cells[r].size(); ++c) {
                const double width = m.columnWidths[c];
                const bool body = r > 0;
                if (body && static_cast<int>(r - 1) == table.markedRow &&
                    static_cast<int>(c) == table.markedColumn) {
                    marked = QRectF(x, y_, width, height);
                    page.fills.push_back({*marked, kMarkedCellFill});
                }
                // The lines of a cell centred in its row; texts centred in
                // their column, but for the leading columns of a body row.
                std::vector<ShapedLine>& lines = m.cells[r][c];
                const bool alignLeft = body && static_cast<int>(c) < table.leftColumns;
                double baseline =
                    y_ + (height - m.font->lineSpacing * static_cast<double>(lines.size())) / 2 +
                    m.font->ascent;
                for (ShapedLine& line : lines) {
                    const double textX =
                        alignLeft ? x + Pt(kCellPaddingX) : x + (width - line.width) / 2;
                    page.texts.push_back(
                        {QPointF(textX, baseline), std::move(line.runs), Qt::black});
                    baseline += m.font->lineSpacing;
                }
                x += width;
            }
            y_ += height;
        }

        // The grid, then the marked cell's frame over it.
        double lineY = top;
        for (const double height : m.rowHeights) {
            page.lines.push_back({QLineF(left, lineY, right, lineY), kGridWidth, kGridColour});
            lineY += height;
        }
        page.lines.push_back({QLineF(left, lineY, right, lineY), kGridWidth, kGridColour});
        double x = left;
        for (const double width : m.columnWidths) {
            page.lines.push_back({QLineF(x, top, x, y_), kGridWidth, kGridColour});
            x += width;
        }
        page.lines.push_back({QLineF(x, top, x, y_), kGridWidth, kGridColour});
        if (marked) {
            const QRectF r = *marked;
            for (const QLineF& side :
                 {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                  QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft())}) {
                page.lines.push_back({side, kMarkedFrameWidth, Qt::black});
            }
        }
    }

    void AddFooters() {
        const NoteFont& font = Font(kFooterFontSize);
        const double baseline = pageHeight_ - Pt(kFooterBaselineFromBottom);
        const double right = pageWidth_ - Pt(kMarginRight);
        const ShapedLine title = Shape(QStringLiteral("Расчетная записка"), font).front();
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            const ShapedLine number =
                Shape(QStringLiteral("Страница %1 из %2").arg(i + 1).arg(pages_.size()), font)
                    .front();
            pages_[i].texts.push_back(
                {QPointF(Pt(kMarginLeft), baseline), title.runs, kFooterColour});
            pages_[i].texts.push_back(
                {QPointF(right - number.width, baseline), number.runs, kFooterColour});
        }
    }

    detail::NoteShaper& shaper_;
    const QPaintDevice& device_;
    double pageWidth_;
    double pageHeight_;
    double textWidth_;
    double y_ = 0;
    std::vector<Page> pages_;
};

void PaintPage(QPainter& painter, const Page& page) {
    painter.setPen(Qt::NoPen);
    for (const FillItem& fill : page.fills) painter.fillRect(fill.rect, fill.colour);
    for (const LineItem& line : page.lines) {
        QPen pen(line.colour);
        pen.setWidthF(Pt(line.width));
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(line.line);
    }
    for (const detail::ColouredRun& text : detail::JoinedRuns(page.texts)) {
        painter.setPen(QPen(text.colour, 0));
        painter.drawGlyphRun(QPointF(0, 0), text.run);
    }
}

std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

}  // namespace

namespace detail {

std::vector<ColouredRun> JoinedRuns(const std::vector<PlacedText>& texts) {
    std::vector<ColouredRun> joined;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    const auto close = [&] {
        if (joined.empty()) return;
        joined.back().run.setGlyphIndexes(glyphs);
        joined.back().run.setPositions(positions);
        glyphs.clear();
        positions.clear();
    };
    for (const PlacedText& text : texts) {
        // Whole units here too, so that the glyphs stay on whole units.
        const QPointF origin = Whole(text.baseline);
        for (const QGlyphRun& run : text.runs) {
            if (run.glyphIndexes().isEmpty()) continue;
            if (joined.empty() || joined.back().colour != text.colour ||
                joined.back().run.rawFont() != run.rawFont()) {
                close();
                QGlyphRun start;
                start.setRawFont(run.rawFont());
                joined.push_back({start, text.colour});
            }
            glyphs.append(run.glyphIndexes());
            for (const QPointF& position : run.positions()) positions.append(origin + position);
        }
    }
    close();
    return joined;
}

}  // namespace detail

CalcNoteWriter::CalcNoteWriter() : shaper_(std::make_unique<detail::NoteShaper>()) {}

CalcNoteWriter::~CalcNoteWriter() = default;

void CalcNoteWriter::Paint(const CalcNote& note, QPdfWriter& pdf) {
    pdf.setResolution(kResolution);
    // The writer's own margins are none: the layout keeps its margins itself.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    pdf.setTitle(QStringLiteral("Расчетная записка"));
    pdf.setCreator(QString::fromUtf8(kDisplayName) + u' ' + QString::fromUtf8(kVersion));
    const QRectF paper = pdf.pageLayout().fullRectPixels(kResolution);
    NoteLayout layout(*shaper_, pdf, paper.width(), paper.height());
    layout.Place(note);

    QPainter painter;
    if (!painter.begin(&pdf)) throw ReportError(kWriteError);
    for (std::size_t i = 0; i < layout.pages().size(); ++i) {
        if (i > 0 && !pdf.newPage()) throw ReportError(kWriteError);
        PaintPage(painter, layout.pages()[i]);
    }
    painter.end();
}

QByteArray CalcNoteWriter::Pdf(const CalcNote& note) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        Paint(note, pdf);
    }
    return bytes;
}

void CalcNoteWriter::Write(const CalcNote& note, const std::string& fileName) {
    const QByteArray pdf = Pdf(note);
    WriteReportFile(fileName, {Bytes(pdf)});
}

void CalcNoteWriter::WriteIn(const platform::Folder& folder, std::string_view name,
                             const std::filesystem::path& shownPath, const CalcNote& note) {
    const QByteArray pdf = Pdf(note);
    WriteReportFileIn(folder, name, shownPath, {Bytes(pdf)});
}

void WriteCalcNote(const CalcNote& note, const std::string& fileName) {
    CalcNoteWriter().Write(note, fileName);
}

}  // namespace tarvex
