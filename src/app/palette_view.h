// What the palette model needs from whatever shows it: boxes, waiting, focus and change notices.
#pragma once

#include <string>
#include <string_view>

#include "app/control.h"

namespace app {

struct PixelSize {
    int width = 0;
    int height = 0;
};

class PaletteView {
  public:
    virtual ~PaletteView() = default;

    // The application's default error box: stop icon, OK button.
    virtual void ShowErrorBox(const std::string& caption, const std::string& text) = 0;
    // A message box owned by the palette, OK button only.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text) = 0;
    virtual void ProcessEvents() = 0;
    virtual void Sleep(int milliseconds) = 0;

    virtual void FocusControl(std::string_view name) = 0;
    // Sent only when a value really changed, so a front end echoing a user's edit is not looped.
    virtual void ControlChanged(const Control& control) = 0;
    virtual void ActivePageChanged(std::string_view page) = 0;
    virtual void WindowMoved(int left, int top) = 0;

    // Used to centre the window when the settings file lacks its position.
    virtual PixelSize Screen() const = 0;
    virtual PixelSize WindowSize() const = 0;
};

}  // namespace app
