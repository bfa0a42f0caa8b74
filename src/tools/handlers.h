// The tools' button handlers by button name, for the palette's dispatch.
#pragma once

#include <span>

#include "cad/button_handler.h"

namespace tools {

// Button11 長さ記入, Button1 基準線, Button9 a-b反転, Button8 ２辺指示, Button2 文字回転,
// Button5 番号移動.
std::span<const cad::ButtonHandler> Handlers();

}  // namespace tools
