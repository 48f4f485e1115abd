/*
 * Decodes a text that holds exactly one UTF-8 character, judges whether a character can serve as a
 * decimal separator, and encodes a character back to UTF-8. Decoding is strict and gives no value
 * for empty, malformed or longer text. Judging is a separate step, so a well-formed character can
 * still be refused there. No state is kept between calls.
 */
#include "cli/decimal_separator.h"

#include <string>

namespace tarvex::cli {

std::optional<char32_t> DecodeSingleCharacter(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t c;
    char32_t minimum;
    // The lead byte fixes the length, the first payload bits and the smallest value that length
    // may hold. 0xC0, 0xC1 and 0xF5 upward could only start overlong forms or values past
    // U+10FFFF, so they are refused with the stray continuation bytes.
    if (lead < 0x80) {
        length = 1;
        c = lead;
        minimum = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before the loop, so that no read passes the end of the text; a second character is
    // refused here too.
    if (text.size() != length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return std::nullopt;
        // Each continuation byte adds six bits: for D9 AB, 0x19 shifted by six is 0x640, and 0x2B
        // makes it U+066B.
        c = (c << 6) | (byte(i) & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return c;
}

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

// Does not check `c`, which must be a valid character. U+066B takes the two-byte branch: 0xC0 |
// 0x19 is 0xD9, then 0x80 | 0x2B is 0xAB.
std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

}  // namespace tarvex::cli
