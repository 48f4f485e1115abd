/*
 * Bounds how far a font's glyphs can reach from the baseline without drawing them. One raw font is
 * settled on for both scripts, its overall box becomes pixel rows, and each UTF-16 unit is then
 * tested for whether that box applies to it. An invalid font or an empty optional means no bound.
 */
#include "report/glyph_ink.h"

#include <algorithm>
#include <cmath>

#include <QByteArray>
#include <QFontDatabase>

namespace tarvex {

std::optional<std::pair<int, int>> FontBoxRows(const QRawFont& raw) {
    const QByteArray head = raw.fontTable("head");
    // A missing table comes back empty and stops here too; the reads below end at byte 43.
    if (head.size() < 54) return std::nullopt;
    const auto u16 = [&head](int at) {
        // Big-endian; without the unsigned casts, bytes from 0x80 up would sign-extend.
        return static_cast<int>((static_cast<unsigned char>(head[at]) << 8) |
                                static_cast<unsigned char>(head[at + 1]));
    };
    const auto s16 = [&u16](int at) {
        const int value = u16(at);
        return value >= 0x8000 ? value - 0x10000 : value;
    };
    const int unitsPerEm = u16(18);
    if (unitsPerEm <= 0) return std::nullopt;
    const double scale = raw.pixelSize() / unitsPerEm;
    const int yMin = s16(38);
    const int yMax = s16(42);
    // At 2048 units per em and 16 pixels, yMax 1900 gives 14.84, so 15 + 1 = 16 rows; yMin -483
    // gives 3.77, so 4 + 1 = 5.
    return std::pair{static_cast<int>(std::ceil(std::max(0, yMax) * scale)) + 1,
                     static_cast<int>(std::ceil(std::max(0, -yMin) * scale)) + 1};
}

QRawFont PrimaryFont(const QFont& font) {
    QRawFont raw = QRawFont::fromFont(font);
    for (const auto system : {QFontDatabase::Latin, QFontDatabase::Cyrillic}) {
        const QRawFont other = QRawFont::fromFont(font, system);
        if (!other.isValid() || other.familyName() != raw.familyName() ||
            other.styleName() != raw.styleName()) {
            return QRawFont();
        }
    }
    return raw;
}

bool KeepsToFontBox(QChar c, const QRawFont& primary) {
    switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Control:
        case QChar::Other_Format:
        // Characters beyond U+FFFF arrive as surrogate halves, so they are refused here.
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
    }
    switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Cyrillic:
            break;
        default:
            return false;
    }
    // Not in the page font means drawn from another one, with other bounds.
    return primary.supportsCharacter(c);
}

}  // namespace tarvex
