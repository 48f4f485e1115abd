// On Windows nothing in the programs sets the C runtime's locale (Qt does so
// only on Unix, and the decimal separator is read with GetLocaleInfoEx), so
// the runtime keeps the "C" locale it starts with.
#include "platform/classic_numbers.h"

namespace tarvex::platform {

ClassicNumbers::ClassicNumbers() = default;
ClassicNumbers::~ClassicNumbers() = default;

}  // namespace tarvex::platform
