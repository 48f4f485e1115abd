#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex::platform::detail {

// A fresh name for the temporary file of `name`: hidden on POSIX systems,
// short enough for any file system whatever the length of `name`, different
// on every call and in every process (`processId`). Taken names are still
// possible (a process that died, a folder shared between machines): the
// caller creates the file exclusively and asks again.
std::string TemporaryName(std::string_view name, std::uint64_t processId);

}  // namespace tarvex::platform::detail
