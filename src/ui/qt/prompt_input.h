// The embedded host's user input answered in the drawing window: each prompt waits there in a
// nested event loop; without a window (closed, or not yet attached) every prompt is Esc.
#pragma once

#include <QPointer>

#include "host/input/user_input.h"
#include "ui/qt/drawing_view.h"

namespace qt {

class PromptInput final : public host::UserInput {
  public:
    void Attach(DrawingView* view) { view_ = view; }

    host::InputAnswer Ask(const host::InputRequest& request) override;
    void Message(const std::string& text) override;
    // Another operation's cancel character: the waiting prompt ends with Esc.
    void Interrupt() override;

  private:
    QPointer<DrawingView> view_;
};

}  // namespace qt
