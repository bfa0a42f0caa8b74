// Scripted palette runs over COM.
#include "win32/script_run.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/operations.h"
#include "app/palette_form.h"
#include "cad/session.h"
#include "script/player.h"
#include "win32/com_platform.h"
#include "win32/message_pump.h"
#include "win32/script_channel.h"

namespace win32 {
namespace {

// The boxes written out instead of shown; waiting really waits, serving window messages.
class ScriptView final : public script::LineView {
  public:
    using LineView::LineView;
    // While the script waits, pending window messages are served here so the program's windows
    // keep responding.
    void ProcessEvents() override { PumpMessages(); }
    void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }
};

// Nothing when there is no CAD frame: the press then finds no CAD program and does nothing.
std::optional<LRESULT> SendToFrame(cad::CadSession& session, std::uintptr_t id,
                                   const std::string& data) {
    const cad::WindowHandle frame = session.Channel().FindCadFrame();
    // A zero handle or one that is no longer a window gives nothing, so no message is sent to a
    // stale frame.
    if (frame == 0 || !session.Platform().IsWindow(frame)) {
        return std::nullopt;
    }
    COPYDATASTRUCT record{};
    record.dwData = id;
    // Only the string's bytes are counted, with no terminating zero; empty data sends a record of
    // length 0.
    record.cbData = static_cast<DWORD>(data.size());
    record.lpData = const_cast<char*>(data.data());
    // SendMessageW returns only after the frame has handled the message, so the record and the
    // string it points to stay valid for the whole exchange.
    return SendMessageW(reinterpret_cast<HWND>(frame), WM_COPYDATA, 0,
                        reinterpret_cast<LPARAM>(&record));
}

// A press's answers go to the CAD program's frame as the script's lines (see script_channel.h).
class FrameAnswers final : public script::AnswerChannel {
  public:
    explicit FrameAnswers(cad::CadSession& session) : session_(session) {}

    void Hand(const script::PressStep& press) override {
        std::string lines;
        for (const script::Answer& answer : press.answers) {
            // A typed answer fails the whole script, and the error reports that answer's own line.
            if (answer.typed) {
                throw script::ScriptError(answer.line,
                                          "command and enter are not available in this program");
            }
            lines += answer.text + '\n';
        }
        // A press without answers sends nothing. With no frame the result is empty, which does not
        // compare equal to 0, so only a frame that answered 0 raises the error.
        if (!lines.empty() && SendToFrame(session_, kScriptAnswersId, lines) == 0) {
            throw script::ScriptError(press.line, "the CAD program took no answers");
        }
    }
    std::size_t DropUnused() override {
        // A missing frame counts as nothing unused, and a negative reply is also clamped to 0.
        const LRESULT unused = SendToFrame(session_, kScriptUnusedId, {}).value_or(0);
        return unused > 0 ? static_cast<std::size_t>(unused) : 0;
    }

  private:
    cad::CadSession& session_;
};

}  // namespace

int RunScript(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    const std::optional<std::vector<script::Step>> steps = script::ReadScript(file, "korvo", err);
    if (!steps) {
        return script::kExitScriptError;
    }
    // Each object below refers to the ones declared before it, and destruction runs in reverse, so
    // the form goes first and the platform last.
    WindowsPlatform platform;
    cad::CadSession session(platform);
    ScriptView view(out);
    FrameAnswers answers(session);
    const std::unique_ptr<app::TForm1> form = app::StartPalette(view, std::nullopt, session);
    const int status = script::Play(*steps, file, *form, answers, out, err);
    // Only a run that finished calls FormDestroy; every other status returns without it.
    if (status == script::kExitDone) {
        form->FormDestroy();
    }
    return status;
}

}  // namespace win32
