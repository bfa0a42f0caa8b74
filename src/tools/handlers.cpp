// The tools' handlers by button name.
#include "tools/handlers.h"

#include <algorithm>

#include "tools/base_line.h"
#include "tools/length_writing.h"
#include "tools/number_move.h"
#include "tools/text_rotation.h"
#include "tools/two_sides.h"

namespace tools {

namespace {

constexpr NamedHandler kHandlers[] = {
    {"Button11", "Button11Click", &Button11Click}, {"Button1", "Button1Click", &Button1Click},
    {"Button9", "Button9Click", &Button9Click},    {"Button8", "Button8Click", &Button8Click},
    {"Button2", "Button2Click", &Button2Click},    {"Button5", "Button5Click", &Button5Click},
};

}  // namespace

std::span<const NamedHandler> Handlers() {
    return kHandlers;
}

Handler FindHandler(std::string_view button) {
    const auto* found = std::ranges::find(kHandlers, button, &NamedHandler::button);
    return found == std::end(kHandlers) ? nullptr : found->run;
}

}  // namespace tools
