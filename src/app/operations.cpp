// Registering the handlers of korvo_tools, korvo_division and korvo_table with the palette.
#include "app/operations.h"

#include "division/handlers.h"
#include "table/handlers.h"
#include "tools/handlers.h"

namespace app {

std::vector<std::string> RegisterOperations(TForm1& form, cad::CadSession& session) {
    std::vector<std::string> registered;
    const auto add = [&](const std::string& button, auto run) {
        form.SetOperation(button, [&form, &session, run] { run(session, form); });
        registered.push_back(button);
    };
    for (const tools::NamedHandler& handler : tools::Handlers()) {
        add(std::string(handler.button), handler.run);
    }
    for (const auto& [button, handler] : division::Handlers()) {
        add(button, handler);
    }
    for (const auto& [button, handler] : table::Handlers()) {
        add(button, handler);
    }
    return registered;
}

}  // namespace app
