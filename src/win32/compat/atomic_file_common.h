// Whole-file reading and atomic replacement with the standard library only, for the Windows
// build of the libraries whose own versions use POSIX calls.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace win32compat {

// The bytes, or nothing with `reason` set.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::string& reason);

// Temporary file beside the target, flushed, closed, then renamed over the target (the rename
// replaces an existing file). A read-only or non-regular target is refused. Empty on success,
// otherwise why it failed; the old file is untouched then and the temporary file removed.
std::string ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace win32compat
