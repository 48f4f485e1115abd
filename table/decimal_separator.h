#pragma once

namespace tarvex::table {

// Whether `c` can serve as the decimal separator: not a character that a
// number text can hold otherwise (digits, signs, exponent letters, the space
// the number entry skips), not the CSV quote, not a control character and not
// a Unicode space or format character. The delimiter is checked once the
// header has decided it.
bool IsUsableDecimalSeparator(char32_t c);

// Unicode space, line and paragraph separators and format characters.
bool IsBlankOrFormatCharacter(char32_t c);

struct LocaleSeparator {
    char32_t separator = U'.';
    // The environment names a locale that is not installed; '.' is used.
    bool localeMissing = false;
};

// The decimal separator of the user's settings (platform::ReadLocaleDecimalPoint),
// '.' when it is not one character or cannot serve.
LocaleSeparator ReadLocaleDecimalSeparator();

}  // namespace tarvex::table
