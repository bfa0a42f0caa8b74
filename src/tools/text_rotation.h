// Text rotation (文字回転): one picked single-line text turned by the palette's angle about the
// point it hangs on.
#pragma once

#include "cad/palette.h"
#include "cad/session.h"

namespace tools {

// A left-aligned text turns about its insertion point, any other about its alignment point. An
// angle that is not a number turns by 0. Any other entity gets a message. Nothing reaches the
// error box.
void Button2Click(cad::CadSession& session, cad::Palette& palette);

}  // namespace tools
