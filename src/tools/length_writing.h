// The length writing command (長さ記入): one picked line or polyline segment gets its length label.
#pragma once

#include "cad/palette.h"
#include "cad/session.h"

namespace tools {

// Picks a segment and writes its label where none stands yet. Everything after the frame's
// attach, the pick included, ends silently on an error.
void Button11Click(cad::CadSession& session, cad::Palette& palette);

}  // namespace tools
