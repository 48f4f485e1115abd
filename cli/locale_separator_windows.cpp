// The locale's decimal separator on Windows: the user's regional setting.
// The C runtime stays in its "C" locale, as it starts.
#include <windows.h>

#include "table/decimal_separator.h"

namespace tarvex::table {

LocaleSeparator ReadLocaleDecimalSeparator() {
    LocaleSeparator result;
    // At most four characters by the API's rules, and the closing NUL.
    wchar_t text[8] = {};
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8);
    // One character: one UTF-16 unit, or a surrogate pair; length counts the NUL.
    char32_t c = 0;
    if (length == 2) {
        c = static_cast<char16_t>(text[0]);
        if (c >= 0xD800 && c <= 0xDFFF) return result;
    } else if (length == 3 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 &&
               text[1] <= 0xDFFF) {
        c = 0x10000 + ((static_cast<char32_t>(text[0]) - 0xD800) << 10) +
            (static_cast<char32_t>(text[1]) - 0xDC00);
    } else {
        return result;
    }
    if (IsUsableDecimalSeparator(c)) result.separator = c;
    return result;
}

}  // namespace tarvex::table
