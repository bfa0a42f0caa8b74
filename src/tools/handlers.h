// The tools' button handlers by button name, for the palette's dispatch.
#pragma once

#include <span>
#include <string_view>

#include "cad/palette.h"
#include "cad/session.h"

namespace tools {

using Handler = void (*)(cad::CadSession& session, cad::Palette& palette);

struct NamedHandler {
    std::string_view button;   // "Button11"
    std::string_view handler;  // "Button11Click"
    Handler run;
};

// Button11 長さ記入, Button1 基準線, Button9 a-b反転, Button8 ２辺指示, Button2 文字回転,
// Button5 番号移動.
std::span<const NamedHandler> Handlers();

// The handler of a button, or nullptr when it is none of the tools'.
Handler FindHandler(std::string_view button);

}  // namespace tools
