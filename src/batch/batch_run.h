// One batch run: the palette on the embedded host, a drawing, a script, and the files written
// at the end.
#pragma once

#include <ostream>

#include "batch/arguments.h"

namespace batch {

// Exit statuses: the script ran to its end; the script (or the command line) is in error, with
// its line; the drawing (or the picture) could not be read or written.
inline constexpr int kExitDone = 0;
inline constexpr int kExitScriptError = 2;
inline constexpr int kExitFileError = 3;

// Runs the script on the drawing with a palette made from the settings file (or the defaults)
// and writes the output lines ("prompt: TEXT", "message CAPTION: TEXT", "error CAPTION: TEXT",
// "NAME=VALUE") to out in the order they happen, and what went wrong to err. After a script
// error nothing is written: neither the drawing, the picture nor the settings.
int RunBatch(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace batch
