#include "table/decimal_separator.h"

#include <optional>

#include "platform/locale_separator.h"
#include "table/text_encoding.h"

namespace tarvex::table {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Unicode's space separators (Zs), line and paragraph separators (Zl, Zp) and
// format characters (Cf), Unicode 15: all invisible or blank, so a number
// written with one of them would read as something else, or as nothing.
constexpr Range kBlankOrFormat[] = {
    {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

}  // namespace

bool IsBlankOrFormatCharacter(char32_t c) {
    for (const Range& range : kBlankOrFormat) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

bool IsUsableDecimalSeparator(char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    if (c >= U'0' && c <= U'9') return false;
    if (IsBlankOrFormatCharacter(c)) return false;
    // The quote would open quoted fields in the output.
    return c != U'+' && c != U'-' && c != U'E' && c != U'e' && c != U' ' && c != U'"';
}

LocaleSeparator ReadLocaleDecimalSeparator() {
    const platform::LocaleDecimalPoint point = platform::ReadLocaleDecimalPoint();
    LocaleSeparator result;
    result.localeMissing = point.localeMissing;
    const std::optional<char32_t> c = DecodeSingleCharacter(point.text);
    if (c && IsUsableDecimalSeparator(*c)) result.separator = *c;
    return result;
}

}  // namespace tarvex::table
