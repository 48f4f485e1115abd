#include "report/calc_note_pdf.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include "app_info.h"
#include "report/report_error.h"
#include "report/report_file.h"
#include "report/report_renderer.h"

// The note is laid out in two passes: every block is measured and placed on
// its page first, so that the footers can count the pages, and then each
// page is painted. Positions are in the PDF writer's units, 1/720 inch, fine
// enough that glyph advances need no hinting.

namespace tarvex {

namespace {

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
constexpr double kCellPaddingX = 4;
constexpr double kCellPaddingY = 1.5;

const QColor kRemarkColour(0x40, 0x40, 0x40);
const QColor kFooterColour(0x60, 0x60, 0x60);
const QColor kTitleCellFill(0xEC, 0xEC, 0xEC);
const QColor kMarkedCellFill(0xCC, 0xCC, 0xCC);
const QColor kGridColour(0x80, 0x80, 0x80);

struct BlockStyle {
    double pointSize;
    bool bold;
    double indent;  // points
    double before;  // points above the block
    double after;   // points below it
    bool keepWithNext;
    QColor colour = Qt::black;
};

BlockStyle StyleOf(NoteBlockKind kind) {
    switch (kind) {
        case NoteBlockKind::Title: return {16, true, 0, 0, 3, true};
        case NoteBlockKind::Subtitle: return {9.5, false, 0, 0, 0, true};
        case NoteBlockKind::Heading: return {11.5, true, 0, 10, 3, true};
        case NoteBlockKind::Line: return {9.5, false, 0, 0, 0, false};
        case NoteBlockKind::Lead: return {9.5, false, 0, 0, 0, true};
        case NoteBlockKind::Formula: return {9.5, false, 18, 1, 1, false};
        case NoteBlockKind::Conclusion: return {9.5, true, 0, 2, 2, false};
        case NoteBlockKind::Caption: return {8.5, false, 0, 4, 2, true};
        // A table stays with the line after it: its result or its legend.
        case NoteBlockKind::Table: return {kTableFontSize, false, 0, 0, 3, true};
        case NoteBlockKind::Remark: return {8, false, 0, 1, 1, false, kRemarkColour};
    }
    return {10, false, 0, 0, 0, false};
}

// What a page holds, in painting order: fills, then lines, then texts.
struct TextItem {
    QPointF baseline;
    QString text;
    std::size_t font;
    QColor colour;
};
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
    std::vector<TextItem> texts;
};

// The fonts of one document, each resolved and measured once against the
// writer.
class FontSet {
public:
    explicit FontSet(const QPaintDevice& device) : device_(device) {}

    std::size_t Index(double pointSize, bool bold) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].pointSize == pointSize && entries_[i].bold == bold) return i;
        }
        QFont font(ReportFontFamily());
        font.setPointSizeF(pointSize);
        font.setBold(bold);
        entries_.push_back({pointSize, bold, font, QFontMetricsF(font, &device_)});
        return entries_.size() - 1;
    }
    const QFont& font(std::size_t index) const { return entries_[index].font; }
    const QFontMetricsF& metrics(std::size_t index) const { return entries_[index].metrics; }

private:
    struct Entry {
        double pointSize;
        bool bold;
        QFont font;
        QFontMetricsF metrics;
    };
    const QPaintDevice& device_;
    std::vector<Entry> entries_;
};

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// A measured block, ready to be put at any height.
struct Measured {
    double height = 0;  // with the space before and after
    std::vector<QString> lines;
    std::size_t font = 0;
    // Tables: the font of the body and titles, its bold twin, column widths
    // and row heights (titles first).
    std::size_t boldFont = 0;
    std::vector<double> columnWidths;
    std::vector<double> rowHeights;
};

class NoteLayout {
public:
    NoteLayout(const QPaintDevice& device, double pageWidth, double pageHeight)
        : device_(device),
          fonts_(device),
          pageWidth_(pageWidth),
          pageHeight_(pageHeight),
          textWidth_(pageWidth - Pt(kMarginLeft) - Pt(kMarginRight)) {}

