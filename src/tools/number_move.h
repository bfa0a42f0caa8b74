// Number move (番号移動): a number text and its circle moved by the CAD program's MOVE command,
// then tied to their old place with a leader (矢印 checked) or a plain line.
#pragma once

#include <string>

#include "cad/automation.h"
#include "cad/palette.h"
#include "cad/session.h"

namespace tools {

// How often the CAD program is asked whether a command sent to it has finished.
inline constexpr int kQuiescentPollMilliseconds = 100;

// "MOVE", the previous selection, the old centre as base point; the user gives the destination.
std::string MoveCommandLine(const cad::Point3& oldCentre);
// "_LEADER" from the old centre (the arrow end) to the moved circle's edge, then the answers that
// end it without annotation.
std::string LeaderCommandLine(const cad::Point3& oldCentre, const cad::Point3& edge);

// Lets the user select one text and one circle, moves them and draws the leader or line. A wrong
// selection or an error while selecting ends silently; errors of the move and after reach the
// error box. The palette's windows stay responsive while the CAD program runs the move and the
// leader. DIMASZ and DIMLDRBLK are set back on every way out.
void Button5Click(cad::CadSession& session, cad::Palette& palette);

}  // namespace tools
