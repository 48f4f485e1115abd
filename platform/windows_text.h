#pragma once

#include <string>
#include <string_view>

namespace tarvex::platform::detail {

// UTF-8 to the UTF-16 of the Windows API and back; ill-formed input is
// converted with U+FFFD, as the system does.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// The errno value nearest to a Windows error code, so that one message table
// (std::strerror) serves every system.
int ErrnoFromWindowsError(unsigned long error);

}  // namespace tarvex::platform::detail
