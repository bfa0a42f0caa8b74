// Playing a script through the palette: what korvo-batch and korvo.exe --script share. A front
// end supplies the palette (on its view and its CAD program) and the way a press's answers reach
// the prompts of its operation; the player needs nothing of Qt or of korvo-batch.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/palette_form.h"
#include "app/palette_view.h"
#include "script/script.h"

namespace script {

// Exit statuses: the script ran to its end; the script (or the command line) is in error, with
// its line; the drawing (or the picture) could not be read or written.
inline constexpr int kExitDone = 0;
inline constexpr int kExitScriptError = 2;
inline constexpr int kExitFileError = 3;

// How the answers written after a press reach the prompts of its operation.
class AnswerChannel {
  public:
    virtual ~AnswerChannel() = default;
    // Before the press. Throws ScriptError when the prompts cannot take them.
    virtual void Hand(const PressStep& press) = 0;
    // After the press: how many of its answers the operation left; they are dropped.
    virtual std::size_t DropUnused() = 0;
    // A command step: its answers handed as a press's are, then its text typed at the command
    // line with Enter; returns once the command has ended. Throws ScriptError when the program
    // has no command line, or the command line refused the text.
    virtual void Command(const CommandStep& command) {
        throw ScriptError(command.line, "command and enter are not available in this program");
    }
};

// The palette's boxes as output lines ("message CAPTION: TEXT", "error CAPTION: TEXT") on a
// screen of 1920 x 1080; nothing else is shown. Waiting does not wait unless a front end says how.
class LineView : public app::PaletteView {
  public:
    explicit LineView(std::ostream& out) : out_(out) {}

    void ShowErrorBox(const std::string& caption, const std::string& text) override;
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    void ProcessEvents() override {}
    void Sleep(int) override {}
    void FocusControl(std::string_view) override {}
    void ControlChanged(const app::Control&) override {}
    void ActivePageChanged(std::string_view) override {}
    void WindowMoved(int, int) override {}
    app::PixelSize Screen() const override { return {1920, 1080}; }
    app::PixelSize WindowSize() const override;

  private:
    std::ostream& out_;
};

// The steps of a script file. nullopt after writing why not to err: "PROGRAM: cannot read the
// script FILE: REASON" (also for a folder, a device, a pipe or a file over 16 MiB), or
// "FILE:LINE: WHAT" for a line that is no step. Control and non-UTF-8 bytes of error lines are
// escaped ("\r", "\x00").
std::optional<std::vector<Step>> ReadScript(const std::filesystem::path& file,
                                            std::string_view program, std::ostream& err);

// Plays the steps on the palette in order, writing "NAME=VALUE" to out for each print. A `command`
// or `enter` line a press or command left unused starts the next command, the answers after it
// being its own; any other answer left unused is an error. Returns
// kExitDone after the last step; at the first step in error (a control the palette refuses, a
// disabled button, an answer its operation left unused) writes "FILE:LINE: WHAT" to err and
// returns kExitScriptError, playing nothing after it.
int Play(const std::vector<Step>& steps, const std::filesystem::path& file, app::TForm1& form,
         AnswerChannel& answers, std::ostream& out, std::ostream& err);

}  // namespace script
