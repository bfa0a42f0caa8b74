// The palette buttons' operations: the one-triangle tools, the region division and the area
// table, each run on the session with the palette as its settings.
#pragma once

#include <string>
#include <vector>

#include "app/palette_form.h"
#include "cad/session.h"

namespace qt {

// Gives every button its operation; returns the buttons given one, in the order registered.
// The session and the form must outlive the form's use of the operations.
std::vector<std::string> RegisterOperations(app::TForm1& form, cad::CadSession& session);

}  // namespace qt
