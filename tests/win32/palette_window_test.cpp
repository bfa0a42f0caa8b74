// The native palette window as the system draws it: every edit's default text whole in its
// designed field, the design's bold controls bold, the up-downs at their designed sizes and
// read-only edits on the window colour. Run under Wine by scripts/test-windows; the cross build
// has no GoogleTest.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/palette_form.h"
#include "win32/com_values.h"
#include "win32/palette_window.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& name, const std::string& detail = {}) {
    if (ok) {
        std::printf("ok   %s\n", name.c_str());
    } else {
        ++failures;
        std::printf("FAIL %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
}

SIZE SizeOf(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    return {place.right - place.left, place.bottom - place.top};
}

// Every designed field: the edit's formatting rectangle is what it shows before it scrolls; its
// text is measured in the font it draws with.
void EditsShowTheirWholeDefaults(const app::TForm1& form, const win32::PaletteWindow& window) {
    HDC dc = GetDC(window.Handle());
    for (const app::Control& control : form.Controls()) {
        if (control.kind() != app::ControlKind::Edit || !control.spec->visible ||
            control.spec->place.width == 0) {
            continue;
        }
        const std::string name = std::string(control.name()) + " \"" + control.text + '"';
        HWND edit = window.ControlHandle(control.name());
        const SIZE size = SizeOf(edit);
        Check(size.cx == control.spec->place.width && size.cy == control.spec->place.height,
              name + ": designed size", std::to_string(size.cx) + "x" + std::to_string(size.cy));
        RECT shown{};
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
        const std::wstring text = win32::Widen(control.text);
        const HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        Check(extent.cx <= shown.right - shown.left, name + ": whole text shown",
              std::to_string(extent.cx) + " px in " + std::to_string(shown.right - shown.left));
    }
    ReleaseDC(window.Handle(), dc);
}

// The dark pixels of a text drawn black on white in a font, as the system draws it on the
// screen's kind of bitmap.
int Ink(HFONT font, const std::wstring& text) {
    constexpr int kWidth = 160;
    constexpr int kHeight = 32;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 2, 2, text.c_str(), static_cast<int>(text.size()));
    int dark = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            dark += GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 128 ? 1 : 0;
        }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return dark;
}

// Bold as drawn: the control's font puts clearly more ink on the page than the same font in
// the regular weight (a system may take the weight and widen the spacing, yet draw it regular).
void BoldControlsAreBold(const win32::PaletteWindow& window) {
    for (const char* name :
         {"Label24", "Label25", "Edit16", "Label1", "Edit1", "Label2", "Edit2"}) {
        HWND control = window.ControlHandle(name);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        const auto bold = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        LOGFONTW shape{};
        GetObjectW(bold, sizeof shape, &shape);
        const bool asked = shape.lfWeight >= FW_BOLD;
        shape.lfWeight = FW_NORMAL;
        const HFONT regular = CreateFontIndirectW(&shape);
        const int boldInk = Ink(bold, text);
        const int regularInk = Ink(regular, text);
        DeleteObject(regular);
        Check(asked && boldInk * 4 >= regularInk * 5, std::string(name) + ": bold",
              "ink " + std::to_string(boldInk) + " against " + std::to_string(regularInk) +
                  " regular");
    }
}

void UpDownsHaveTheirDesignedSizes(const win32::PaletteWindow& window) {
    const struct {
        const char* name;
        SIZE size;
    } rows[] = {
        {"UpDown1", {19, 20}}, {"UpDown2", {19, 20}}, {"UpDown3", {26, 28}},
        {"UpDown4", {15, 24}}, {"UpDown5", {24, 20}}, {"UpDown6", {19, 20}},
    };
    for (const auto& row : rows) {
        const SIZE size = SizeOf(window.ControlHandle(row.name));
        Check(size.cx == row.size.cx && size.cy == row.size.cy,
              std::string(row.name) + ": designed size",
              std::to_string(size.cx) + "x" + std::to_string(size.cy));
    }
}

// What an edit is given to draw its background with, read-only or not; a disabled one is grey.
void ReadOnlyEditsKeepTheWindowColour(const win32::PaletteWindow& window) {
    const struct {
        const char* name;
        int colour;
    } rows[] = {{"Edit8", COLOR_WINDOW}, {"Edit7", COLOR_WINDOW},  {"Edit18", COLOR_WINDOW},
                {"Edit4", COLOR_WINDOW}, {"Edit12", COLOR_WINDOW}, {"Edit20", COLOR_BTNFACE}};
    HDC dc = CreateCompatibleDC(nullptr);
    for (const auto& row : rows) {
        HWND edit = window.ControlHandle(row.name);
        const bool readOnly = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
        const UINT message =
            readOnly || !IsWindowEnabled(edit) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
        const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(edit), message,
                                                                 reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(edit)));
        LOGBRUSH painted{};
        Check(GetObjectW(brush, sizeof painted, &painted) != 0 &&
                  painted.lbColor == GetSysColor(row.colour) &&
                  GetBkColor(dc) == GetSysColor(row.colour),
              std::string(row.name) + ": background colour");
    }
    DeleteDC(dc);
}

}  // namespace

int main() {
    win32::PaletteWindow window;
    app::TForm1 form(window);
    window.Create(form);
    form.FormCreate();
    EditsShowTheirWholeDefaults(form, window);
    BoldControlsAreBold(window);
    UpDownsHaveTheirDesignedSizes(window);
    ReadOnlyEditsKeepTheWindowColour(window);
    DestroyWindow(window.Handle());
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