    void Place(const CalcNote& note) {
        std::vector<Measured> measured;
        measured.reserve(note.blocks.size());
        for (const NoteBlock& block : note.blocks) measured.push_back(Measure(block));
        NewPage();
        for (std::size_t i = 0; i < note.blocks.size(); ++i) {
            // A heading or caption goes to the next page with what it heads.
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

    std::vector<Page>& pages() { return pages_; }
    const FontSet& fonts() const { return fonts_; }

private:
    double Bottom() const { return pageHeight_ - Pt(kMarginBottom); }

    void NewPage() {
        pages_.emplace_back();
        y_ = Pt(kMarginTop);
    }

    // The lines of `text` within `width`; Qt's line breaking for a text that
    // does not fit on one line.
    std::vector<QString> Wrap(const QString& text, std::size_t font, double width) const {
        if (fonts_.metrics(font).horizontalAdvance(text) <= width) return {text};
        QTextLayout layout(text, fonts_.font(font), &device_);
        layout.beginLayout();
        std::vector<QString> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    }

    Measured Measure(const NoteBlock& block) {
        const BlockStyle style = StyleOf(block.kind);
        if (block.kind == NoteBlockKind::Table) return MeasureTable(block.table, style);
        Measured m;
        m.font = fonts_.Index(style.pointSize, style.bold);
        m.lines = Wrap(Text(block.text), m.font, textWidth_ - Pt(style.indent));
        m.height = Pt(style.before) +
                   static_cast<double>(m.lines.size()) * fonts_.metrics(m.font).lineSpacing() +
                   Pt(style.after);
        return m;
    }

    // Column widths for the table's texts in one font size.
    std::vector<double> ColumnWidths(const NoteTable& table, std::size_t font,
                                     std::size_t boldFont) const {
        std::vector<double> widths(table.titles.size(), 0);
        const auto widen = [&](std::size_t column, const QString& text, std::size_t f) {
            for (const QString& line : text.split(u'\n')) {
                widths[column] =
                    std::max(widths[column], fonts_.metrics(f).horizontalAdvance(line));
            }
        };
        for (std::size_t c = 0; c < table.titles.size(); ++c) widen(c, Text(table.titles[c]), font);
        for (const auto& row : table.rows) {
            for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
                // Bold where it may be (the named grade, the marked cell).
                widen(c, Text(row[c]), boldFont);
            }
        }
        for (double& width : widths) width += 2 * Pt(kCellPaddingX);
        return widths;
    }

    Measured MeasureTable(const NoteTable& table, const BlockStyle& style) {
        Measured m;
        // The largest size up to the usual one at which the table fits the width.
        for (double size = style.pointSize;; size -= 0.5) {
            m.font = fonts_.Index(size, false);
            m.boldFont = fonts_.Index(size, true);
            m.columnWidths = ColumnWidths(table, m.font, m.boldFont);
            double total = 0;
            for (const double width : m.columnWidths) total += width;
            if (total <= textWidth_ || size <= kSmallestTableFontSize) break;
        }
        const double lineSpacing = fonts_.metrics(m.font).lineSpacing();
        std::size_t titleLines = 1;
        for (const std::string& title : table.titles) {
            titleLines = std::max<std::size_t>(
                titleLines,
                static_cast<std::size_t>(std::count(title.begin(), title.end(), '\n')) + 1);
        }
        m.rowHeights.push_back(static_cast<double>(titleLines) * lineSpacing +
                               2 * Pt(kCellPaddingY));
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            m.rowHeights.push_back(lineSpacing + 2 * Pt(kCellPaddingY));
        }
        m.height = Pt(style.before) + Pt(style.after);
        for (const double height : m.rowHeights) m.height += height;
        return m;
    }

    void Put(const NoteBlock& block, const Measured& m) {
        const BlockStyle style = StyleOf(block.kind);
        y_ += Pt(style.before);
        if (block.kind == NoteBlockKind::Table) {
            PutTable(block.table, m);
        } else {
            const QFontMetricsF& metrics = fonts_.metrics(m.font);
            for (const QString& line : m.lines) {
                pages_.back().texts.push_back(
                    {QPointF(Pt(kMarginLeft) + Pt(style.indent), y_ + metrics.ascent()), line,
                     m.font, style.colour});
                y_ += metrics.lineSpacing();
            }
        }
        y_ += Pt(style.after);
    }

    void PutTable(const NoteTable& table, const Measured& m) {
        Page& page = pages_.back();
        const double left = Pt(kMarginLeft);
        double right = left;
        for (const double width : m.columnWidths) right += width;
        const double top = y_;

        const auto cellText = [&](double x, double width, double rowTop, double rowHeight,
                                  const QStringList& lines, std::size_t font, bool alignLeft) {
            const double lineSpacing = fonts_.metrics(font).lineSpacing();
            double baseline = rowTop +
                              (rowHeight - lineSpacing * static_cast<double>(lines.size())) / 2 +
                              fonts_.metrics(font).ascent();
            for (const QString& line : lines) {
                const double advance = fonts_.metrics(font).horizontalAdvance(line);
                const double textX = alignLeft ? x + Pt(kCellPaddingX) : x + (width - advance) / 2;
                page.texts.push_back({QPointF(textX, baseline), line, font, Qt::black});
                baseline += lineSpacing;
            }
        };

        // Titles.
        page.fills.push_back({QRectF(left, y_, right - left, m.rowHeights[0]), kTitleCellFill});
        double x = left;
        for (std::size_t c = 0; c < table.titles.size(); ++c) {
            cellText(x, m.columnWidths[c], y_, m.rowHeights[0], Text(table.titles[c]).split(u'\n'),
                     m.font, false);
            x += m.columnWidths[c];
        }
        y_ += m.rowHeights[0];

        // Body.
        std::optional<QRectF> marked;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const double height = m.rowHeights[r + 1];
            const bool boldRow = static_cast<int>(r) == table.boldRow;
            x = left;
            for (std::size_t c = 0; c < table.rows[r].size() && c < m.columnWidths.size(); ++c) {
                const bool isMarked = static_cast<int>(r) == table.markedRow &&
                                      static_cast<int>(c) == table.markedColumn;
                if (isMarked) {
                    marked = QRectF(x, y_, m.columnWidths[c], height);
                    page.fills.push_back({*marked, kMarkedCellFill});
                }
                cellText(x, m.columnWidths[c], y_, height, {Text(table.rows[r][c])},
                         boldRow || isMarked ? m.boldFont : m.font,
                         static_cast<int>(c) < table.leftColumns);
                x += m.columnWidths[c];
            }
            y_ += height;
        }

