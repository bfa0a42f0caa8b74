// The palette buttons' operations: the handlers of the one-triangle tools, the region division
// and the area table, registered with the palette. Every front end (the Qt program, the batch
// program) wires its palette through this one place.
#pragma once

#include <string>
#include <vector>

#include "app/palette_form.h"
#include "cad/session.h"

namespace app {

// Gives every button its operation, run on the session with the form as its palette; returns
// the buttons given one, in the order registered. The session and the form must outlive the
// form's use of the operations.
std::vector<std::string> RegisterOperations(TForm1& form, cad::CadSession& session);

}  // namespace app
