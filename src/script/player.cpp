// Playing a script's steps through the palette.
#include "script/player.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include "app/control_table.h"
#include "files/files.h"
#include "text/escaped.h"

namespace script {
namespace {

// Scripts are typed by hand; a larger file is not one, and a device would never end.
constexpr std::uint64_t kMaxScriptSize = std::uint64_t{16} << 20;

// "FILE:LINE: WHAT"; WHAT has its bytes escaped already, the file's name is escaped here.
void WriteError(std::ostream& err, const std::filesystem::path& file, const ScriptError& error) {
    // The line comes from the error, and its message was escaped when the error was built; only
    // the file name is escaped here.
    err << text::Escaped(file.string()) << ':' << error.Line() << ": " << error.what() << '\n';
}

// The answers a press or command left: nothing, or the command its first typed line starts.
std::optional<CommandStep> Left(const char* what, int line, const std::vector<Answer>& given,
                                std::size_t unused) {
    // When nothing was left unused, no further command follows.
    if (unused == 0) {
        return std::nullopt;
    }
    // An operation takes answers from the front, so the unused ones are the last of the list; min
    // guards a count larger than the list. With 4 answers and 2 unused, first is the third answer.
    const auto first = given.end() - static_cast<std::ptrdiff_t>(std::min(unused, given.size()));
    // Only a `command` or `enter` line may be left over to start a command; any other leftover is
    // an error reported at that answer's own line.
    if (!first->typed) {
        throw ScriptError(first->line, std::string("the ") + what + " of line " +
                                           std::to_string(line) +
                                           " ended without using this answer");
    }
    return CommandStep{first->line, std::get<host::TextAnswer>(first->answer).text,
                       std::vector<Answer>(first + 1, given.end())};
}

std::optional<CommandStep> Press(const PressStep& press, app::TForm1& form,
                                 AnswerChannel& answers) {
    // The answers are handed over before the press, so the operation's prompts read them from the
    // queue.
    answers.Hand(press);
    if (!form.Press(press.name)) {
        throw ScriptError(press.line, "\"" + press.name + "\" cannot be pressed now (disabled)");
    }
    // DropUnused both counts the leftovers and clears them, so nothing leaks into the next step.
    return Left("operation", press.line, press.answers, answers.DropUnused());
}

void PlayStep(const Step& step, app::TForm1& form, AnswerChannel& answers, std::ostream& out) {
    // Every step kind carries a line, which is used when a control error is turned into a script
    // error.
    const int line = std::visit([](const auto& s) { return s.line; }, step);
    try {
        std::optional<CommandStep> command;
        if (const auto* set = std::get_if<SetStep>(&step)) {
            form.Set(set->name, set->value);
        } else if (const auto* print = std::get_if<PrintStep>(&step)) {
            out << print->name << '=' << form.Get(print->name) << '\n' << std::flush;
        } else if (const auto* press = std::get_if<PressStep>(&step)) {
            command = Press(*press, form, answers);
        } else {
            command = std::get<CommandStep>(step);
        }
        // Each command may itself leave a typed answer that starts another command, so this loop
        // runs until a command leaves nothing.
        while (command) {
            const CommandStep current = std::move(*command);
            answers.Command(current);
            command = Left("command", current.line, current.answers, answers.DropUnused());
        }
    } catch (const app::ControlError& e) {
        throw ScriptError(line, e.what());
    }
}

}  // namespace

void LineView::ShowErrorBox(const std::string& caption, const std::string& text) {
    out_ << "error " << caption << ": " << text << '\n' << std::flush;
}

void LineView::ShowMessageBox(const std::string& caption, const std::string& text) {
    out_ << "message " << caption << ": " << text << '\n' << std::flush;
}

app::PixelSize LineView::WindowSize() const {
    return {app::kForm.clientWidth, app::kForm.clientHeight};
}

std::optional<std::vector<Step>> ReadScript(const std::filesystem::path& file,
                                            std::string_view program, std::ostream& err) {
    std::string text;
    try {
        // Folders, devices and pipes are refused, as are files over the size limit, before any
        // parsing.
        text = files::ReadWholeFile(file, {.regularOnly = true, .maxSize = kMaxScriptSize});
    } catch (const files::Error& e) {
        // A read failure names the program, not a line, since there is no line to point at.
        err << program << ": cannot read the script " << text::Escaped(file.string()) << ": "
            << e.what() << '\n';
        return std::nullopt;
    }
    try {
        return ParseScript(text);
    } catch (const ScriptError& e) {
        WriteError(err, file, e);
        return std::nullopt;
    }
}

int Play(const std::vector<Step>& steps, const std::filesystem::path& file, app::TForm1& form,
         AnswerChannel& answers, std::ostream& out, std::ostream& err) {
    // Stops at the first failing step; nothing after it is played.
    for (const Step& step : steps) {
        try {
            PlayStep(step, form, answers, out);
        } catch (const ScriptError& e) {
            WriteError(err, file, e);
            return kExitScriptError;
        }
    }
    return kExitDone;
}

}  // namespace script
