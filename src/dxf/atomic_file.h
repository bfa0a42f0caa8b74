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

// The steps of WriteFileAtomically, in order; the bytes go out in writes of at most 1 MiB.
enum class SaveStep { CreateTemporary, SetMode, Write, Flush, Close, Rename };

// Fault injection for tests, inert unless set: asked before each step (before each write), it
// returns an errno value to fail that step with as its system call would, or 0 to let it run.
// Not for concurrent saves: tests set it around one save at a time.
using SaveFaultHook = int (*)(SaveStep step);
void SetSaveFaultHook(SaveFaultHook hook);

}  // namespace dxf
