// The locale's decimal separator on Windows: the user's regional setting.
// The C runtime stays in its "C" locale, as it starts.
#include <windows.h>

#include <string_view>
#include <utility>

#include "platform/locale_separator.h"
#include "platform/windows_text.h"

namespace tarvex::platform {

LocaleDecimalPoint ReadLocaleDecimalPoint() {
    LocaleDecimalPoint result;
    // At most four characters by the API's rules, and the closing NUL.
    wchar_t text[8] = {};
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8);
    if (length <= 1) return result;  // length counts the NUL
    const std::wstring_view wide(text, static_cast<std::size_t>(length - 1));
    std::string utf8 = detail::Utf8FromWide(wide);
    // A lone surrogate comes back as U+FFFD: no text, so no separator.
    if (detail::WideFromUtf8(utf8) == wide) result.text = std::move(utf8);
    return result;
}

}  // namespace tarvex::platform
