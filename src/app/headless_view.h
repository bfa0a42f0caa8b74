// A palette view without a screen, for tests: it records the boxes it is shown.
#pragma once

#include <string>
#include <vector>

#include "app/control_table.h"
#include "app/palette_view.h"

namespace app {

// One box that the view was asked to show, kept with its kind so that tests can compare whole
// notices.
struct Notice {
    enum class Kind { Message, Error };
    Kind kind = Kind::Message;
    std::string caption;
    std::string text;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// Every call that a screen would act on is stored in a public field instead, so a test drives the
// form and then reads these fields.
class HeadlessView final : public PaletteView {
  public:
    void ShowErrorBox(const std::string& caption, const std::string& text) override {
        notices.push_back({Notice::Kind::Error, caption, text});
    }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        notices.push_back({Notice::Kind::Message, caption, text});
    }
    // Counts the calls only, since there is no queue to drain.
    void ProcessEvents() override { ++eventsProcessed; }
    // Nothing to wait for without a screen: the time is counted, not spent.
    void Sleep(int milliseconds) override { sleptMilliseconds += milliseconds; }
    // Keeps the last name only; earlier focus changes are lost.
    void FocusControl(std::string_view name) override { focused = name; }
    void ControlChanged(const Control& control) override { changed.emplace_back(control.name()); }
    void ActivePageChanged(std::string_view page) override { activePage = page; }
    void WindowMoved(int, int) override {}
    PixelSize Screen() const override { return screen; }
    PixelSize WindowSize() const override { return window; }

    std::vector<Notice> notices;
    // Names of the controls reported as changed, in call order; a control changed twice appears
    // twice.
    std::vector<std::string> changed;
    std::string focused;
    std::string activePage;
    long long sleptMilliseconds = 0;
    long long eventsProcessed = 0;
    PixelSize screen{1920, 1080};
    // Defaults to the form's client size from kForm, on a 1920 by 1080 screen.
    PixelSize window{kForm.clientWidth, kForm.clientHeight};
};

}  // namespace app
