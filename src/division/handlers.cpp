// The region division's handlers by button name.
#include "division/handlers.h"

#include "division/group_selection.h"
#include "division/region_commands.h"

namespace division {
namespace {

void DivideAndAnnotate(cad::CadSession& session, cad::Palette& palette) {
    Button10Click(session, palette, true);
}

void DivideOnly(cad::CadSession& session, cad::Palette& palette) {
    Button10Click(session, palette, false);
}

// Button10 and Button6 share one handler; Button12 runs the same command with annotate false;
// Button13 gets a fresh store per press.
constexpr cad::ButtonHandler kHandlers[] = {
    {"Button10", &DivideAndAnnotate},
    {"Button6", &DivideAndAnnotate},
    {"Button12", &DivideOnly},
    {"Button13", &Button13Click},
};

}  // namespace

// A view of a static array, valid for the whole run.
std::span<const cad::ButtonHandler> Handlers() {
    return kHandlers;
}

}  // namespace division
