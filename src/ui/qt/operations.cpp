// Registering the handlers of korvo_tools, korvo_division and korvo_table with the palette.
#include "ui/qt/operations.h"

#include "division/handlers.h"
#include "table/handlers.h"
#include "tools/handlers.h"

namespace qt {

// Registers the tools first, then division, then table, and lists each button as it is registered,
// so a name shared by two sets appears twice in the result.
std::vector<std::string> RegisterOperations(app::TForm1& form, cad::CadSession& session) {
    std::vector<std::string> registered;
    for (const tools::NamedHandler& handler : tools::Handlers()) {
        // The handler is copied into the lambda, so the operation keeps it after the handler list
        // is gone; the form and the session are held by reference only.
        form.SetOperation(handler.button,
                          [&form, &session, run = handler.run] { run(session, form); });
        registered.emplace_back(handler.button);
    }
    for (auto& [button, handler] : division::Handlers()) {
        form.SetOperation(button, [&form, &session, run = handler] { run(session, form); });
        registered.push_back(button);
    }
    for (auto& [button, handler] : table::Handlers()) {
        form.SetOperation(button, [&form, &session, run = handler] { run(session, form); });
        registered.push_back(button);
    }
    return registered;
}

}  // namespace qt
