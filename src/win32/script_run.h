// korvo.exe --script: plays a script through the palette against the running CAD program,
// handing the answers of each press to the CAD program's frame (see script_channel.h).
#pragma once

#include <filesystem>
#include <ostream>

namespace win32 {

// Writes "message CAPTION: TEXT", "error CAPTION: TEXT" and "NAME=VALUE" lines to out and faults
// to err; the script player's exit statuses.
int RunScript(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

}  // namespace win32
