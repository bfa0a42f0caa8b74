// A palette button and the operation it starts, as each layer below the palette lists its own.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "cad/palette.h"
#include "cad/session.h"

namespace cad {

using Handler = void (*)(CadSession& session, Palette& palette);

// The handler's name (Button10Click for three buttons) is the control table's, not repeated here.
struct ButtonHandler {
    std::string_view button;  // "Button11"
    Handler run;
};

// The handler of a button in one layer's list, or nullptr when that layer has none for it.
inline Handler FindHandler(std::span<const ButtonHandler> handlers, std::string_view button) {
    const auto found = std::ranges::find(handlers, button, &ButtonHandler::button);
    return found == handlers.end() ? nullptr : found->run;
}

}  // namespace cad
