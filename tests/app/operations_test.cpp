// The palette's buttons wired to their operations, run on the embedded host.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/control_table.h"
#include "app/headless_view.h"
#include "app/operations.h"
#include "host/automation/automation_host.h"
#include "host/automation/embedded_platform.h"

namespace app {
namespace {

// Member order matters because each member is initialised from those declared above it: drawing
// and input make the embedded application, the platform wraps it, the session uses the platform,
// and the form is built over view; the constructor then sets the drawing's view and runs
// FormCreate.
struct Palette {
    Palette() {
        drawing->SetView({1500, 0, 0}, 4000);
        form.FormCreate();
    }
    std::shared_ptr<host::Drawing> drawing = std::make_shared<host::Drawing>();
    std::shared_ptr<host::ScriptedInput> input = std::make_shared<host::ScriptedInput>();
    std::shared_ptr<host::HostApplication> application = host::MakeEmbeddedHost(drawing, input);
    host::EmbeddedPlatform platform{application};
    cad::CadSession session{platform};
    HeadlessView view;
    TForm1 form{view};
};

// A button with a click handler in the control table has an operation, and only such a button.
TEST(Operations, EveryClickableButtonOfThePaletteGetsItsOperation) {
    Palette palette;
    // The registered names must equal the set of Button rows with a non-empty onClick, twelve in
    // all; Button14, outside that set, must refuse an operation with ControlError.
    const std::vector<std::string> registered = RegisterOperations(palette.form, palette.session);
    std::set<std::string> clickable;
    for (const ControlSpec& spec : ControlTable()) {
        if (spec.kind == ControlKind::Button && !spec.onClick.empty()) {
            clickable.emplace(spec.name);
        }
    }
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()), clickable);
    EXPECT_EQ(registered.size(), 12u);
    EXPECT_THROW(palette.form.SetOperation("Button14", [] {}), ControlError);
}

TEST(Operations, PressRunsTheButtonsOperationOnTheHost) {
    Palette palette;
    RegisterOperations(palette.form, palette.session);
    // A 3000-unit line along the x axis, picked at its midpoint, so the operation behind this
    // caption should write a text entity reading "3.00" without raising a notice.
    palette.application->ActiveDocument()->ModelSpace()->AddLine({0, 0, 0}, {3000, 0, 0});
    palette.input->Pick(1500, 0);
    ASSERT_TRUE(palette.form.Press("長さ記入"));
    EXPECT_TRUE(palette.view.notices.empty());
    bool written = false;
    // Ids are scanned from 1 through MaxId, looking for any text geometry with that string.
    for (host::ObjectId id = 1; id <= palette.drawing->MaxId(); ++id) {
        const auto* text = std::get_if<host::TextData>(&palette.drawing->Get(id).geometry);
        written = written || (text != nullptr && text->text == "3.00");
    }
    EXPECT_TRUE(written);
}

}  // namespace
}  // namespace app
