#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace tarvex {

// The report files' one way to disk: `parts`, back to back, go to a temporary
// file beside the target, which is renamed into place only when complete, so
// a failed write leaves an existing file untouched. Failures are ReportErrors
// in the user's words: "Cannot create file \"<absolute path>\". <system text>"
// or "Stream write error".

// `fileName` is a UTF-8 path; a link there is followed, so the link stays and
// the file it names gets the new content.
void WriteReportFile(const std::string& fileName,
                     std::initializer_list<std::span<const std::uint8_t>> parts);

// `name` (a plain UTF-8 name) in a folder opened before, relative to it: a
// link of that name is replaced, never followed. Messages name `shownPath`.
void WriteReportFileIn(const platform::Folder& folder, std::string_view name,
                       const std::filesystem::path& shownPath,
                       std::initializer_list<std::span<const std::uint8_t>> parts);

}  // namespace tarvex
