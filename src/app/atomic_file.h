// Whole-file reading, and writing through a temporary file renamed over the old one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Writes data to a temporary file beside the target and renames it over the target, so a failed
// write leaves the old file as it was. A symbolic link is followed and its target replaced; an
// existing file keeps its permissions and must be writable: one without write permission is
// refused even to root. Throws std::system_error on failure.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view data);

// The steps of WriteFileAtomically, in order; the data goes out in writes of at most 64 KiB.
enum class SaveStep { CreateTemporary, Write, SetMode, Flush, Close, Rename };

// Fault injection for tests, inert unless set: asked before each step (before each write), it
// returns an errno value to fail that step with as its system call would, or 0 to let it run.
// Not for concurrent saves: tests set it around one save at a time.
using SaveFaultHook = int (*)(SaveStep step);
void SetSaveFaultHook(SaveFaultHook hook);

}  // namespace app
