// The "C" locale for this thread alone (uselocale), so that other threads,
// the window's among them, keep theirs.
#include <locale.h>

#include "platform/classic_numbers.h"

namespace tarvex::platform {

namespace {

locale_t ClassicLocale() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

}  // namespace

// uselocale(0) only asks: without the "C" locale nothing changes.
ClassicNumbers::ClassicNumbers() : previous_(uselocale(ClassicLocale())) {}

ClassicNumbers::~ClassicNumbers() {
    if (ClassicLocale() != static_cast<locale_t>(0)) uselocale(static_cast<locale_t>(previous_));
}

}  // namespace tarvex::platform
