// Playing a script's steps through the palette.
#include "script/player.h"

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
    err << text::Escaped(file.string()) << ':' << error.Line() << ": " << error.what() << '\n';
}

void Press(const PressStep& press, app::TForm1& form, AnswerChannel& answers) {
    answers.Hand(press);
    if (!form.Press(press.name)) {
        throw ScriptError(press.line, "\"" + press.name + "\" cannot be pressed now (disabled)");
    }
    if (const std::size_t unused = answers.DropUnused(); unused > 0) {
        throw ScriptError(press.answers.at(press.answers.size() - unused).line,
                          "the operation of line " + std::to_string(press.line) +
                              " ended without using this answer");
    }
}

void PlayStep(const Step& step, app::TForm1& form, AnswerChannel& answers, std::ostream& out) {
    const int line = std::visit([](const auto& s) { return s.line; }, step);
    try {
        if (const auto* set = std::get_if<SetStep>(&step)) {
            form.Set(set->name, set->value);
        } else if (const auto* print = std::get_if<PrintStep>(&step)) {
            out << print->name << '=' << form.Get(print->name) << '\n' << std::flush;
        } else {
            Press(std::get<PressStep>(step), form, answers);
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
        text = files::ReadWholeFile(file, {.regularOnly = true, .maxSize = kMaxScriptSize});
    } catch (const files::Error& e) {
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
