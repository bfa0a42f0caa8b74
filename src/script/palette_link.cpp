// The palette linked to the embedded host's undo history and command-line repeat.
#include "script/palette_link.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace script {
namespace {

// The palette's state with the session's record of the base-line tool's last triangle.
struct PaletteState {
    app::TForm1::OperationState form;
    std::vector<cad::ObjectId> lastTriangleIds;
    bool lastTriangleRecording = false;
    // The defaulted comparison lets the wrapper tell whether an operation changed the palette or
    // the session's triangle record.
    friend bool operator==(const PaletteState&, const PaletteState&) = default;
};

PaletteState Capture(const app::TForm1& form, const cad::CadSession& session) {
    return {form.CaptureOperationState(), session.LastTriangleIds, session.LastTriangleRecording};
}

// Holds references, not copies, of the form and the session; undo puts back the state from before
// the operation and redo the state after it.
class PaletteStep final : public host::StepState {
  public:
    PaletteStep(app::TForm1& form, cad::CadSession& session, PaletteState before,
                PaletteState after)
        : form_(form), session_(session), before_(std::move(before)), after_(std::move(after)) {}

    void Undo() override { Restore(before_); }
    void Redo() override { Restore(after_); }

  private:
    // Restores the form's state and then both session fields, so undo and redo set back everything
    // Capture took.
    void Restore(const PaletteState& state) {
        form_.RestoreOperationState(state.form);
        session_.LastTriangleIds = state.lastTriangleIds;
        session_.LastTriangleRecording = state.lastTriangleRecording;
    }

    app::TForm1& form_;
    cad::CadSession& session_;
    PaletteState before_;
    PaletteState after_;
};

}  // namespace

void LinkPaletteToEditor(app::TForm1& form, cad::CadSession& session, host::Editor& editor) {
    form.SetOperationWrapper(
        [&form, &session, &editor](const app::Control& button, const app::TForm1::Operation& run) {
            host::Drawing& drawing = editor.drawing();
            const PaletteState before = Capture(form, session);
            const std::string name(button.name());
            // Also when the operation fails: what it did stays, as one step.
            const auto end = [&] {
                PaletteState after = Capture(form, session);
                // A palette step is attached only when something changed, so an operation that
                // touched only the drawing adds no palette restore to its step.
                if (!(after == before)) {
                    drawing.AttachToStep(
                        std::make_shared<PaletteStep>(form, session, before, std::move(after)));
                }
                // The step is closed and the operation's name noted on both the normal and the
                // failing path; the noted name is what Enter at an empty command line repeats.
                drawing.EndStep();
                editor.NotePaletteOperation(name);
            };
            drawing.BeginStep(button.text);
            try {
                run();
            } catch (...) {
                end();
                throw;
            }
            end();
        });
    // Repeat presses the button again by its name, through the same wrapper.
    editor.SetPaletteRepeat([&form](const std::string& name) { form.Press(name); });
}

}  // namespace script
