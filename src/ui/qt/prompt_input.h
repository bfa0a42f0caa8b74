// The embedded host's user input answered in the drawing window: each prompt waits there in a
// nested event loop; without a window (closed, or not yet attached) every prompt is Esc. A
// scripted run answers from its script instead, the prompts still shown in the command line.
#pragma once

#include <QPointer>
#include <memory>

#include "host/input/user_input.h"
#include "ui/qt/drawing_view.h"

namespace qt {

class PromptInput final : public host::UserInput {
  public:
    void Attach(DrawingView* view) { view_ = view; }
    // The answers come from script (and its lines are written there); nullptr: from the user.
    void AnswerFrom(std::shared_ptr<host::UserInput> script) { script_ = std::move(script); }

    host::InputAnswer Ask(const host::InputRequest& request) override;
    void Message(const std::string& text) override;
    // Another operation's cancel character: the waiting prompt ends with Esc.
    void Interrupt() override;

  private:
    QPointer<DrawingView> view_;
    std::shared_ptr<host::UserInput> script_;
};

}  // namespace qt
