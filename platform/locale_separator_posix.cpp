// The locale's decimal separator on POSIX systems: LC_NUMERIC.
#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "platform/locale_separator.h"

namespace tarvex::platform {

namespace {

// `text` in the encoding of LC_CTYPE, as UTF-8; empty when it does not convert.
std::string Utf8FromLocaleText(const char* text) {
    const iconv_t convert = ::iconv_open("UTF-8", ::nl_langinfo(CODESET));
    if (convert == reinterpret_cast<iconv_t>(-1)) return {};
    std::string in(text);
    std::string out(in.size() * 4, '\0');  // no character takes more than four bytes in UTF-8
    char* inNext = in.data();
    std::size_t inLeft = in.size();
    char* outNext = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = ::iconv(convert, &inNext, &inLeft, &outNext, &outLeft);
    ::iconv_close(convert);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return {};
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

LocaleDecimalPoint ReadLocaleDecimalPoint() {
    LocaleDecimalPoint result;
    const bool numericSet = std::setlocale(LC_NUMERIC, "") != nullptr;
    const bool ctypeSet = std::setlocale(LC_CTYPE, "") != nullptr;
    result.localeMissing = !numericSet || !ctypeSet;
    // decimal_point is a text in the LC_CTYPE encoding.
    if (numericSet && ctypeSet) result.text = Utf8FromLocaleText(std::localeconv()->decimal_point);
    std::setlocale(LC_ALL, "C");
    return result;
}

}  // namespace tarvex::platform
