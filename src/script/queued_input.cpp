// The scripted run's user input.
#include "script/queued_input.h"

namespace script {

// One output line per line of the text (prompts carry line breaks, "\r\n点が指示されました.\r\n"),
// empty lines left out; a prompt without text still gets its line.
void QueuedInput::WriteLines(const std::string& text, bool always) {
    bool wrote = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) {
            out_ << "prompt: " << line << '\n';
            wrote = true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (!wrote && always) {
        out_ << "prompt: \n";
    }
    out_.flush();
}

host::InputAnswer QueuedInput::Ask(const host::InputRequest& request) {
    WriteLines(request.prompt, true);
    if (answers_.empty()) {
        return host::Esc{};
    }
    host::InputAnswer answer = answers_.front().answer;
    answers_.pop_front();
    return answer;
}

void QueuedInput::Message(const std::string& text) {
    WriteLines(text, false);
}

void QueuedInput::Command(const CommandStep& command) {
    if (!commandLine_) {
        AnswerChannel::Command(command);
    }
    Queue(command.answers);
    try {
        commandLine_(command.text + '\n');
    } catch (const cad::AutomationError& e) {
        throw ScriptError(command.line, e.what());
    }
}

std::size_t QueuedInput::DropUnused() {
    const std::size_t unused = answers_.size();
    answers_.clear();
    return unused;
}

}  // namespace script
