// The user input of a scripted run on the embedded host: prompts answered from the script's
// answers in order, each prompt and command-line message written out as "prompt: TEXT".
#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/input/user_input.h"
#include "script/player.h"
#include "script/script.h"

namespace script {

class QueuedInput final : public host::UserInput, public AnswerChannel {
  public:
    explicit QueuedInput(std::ostream& out) : out_(out) {}

    // The answers for the next operation; those still queued are dropped.
    void Queue(const std::vector<Answer>& answers) {
        answers_.assign(answers.begin(), answers.end());
    }
    // The answers the operation did not take.
    const std::deque<Answer>& Unused() const { return answers_; }

    // Writes the prompt, then takes the next answer; none left answers Esc, as a user who walked
    // away would be cancelled.
    host::InputAnswer Ask(const host::InputRequest& request) override;
    void Message(const std::string& text) override;

    // AnswerChannel: the press's answers go straight to the queue.
    void Hand(const PressStep& press) override { Queue(press.answers); }
    std::size_t DropUnused() override;
    // Types the command's text, with Enter, through the command line the front end gives.
    void Command(const CommandStep& command) override;
    void SetCommandLine(std::function<void(const std::string&)> type) {
        commandLine_ = std::move(type);
    }

  private:
    void WriteLines(const std::string& text, bool always);

    std::ostream& out_;
    std::deque<Answer> answers_;
    std::function<void(const std::string&)> commandLine_;
};

}  // namespace script
