// The palette's buttons and the operations they start.
#include "app/command_table.h"

#include <algorithm>

namespace app {
namespace {

// Rows run in palette order. Button10, Button12 and Button6 share one handler, and Button12 alone
// does not annotate.
constexpr CommandSpec kCommands[] = {
    {"Button10", "Button10Click", true, "divide a closed area; write lengths and numbers"},
    {"Button12", "Button10Click", false, "divide a closed area only"},
    {"Button6", "Button10Click", true, "write one triangle's lengths and number"},
    {"Button13", "Button13Click", true, "recover triangles from selected segments"},
    {"Button8", "Button8Click", true, "complete and annotate a triangle from two sides"},
    {"Button4", "Button4Click", true, "set the counter from the drawing's highest number"},
    {"Button3", "Button3Click", true, "draw the area table"},
    {"Button2", "Button2Click", true, "rotate picked texts"},
    {"Button5", "Button5Click", true, "move a number mark"},
    {"Button11", "Button11Click", true, "write a segment's length"},
    {"Button1", "Button1Click", true, "build a triangle on a base line"},
    {"Button9", "Button9Click", true, "rebuild the last triangle with a and b exchanged"},
};

}  // namespace

// The span views static storage, so it stays valid for the whole program.
std::span<const CommandSpec> CommandTable() {
    return kCommands;
}

// Compares whole names exactly, with case. The pointer returned points into the static table and
// never dangles.
const CommandSpec* FindCommand(std::string_view button) {
    const auto* it = std::ranges::find(kCommands, button, &CommandSpec::button);
    return it == std::end(kCommands) ? nullptr : it;
}

}  // namespace app
