#pragma once

#include <string>

namespace tarvex::platform {

struct LocaleDecimalPoint {
    // The decimal separator of the user's settings in UTF-8, as the system
    // gives it: empty when it cannot be read as text. Whether it can serve is
    // the table layer's rule.
    std::string text;
    // The environment names a locale that is not installed.
    bool localeMissing = false;
};

// On POSIX systems that of LC_NUMERIC: LC_NUMERIC and LC_CTYPE are set from
// the environment only to read it, then the process goes back to the "C"
// locale so that nothing else depends on the user's settings. On Windows the
// user's regional setting (LOCALE_SDECIMAL: a comma under a Russian locale).
LocaleDecimalPoint ReadLocaleDecimalPoint();

}  // namespace tarvex::platform
