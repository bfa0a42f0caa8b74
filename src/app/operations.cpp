// Registering the handlers of korvo_tools, korvo_division and korvo_table with the palette.
#include "app/operations.h"

#include "division/handlers.h"
#include "table/handlers.h"
#include "tools/handlers.h"

namespace app {

// Each operation captures the form and the session by reference and copies only the handler. A
// button registered twice keeps the later operation, since SetOperation assigns.
std::vector<std::string> RegisterOperations(TForm1& form, cad::CadSession& session) {
    std::vector<std::string> registered;
    // Lists are taken in this order: tools, then division, then table.
    for (const auto handlers : {tools::Handlers(), division::Handlers(), table::Handlers()}) {
        for (const cad::ButtonHandler& handler : handlers) {
            const cad::Handler run = handler.run;
            form.SetOperation(handler.button, [&form, &session, run] { run(session, form); });
            registered.emplace_back(handler.button);
        }
    }
    return registered;
}

std::unique_ptr<TForm1> StartPalette(PaletteView& view, std::optional<SettingsLocation> settings,
                                     cad::CadSession& session,
                                     const std::function<void(TForm1&)>& wire) {
    // The front end's wiring runs before the operations are registered, and FormCreate runs last,
    // so settings load onto a fully wired form.
    auto form = std::make_unique<TForm1>(view, std::move(settings));
    if (wire) {
        wire(*form);
    }
    RegisterOperations(*form, session);
    form->FormCreate();
    return form;
}

}  // namespace app
