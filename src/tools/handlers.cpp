// The tools' handlers by button name.
#include "tools/handlers.h"

#include "tools/base_line.h"
#include "tools/length_writing.h"
#include "tools/number_move.h"
#include "tools/text_rotation.h"
#include "tools/two_sides.h"

namespace tools {
namespace {

// Pairs each button name with its click handler, six in all.
constexpr cad::ButtonHandler kHandlers[] = {
    {"Button11", &Button11Click}, {"Button1", &Button1Click}, {"Button9", &Button9Click},
    {"Button8", &Button8Click},   {"Button2", &Button2Click}, {"Button5", &Button5Click},
};

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const cad::ButtonHandler> Handlers() {
    return kHandlers;
}

}  // namespace tools
