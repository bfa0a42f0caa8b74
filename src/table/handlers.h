// The palette's area-table commands: "作成" builds the table, "最大" continues the numbering.
#pragma once

#include <span>

#include "cad/button_handler.h"

namespace table {

// "作成": collects the numbered triangles (the whole drawing or the user's selection, by
// 全ﾃﾞｰﾀｰ), orders them and draws the table. Errors reach the caller.
void Button3Click(cad::CadSession& session, cad::Palette& palette);

// "最大": sets the counter to 1, then to one past the highest triangle number of the drawing.
// Errors reach the caller.
void Button4Click(cad::CadSession& session, cad::Palette& palette);

// Button3 and Button4 by button name, for the palette's dispatch.
std::span<const cad::ButtonHandler> Handlers();

}  // namespace table
