// The region division's button handlers by button name, for the palette's dispatch.
#pragma once

#include <span>

#include "cad/button_handler.h"

namespace division {

// Button10 自動 and Button6 １点指示 (divide and annotate), Button12 分割 (divide only), Button13
// 群選択.
std::span<const cad::ButtonHandler> Handlers();

}  // namespace division
