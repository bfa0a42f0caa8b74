// The region division's handlers by button name.
#include "division/handlers.h"

#include "division/group_selection.h"
#include "division/region_commands.h"

namespace division {

std::map<std::string, Handler> Handlers() {
    const auto divide = [](bool annotate) {
        return [annotate](cad::CadSession& session, cad::Palette& palette) {
            Button10Click(session, palette, annotate);
        };
    };
    return {{"Button10", divide(true)},
            {"Button6", divide(true)},
            {"Button12", divide(false)},
            {"Button13", [](cad::CadSession& session, cad::Palette& palette) {
                 Button13Click(session, palette);
             }}};
}

}  // namespace division
