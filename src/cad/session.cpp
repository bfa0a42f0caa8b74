// Session-level calls to the platform.
#include "cad/session.h"

namespace cad {

bool IsCadRunning(CadSession& session) {
    return session.Platform().IsCadRunning(kCadProgId);
}

void BringCadToFront(CadSession& session) {
    if (session.CadApp) {
        session.Platform().SetForegroundWindow(session.CadApp->HWND());
    }
}

}  // namespace cad
