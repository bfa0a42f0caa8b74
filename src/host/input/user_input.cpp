// The scripted user input.
#include "host/input/user_input.h"

namespace host {

void ScriptedInput::Window(const cad::Point3& a, const cad::Point3& b) {
    Push(SelectionAnswer{{{SelectionStep::Window, a, b}}});
}

void ScriptedInput::Crossing(const cad::Point3& a, const cad::Point3& b) {
    Push(SelectionAnswer{{{SelectionStep::Crossing, a, b}}});
}

void ScriptedInput::AtPoints(const std::vector<cad::Point3>& points) {
    SelectionAnswer answer;
    for (const cad::Point3& p : points) {
        answer.steps.push_back({SelectionStep::AtPoint, p, p});
    }
    Push(std::move(answer));
}

InputAnswer ScriptedInput::Ask(const InputRequest& request) {
    prompts_.push_back(request.prompt);
    if (answers_.empty()) {
        return Esc{};
    }
    InputAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void ScriptedInput::Message(const std::string& text) {
    messages_.push_back(text);
}

}  // namespace host
