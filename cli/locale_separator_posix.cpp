// The locale's decimal separator on POSIX systems: LC_NUMERIC.
#include <clocale>
#include <cstring>
#include <cuchar>
#include <cwchar>

#include "table/decimal_separator.h"

namespace tarvex::table {

LocaleSeparator ReadLocaleDecimalSeparator() {
    LocaleSeparator result;
    const bool numericSet = std::setlocale(LC_NUMERIC, "") != nullptr;
    const bool ctypeSet = std::setlocale(LC_CTYPE, "") != nullptr;
    result.localeMissing = !numericSet || !ctypeSet;

    if (numericSet && ctypeSet) {
        // decimal_point is a multibyte text in the LC_CTYPE encoding; take its
        // one character, as the window takes the single separator character.
        const char* point = std::localeconv()->decimal_point;
        std::mbstate_t state{};
        char32_t c = 0;
        const std::size_t length = std::strlen(point);
        const std::size_t used = std::mbrtoc32(&c, point, length, &state);
        if (length > 0 && used == length && IsUsableDecimalSeparator(c)) result.separator = c;
    }
    std::setlocale(LC_ALL, "C");
    return result;
}

}  // namespace tarvex::table
