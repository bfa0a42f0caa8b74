// One batch run: the palette on the embedded host, a drawing, a script, and the files written
// at the end.
#pragma once

#include <ostream>

#include "batch/arguments.h"
#include "script/player.h"

namespace batch {

// The script player's exit statuses: done, script (or command line) error, file error.
using script::kExitDone;
using script::kExitFileError;
using script::kExitScriptError;

// Runs the script on the drawing with a palette made from the settings file (or the defaults)
// and writes the output lines ("prompt: TEXT", "message CAPTION: TEXT", "error CAPTION: TEXT",
// "NAME=VALUE") to out in the order they happen, and what went wrong to err. After a script
// error nothing is written: neither the drawing, the picture nor the settings.
int RunBatch(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace batch
