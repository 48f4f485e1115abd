#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QChar>
#include <QFont>
#include <QRawFont>

namespace tarvex {

// What is known of where a page font's glyphs put ink, so that the page can
// tell which rows a line of text may change without drawing it.

// Characters beyond these (and any not in the page font, any combining
// mark, control or format character, any script but Latin and Cyrillic)
// get no bound: a line holding one is drawn with the whole page.
inline constexpr char16_t kKnownUnits = 0x2500;

// The box of every glyph in the font, from its 'head' table, as rows above
// and below the baseline that the glyphs' pixels may cover: the box rounded
// out, and a row more for hinting, which may move an outline by part of a
// pixel. None when the font has no such table.
std::optional<std::pair<int, int>> FontBoxRows(const QRawFont& raw);

// The font that draws Latin and Cyrillic, before any font merged in for
// characters it lacks; invalid when the two would not use the same.
QRawFont PrimaryFont(const QFont& font);

// Whether `c`, drawn with `primary`, keeps to that font's box.
bool KeepsToFontBox(QChar c, const QRawFont& primary);

}  // namespace tarvex
