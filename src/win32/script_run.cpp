// Scripted palette runs over COM.
#include "win32/script_run.h"

#include <windows.h>

#include <optional>
#include <sstream>
#include <vector>

#include "app/headless_view.h"
#include "app/operations.h"
#include "app/palette_form.h"
#include "batch/script.h"
#include "cad/session.h"
#include "files/files.h"
#include "win32/com_platform.h"
#include "win32/message_pump.h"
#include "win32/script_channel.h"

namespace win32 {
namespace {

// The boxes written out instead of shown; waiting really waits, serving window messages.
class ScriptView final : public app::PaletteView {
  public:
    explicit ScriptView(std::ostream& out) : out_(out) {}
    void ShowErrorBox(const std::string& caption, const std::string& text) override {
        out_ << app::NoticeLine({app::Notice::Kind::Error, caption, text}) << '\n' << std::flush;
    }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        out_ << app::NoticeLine({app::Notice::Kind::Message, caption, text}) << '\n' << std::flush;
    }
    void ProcessEvents() override { PumpMessages(); }
    void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }
    void FocusControl(std::string_view) override {}
    void ControlChanged(const app::Control&) override {}
    void ActivePageChanged(std::string_view) override {}
    void WindowMoved(int, int) override {}
    app::PixelSize Screen() const override { return {1920, 1080}; }
    app::PixelSize WindowSize() const override {
        return {app::kForm.clientWidth, app::kForm.clientHeight};
    }

  private:
    std::ostream& out_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Nothing when there is no CAD frame: the press then finds no CAD program and does nothing.
std::optional<LRESULT> SendToFrame(cad::CadSession& session, std::uintptr_t id,
                                   const std::string& data) {
    const cad::WindowHandle frame = session.Channel().FindCadFrame();
    if (frame == 0 || !session.Platform().IsWindow(frame)) {
        return std::nullopt;
    }
    COPYDATASTRUCT record{};
    record.dwData = id;
    record.cbData = static_cast<DWORD>(data.size());
    record.lpData = const_cast<char*>(data.data());
    return SendMessageW(reinterpret_cast<HWND>(frame), WM_COPYDATA, 0,
                        reinterpret_cast<LPARAM>(&record));
}

}  // namespace

int RunScript(const std::filesystem::path& script, std::ostream& out, std::ostream& err) {
    const std::optional<std::string> read = files::TryReadWholeFile(script);
    if (!read) {
        err << "korvo: cannot read the script " << script.string() << '\n';
        return 2;
    }
    const std::string& text = *read;
    std::vector<batch::Step> steps;
    try {
        steps = batch::ParseScript(text);
    } catch (const batch::ScriptError& e) {
        err << script.string() << ':' << e.Line() << ": " << e.what() << '\n';
        return 2;
    }
    const std::vector<std::string> lines = Lines(text);

    WindowsPlatform platform;
    cad::CadSession session(platform);
    ScriptView view(out);
    app::TForm1 form(view);
    form.FormCreate();
    app::RegisterOperations(form, session);
    for (const batch::Step& step : steps) {
        const int line = std::visit([](const auto& s) { return s.line; }, step);
        try {
            if (const auto* set = std::get_if<batch::SetStep>(&step)) {
                form.Set(set->name, set->value);
            } else if (const auto* print = std::get_if<batch::PrintStep>(&step)) {
                out << print->name << '=' << form.Get(print->name) << '\n' << std::flush;
            } else {
                const auto& press = std::get<batch::PressStep>(step);
                std::string answers;
                for (const batch::Answer& answer : press.answers) {
                    answers += lines.at(static_cast<std::size_t>(answer.line - 1)) + '\n';
                }
                if (!answers.empty() && SendToFrame(session, kScriptAnswersId, answers) == 0) {
                    throw batch::ScriptError(press.line, "the CAD program took no answers");
                }
                if (!form.Press(press.name)) {
                    throw batch::ScriptError(
                        press.line, "\"" + press.name + "\" cannot be pressed now (disabled)");
                }
                if (const LRESULT unused = SendToFrame(session, kScriptUnusedId, {}).value_or(0);
                    unused > 0) {
                    const std::size_t first =
                        press.answers.size() - static_cast<std::size_t>(unused);
                    throw batch::ScriptError(press.answers.at(first).line,
                                             "the operation of line " + std::to_string(press.line) +
                                                 " ended without using this answer");
                }
            }
        } catch (const app::ControlError& e) {
            err << script.string() << ':' << line << ": " << e.what() << '\n';
            return 2;
        } catch (const batch::ScriptError& e) {
            err << script.string() << ':' << e.Line() << ": " << e.what() << '\n';
            return 2;
        }
    }
    form.FormDestroy();
    return 0;
}

}  // namespace win32
