// Reading a whole file, and replacing one atomically.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dxf {

// The file's bytes; throws dxf::Error ("cannot read 'x.dxf': No such file or directory").
std::string ReadFile(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, following a symbolic link to the file it names. On any failure the previous file is
// untouched, the temporary file removed, and dxf::Error says why. A read-only target is refused
// rather than replaced, although the rename could replace it. A replaced file keeps its mode.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace dxf
