// The script format of korvo-batch and korvo.exe --script: UTF-8 text, one step a line, '#'
// starting a comment. Steps set controls, press buttons (with the answers to their operation's
// prompts after them) and print values.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/input/user_input.h"

namespace script {

// A script that cannot run as written; line is the script's line (1 for the first).
class ScriptError : public std::runtime_error {
  public:
    // The script's bytes in `what` are escaped here, before a NUL among them could cut it short.
    ScriptError(int line, const std::string& what);
    int Line() const { return line_; }

  private:
    int line_;
};

// `point`, `pick`, `select`, `cancel`, and `command TEXT` or `enter` typed while a prompt waits:
// what the user answers to a prompt.
struct Answer {
    int line = 0;
    host::InputAnswer answer;
    std::string text;    // the line as written, for a front end that hands answers on as text
    bool typed = false;  // `command` or `enter`: starts a command when no prompt is left to take it
};

// `set NAME VALUE`: VALUE is the rest of the line.
struct SetStep {
    int line = 0;
    std::string name;
    std::string value;
};

// `press NAME` with the answers the lines after it give to its operation's prompts.
struct PressStep {
    int line = 0;
    std::string name;
    std::vector<Answer> answers;
};

// `command TEXT` (TEXT typed at an empty command line, then Enter) or `enter` there (repeats the
// last command or palette operation), with the answers the lines after it give to its prompts.
struct CommandStep {
    int line = 0;
    std::string text;  // "" for `enter`
    std::vector<Answer> answers;
};

// `print NAME`.
struct PrintStep {
    int line = 0;
    std::string name;
};

using Step = std::variant<SetStep, PressStep, PrintStep, CommandStep>;

// The steps of a script. Throws ScriptError at the first line that is no step, has the wrong
// number or kind of words, or is an answer without a press before it.
std::vector<Step> ParseScript(std::string_view text);

}  // namespace script
