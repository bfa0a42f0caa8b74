// Waiting for the CAD program to become idle after a command line was sent to it.
#pragma once

#include "cad/automation.h"
#include "cad/palette.h"

namespace cad {

// Polls GetAcadState every intervalMs (sleeping first, as a sent command needs a moment to
// start) until the application reports IsQuiescent, keeping the palette's own windows
// responsive in between. There is no limit on the number of polls; an error raised by the
// application ends the wait and propagates to the caller.
void WaitForQuiescent(Application& application, Palette& palette, int intervalMs);

}  // namespace cad
