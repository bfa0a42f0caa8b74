// The palette as a native window, built from the palette's control table: a dialog-framed,
// always-on-top window with four tabs, group boxes, edits, up-down controls attached to their
// edits, radio buttons and a radio group, check boxes and buttons with tool-tip hints.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "app/palette_form.h"
#include "app/palette_view.h"

namespace win32 {

class PaletteWindow final : public app::PaletteView {
  public:
    PaletteWindow();
    ~PaletteWindow() override;
    PaletteWindow(const PaletteWindow&) = delete;
    PaletteWindow& operator=(const PaletteWindow&) = delete;

    // Builds the window from the form's controls as they are now and shows it. Closing it runs
    // the form's FormDestroy.
    void Create(app::TForm1& form);
    HWND Handle() const { return window_; }
    // A control's window by its name in the table (a radio group's frame); null for none.
    HWND ControlHandle(std::string_view name) const;
    // The event loop until the palette is closed.
    int Run();
    // Keyboard navigation inside the palette; true when the message was the palette's.
    static bool TranslateForPalette(MSG& message);

    // app::PaletteView.
    void ShowErrorBox(const std::string& caption, const std::string& text) override;
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    void ProcessEvents() override;
    void Sleep(int milliseconds) override;
    void FocusControl(std::string_view name) override;
    void ControlChanged(const app::Control& control) override;
    void ActivePageChanged(std::string_view page) override;
    void WindowMoved(int left, int top) override;
    app::PixelSize Screen() const override;
    app::PixelSize WindowSize() const override;

  private:
    struct Item {
        const app::Control* control = nullptr;
        HWND handle = nullptr;
        int radioIndex = -1;   // a radio group's item button
        bool outside = false;  // wholly outside the groups holding it: never shown
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PageProc(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    // A control's designed place in window client coordinates.
    app::Place Placed(const app::Control& control) const;
    void MakeTabs(std::size_t index);
    void AddPage(const app::Control& control);
    void MakeChild(std::size_t index);
    void AddRadioItems(const app::Control& group, const app::Place& place);
    void AddHint(HWND control, std::string_view hint);
    POINT Origin(const app::Control& control) const;
    RECT Holder(const app::Control& control) const;
    void FitLabel(const Item& item);
    void FitEditFonts();
    void CapturePage();
    HBRUSH PageBrush(HDC dc, HWND window) const;
    void Clip(Item& item);
    HFONT FontFor(app::FontStyle style) const;
    // The program's icon at that size, destroyed with the window.
    HICON Icon(int width, int height);
    void Command(int id, int code);
    void Mirror(const app::Control& control);
    void ShowPage(std::string_view page);
    void Guarded(const std::function<void()>& action);

    app::TForm1* form_ = nullptr;
    HWND window_ = nullptr;
    HWND tabs_ = nullptr;
    HWND tooltip_ = nullptr;
    RECT page_{};              // the tab pages' client area, in window client coordinates
    std::vector<Item> items_;  // control id = index + 100
    std::map<std::string, std::size_t, std::less<>> byName_;
    std::vector<std::string> pages_;
    HFONT fonts_[3] = {};
    struct NarrowFont {
        app::FontStyle style;
        LONG width;  // average character width
        HFONT font;
    };
    std::vector<NarrowFont> editFonts_;  // narrowed for the fields their defaults would not fit
    std::vector<HICON> icons_;
    HBITMAP pageBitmap_ = nullptr;
    HBRUSH pageBrush_ = nullptr;  // the tab page's look, aligned to the tab control
    bool mirroring_ = false;      // changes the model told us of are not the user's
};

}  // namespace win32
