// korvo.exe --script: plays a batch script through the palette against the running CAD program,
// handing the answers of each press to the CAD program's frame (see script_channel.h).
#pragma once

#include <filesystem>
#include <ostream>

namespace win32 {

// Writes "message CAPTION: TEXT", "error CAPTION: TEXT" and "NAME=VALUE" lines to out and faults
// to err. Exit statuses as the batch program's: 0 done, 2 script error.
int RunScript(const std::filesystem::path& script, std::ostream& out, std::ostream& err);

}  // namespace win32
