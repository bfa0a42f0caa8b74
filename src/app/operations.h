// The palette buttons' operations: the handlers of the one-triangle tools, the region division
// and the area table, registered with the palette; and the one start-up order every front end
// (the Qt program, the Windows program, the batch program) starts its palette in.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/palette_form.h"
#include "cad/session.h"

namespace app {

// Gives every button its operation, run on the session with the form as its palette; returns
// the buttons given one, in the order registered. The session and the form must outlive the
// form's use of the operations.
std::vector<std::string> RegisterOperations(TForm1& form, cad::CadSession& session);

// The palette on a view: the form with its settings file (none: the defaults, nothing saved),
// then the front end's own wiring (a view that mirrors the controls builds them here), the
// buttons' operations, and last FormCreate, which loads the settings and may show an error box.
// The caller calls FormDestroy when the palette closes.
std::unique_ptr<TForm1> StartPalette(PaletteView& view, std::optional<SettingsLocation> settings,
                                     cad::CadSession& session,
                                     const std::function<void(TForm1&)>& wire = {});

}  // namespace app