        // The grid, then the marked cell's frame over it.
        constexpr double kGridWidth = 0.5;
        double lineY = top;
        for (const double height : m.rowHeights) {
            page.lines.push_back({QLineF(left, lineY, right, lineY), kGridWidth, kGridColour});
            lineY += height;
        }
        page.lines.push_back({QLineF(left, lineY, right, lineY), kGridWidth, kGridColour});
        x = left;
        for (const double width : m.columnWidths) {
            page.lines.push_back({QLineF(x, top, x, y_), kGridWidth, kGridColour});
            x += width;
        }
        page.lines.push_back({QLineF(x, top, x, y_), kGridWidth, kGridColour});
        if (marked) {
            constexpr double kFrameWidth = 1.5;
            const QRectF r = *marked;
            for (const QLineF& side :
                 {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                  QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft())}) {
                page.lines.push_back({side, kFrameWidth, Qt::black});
            }
        }
    }

    void AddFooters() {
        const std::size_t font = fonts_.Index(8, false);
        const QFontMetricsF& metrics = fonts_.metrics(font);
        const double baseline = pageHeight_ - Pt(kFooterBaselineFromBottom);
        const QString title = QStringLiteral("Расчетная записка");
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            const QString number =
                QStringLiteral("Страница %1 из %2").arg(i + 1).arg(pages_.size());
            const double right = pageWidth_ - Pt(kMarginRight);
            pages_[i].texts.push_back(
                {QPointF(Pt(kMarginLeft), baseline), title, font, kFooterColour});
            pages_[i].texts.push_back({QPointF(right - metrics.horizontalAdvance(number), baseline),
                                       number, font, kFooterColour});
        }
    }

    const QPaintDevice& device_;
    FontSet fonts_;
    double pageWidth_;
    double pageHeight_;
    double textWidth_;
    double y_ = 0;
    std::vector<Page> pages_;
};

void Paint(QPainter& painter, const Page& page, const FontSet& fonts) {
    painter.setPen(Qt::NoPen);
    for (const FillItem& fill : page.fills) painter.fillRect(fill.rect, fill.colour);
    for (const LineItem& line : page.lines) {
        QPen pen(line.colour);
        pen.setWidthF(Pt(line.width));
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(line.line);
    }
    std::size_t font = static_cast<std::size_t>(-1);
    QColor colour;
    for (const TextItem& text : page.texts) {
        if (text.font != font) {
            font = text.font;
            painter.setFont(fonts.font(font));
        }
        if (text.colour != colour) {
            colour = text.colour;
            painter.setPen(QPen(colour, 0));
        }
        painter.drawText(text.baseline, text.text);
    }
}

std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

}  // namespace

QByteArray CalcNotePdf(const CalcNote& note) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        // The writer's own margins are none: the layout keeps its margins itself.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setTitle(QStringLiteral("Расчетная записка"));
        writer.setCreator(QString::fromUtf8(kDisplayName) + u' ' + QString::fromUtf8(kVersion));
        const QRectF paper = writer.pageLayout().fullRectPixels(kResolution);
        NoteLayout layout(writer, paper.width(), paper.height());
        layout.Place(note);

        QPainter painter;
        if (!painter.begin(&writer)) throw ReportError("Stream write error");
        painter.setRenderHint(QPainter::Antialiasing);
        for (std::size_t i = 0; i < layout.pages().size(); ++i) {
            if (i > 0 && !writer.newPage()) throw ReportError("Stream write error");
            Paint(painter, layout.pages()[i], layout.fonts());
        }
        painter.end();
    }
    return bytes;
}

void WriteCalcNote(const CalcNote& note, const std::string& fileName) {
    const QByteArray pdf = CalcNotePdf(note);
    WriteReportFile(fileName, {Bytes(pdf)});
}

void WriteCalcNoteIn(const platform::Folder& folder, std::string_view name,
                     const std::filesystem::path& shownPath, const CalcNote& note) {
    const QByteArray pdf = CalcNotePdf(note);
    WriteReportFileIn(folder, name, shownPath, {Bytes(pdf)});
}

}  // namespace tarvex
