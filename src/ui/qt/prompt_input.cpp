// Prompts forwarded to the drawing window.
#include "ui/qt/prompt_input.h"

namespace qt {

// A script answers even when no window is attached; an attached window then only shows the prompt.
host::InputAnswer PromptInput::Ask(const host::InputRequest& request) {
    if (script_) {
        if (!view_.isNull()) {
            view_->Message(request.prompt);
        }
        return script_->Ask(request);
    }
    if (view_.isNull()) {
        return host::Esc{};
    }
    return view_->Ask(request);
}

// Goes to the script and to the window alike, so a scripted run still shows its lines.
void PromptInput::Message(const std::string& text) {
    if (script_) {
        script_->Message(text);
    }
    if (!view_.isNull()) {
        view_->Message(text);
    }
}

void PromptInput::Interrupt() {
    if (!view_.isNull()) {
        view_->CancelPrompt();
    }
}

}  // namespace qt
