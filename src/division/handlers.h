// The region division's button handlers by button name, for the palette's dispatch.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "cad/palette.h"
#include "cad/session.h"

namespace division {

using Handler = std::function<void(cad::CadSession&, cad::Palette&)>;

// Button10 自動 and Button6 １点指示 (divide and annotate), Button12 分割 (divide only), Button13
// 群選択.
std::map<std::string, Handler> Handlers();

}  // namespace division
