// The palette on the embedded host's editor: each operation one undo step, named by its button's
// caption and taking the palette's state back with it, and Enter at an empty command line
// repeating the last operation. The Qt program and korvo-batch link their palette so.
#pragma once

#include "app/palette_form.h"
#include "cad/session.h"
#include "host/input/editor.h"

namespace script {

// The form, the session and the editor must outlive the palette's use of the link.
void LinkPaletteToEditor(app::TForm1& form, cad::CadSession& session, host::Editor& editor);

}  // namespace script
