// Waiting for the CAD program to become idle.
#include "cad/wait.h"

namespace cad {

void WaitForQuiescent(Application& application, Palette& palette, int intervalMs) {
    do {
        palette.ProcessEvents();
        palette.Sleep(intervalMs);
    } while (!application.GetAcadState().IsQuiescent);
}

}  // namespace cad
