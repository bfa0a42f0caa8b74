// The native palette window: one child window per control of the table, all children of the
// frame, placed by adding up the offsets of their tab and groups; the model drives every change.
#include "win32/palette_window.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/control_table.h"
#include "win32/com_values.h"
#include "win32/message_pump.h"
#include "win32/program_icon.h"

namespace win32 {
namespace {

using app::ControlKind;

// Registered by the constructor; Create makes the frame with this class so that WindowProc
// receives its messages.
constexpr wchar_t kWindowClass[] = L"KorvoPalette";
// Each child's control ID is kFirstId plus its index in items_, which Command, EditProc and the
// up-down handler subtract back; the item at index 7 has ID 107.
constexpr int kFirstId = 100;
// A font narrowed further than this, in percent of its average width, would no longer read as
// the palette's.
constexpr int kNarrowestEditFont = 60;
// Set by Create and cleared by the destructor only if it still points at this window; the static
// TranslateForPalette reaches the window only through it.
PaletteWindow* thePalette = nullptr;  // for the message pump's keyboard navigation

// How each kind of control below the tabs is made: its window class and styles, and the size a
// label or radio button takes when the table gives it none.
struct ChildKind {
    ControlKind kind;
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
    // Used by MakeChild only when the table gives a width of 0; the fallback height then replaces
    // the table's height too.
    int fallbackWidth;
    int fallbackHeight;
};

// KindOf expects every kind MakeChild builds to be listed here. PageControl and TabSheet are
// absent because BuildControls sends them to MakeTabs and AddPage instead.
constexpr ChildKind kChildKinds[] = {
    {ControlKind::GroupBox, WC_BUTTONW, BS_GROUPBOX, 0, 0, 0},
    {ControlKind::RadioGroup, WC_BUTTONW, BS_GROUPBOX, 0, 0, 0},
    {ControlKind::Label, WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, 60, 14},
    {ControlKind::Edit, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 0, 0},
    {ControlKind::UpDown, UPDOWN_CLASSW, 0, 0, 0, 0},
    {ControlKind::Button, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0},
    {ControlKind::SpeedButton, WC_BUTTONW, BS_PUSHBUTTON | BS_FLAT, 0, 0, 0},
    {ControlKind::CheckBox, WC_BUTTONW, WS_TABSTOP | BS_CHECKBOX, 0, 0, 0},
    {ControlKind::RadioButton, WC_BUTTONW, WS_TABSTOP | BS_RADIOBUTTON, 0, 44, 16},
    {ControlKind::Image, WC_STATICW, SS_ICON | SS_CENTERIMAGE, 0, 0, 0},
};

const ChildKind& KindOf(ControlKind kind) {
    return *std::ranges::find(kChildKinds, kind, &ChildKind::kind);
}

HMENU ChildId(std::size_t index) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstId + index));
}

// Enumerates the fonts of that face on the screen DC; the callback sets the flag on the first
// match and returns 0 to stop, so the result is true exactly when some font of the face exists.
bool FontPresent(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(
        screen, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM flag) -> int {
            *reinterpret_cast<bool*>(flag) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// The margins a Japanese font's information gives an edit take a third of a narrow field; the
// design's fields set their text right inside the frame.
constexpr int kEditMargin = 0;

// Both margins are set to kEditMargin; MakeChild calls this for each edit, and FitEditFonts again
// after giving an edit a narrower font.
void SetEditMargins(HWND edit) {
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                 MAKELPARAM(kEditMargin, kEditMargin));
}

// The width of a text in a font, and the width an edit shows before it scrolls.
int TextWidth(HDC dc, HFONT font, const std::wstring& text) {
    // The font is selected only for the measurement and the previous object restored, so the DC is
    // left as it came.
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

// EM_GETRECT gives the formatting rectangle, the area the edit draws its text in, so its width is
// the room the text has before scrolling.
int TextRoom(HWND edit) {
    RECT shown{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
    return shown.right - shown.left;
}

void SetText(HWND window, const std::string& text) {
    SetWindowTextW(window, Widen(text).c_str());
}

std::string TextOf(HWND window) {
    // The buffer holds the length plus the terminating null; GetWindowTextW's return, the
    // characters copied, trims it back before Narrow.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

}  // namespace

PaletteWindow::PaletteWindow() {
    // The tab, up-down and tooltip classes must be registered before BuildControls creates them.
    INITCOMMONCONTROLSEX common{
        sizeof common, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);

    // ＭＳ Ｐゴシック where the system has it; otherwise whatever Japanese face it maps the
    // Shift-JIS character set to.
    static const std::wstring face = Widen(app::kForm.fontName);
    // When the face is absent, a null face name lets the font mapper choose by SHIFTJIS_CHARSET
    // and FF_MODERN alone.
    const bool present = FontPresent(face.c_str());
    // A face without a bold style of its own (IPAPGothic standing in under Wine) is drawn bold
    // only without smoothing: smoothed, the system widens the letters' spacing but draws them
    // regular.
    const auto make = [&](int pixels, int weight) {
        // A negative height asks for that character height in pixels rather than that cell height.
        return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           weight >= FW_BOLD ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY,
                           VARIABLE_PITCH | FF_MODERN, present ? face.c_str() : nullptr);
    };
    // fonts_ holds the form's normal font at 0, bold 13 px at 1 and bold 16 px at 2; FontFor maps
    // each FontStyle to one of these.
    fonts_[0] = make(app::kForm.fontPixels, FW_NORMAL);
    fonts_[1] = make(13, FW_BOLD);
    fonts_[2] = make(16, FW_BOLD);
}

// Destroying the window first sends WM_DESTROY through Handle while the fonts, icons and brush it
// and its children use still exist.
PaletteWindow::~PaletteWindow() {
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    for (HFONT font : fonts_) {
        DeleteObject(font);
    }
    for (const NarrowFont& narrow : editFonts_) {
        DeleteObject(narrow.font);
    }
    for (HICON icon : icons_) {
        DestroyIcon(icon);
    }
    // CapturePage always makes pageBitmap_ together with pageBrush_, so this one test covers both.
    if (pageBrush_ != nullptr) {
        DeleteObject(pageBrush_);
        DeleteObject(pageBitmap_);
    }
    if (thePalette == this) {
        thePalette = nullptr;
    }
}

// Each call makes a new icon, kept in icons_ until destruction; the frame and the image controls
// only use it.
HICON PaletteWindow::Icon(int width, int height) {
    icons_.push_back(MakeProgramIcon(width, height));
    return icons_.back();
}

HFONT PaletteWindow::FontFor(app::FontStyle style) const {
    return fonts_[style == app::FontStyle::Bold13 ? 1 : style == app::FontStyle::Bold16 ? 2 : 0];
}

// The order matters: the controls and page rectangle must exist before CapturePage draws the tab
// control, and the active page is chosen before the window is shown so other pages never appear.
void PaletteWindow::Create(app::TForm1& form) {
    form_ = &form;
    thePalette = this;
    // Not clipping its children: a group box paints only its frame and caption, and what shows
    // inside it is the frame's own erasing, as in a dialog.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    // The design gives the client size; AdjustWindowRectEx grows it by the caption and frame of
    // these styles, the same sum WindowSize makes when no window exists yet.
    RECT outer{0, 0, app::kForm.clientWidth, app::kForm.clientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const std::wstring caption = Widen(app::kForm.caption);
    // this goes in as the creation parameter, which WindowProc stores on WM_NCCREATE, so messages
    // sent during creation already reach Handle.
    window_ = CreateWindowExW(exStyle, kWindowClass, caption.c_str(), style, form.Left(),
                              form.Top(), outer.right - outer.left, outer.bottom - outer.top,
                              nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // Each icon is made square at the system's size for its slot.
    const std::pair<WPARAM, int> iconSizes[] = {{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}};
    for (const auto& [which, metric] : iconSizes) {
        const int pixels = GetSystemMetrics(metric);
        SendMessageW(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(Icon(pixels, pixels)));
    }
    BuildControls();
    CapturePage();
    ShowPage(form.ActivePage());
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

// Walks up the parents adding each group's designed corner until a tab sheet, which adds the page
// rectangle's corner and stops. Groups at (10,20) and (4,4) on a page whose corner is (2,30) give
// an origin of (16,54); Placed adds the control's own place. An unknown parent ends the walk.
POINT PaletteWindow::Origin(const app::Control& control) const {
    POINT at{0, 0};
    std::string_view parent = control.spec->parent;
    while (!parent.empty()) {
        const auto found = byName_.find(parent);
        if (found == byName_.end()) {
            break;
        }
        const app::Control& outer = *items_[found->second].control;
        if (outer.kind() == ControlKind::TabSheet) {
            at.x += page_.left;
            at.y += page_.top;
            break;
        }
        at.x += outer.spec->place.x;
        at.y += outer.spec->place.y;
        parent = outer.spec->parent;
    }
    return at;
}

// The part of the window the groups holding a control leave it, in window client coordinates:
// a group clips what it holds, as the tab page clips everything on it.
RECT PaletteWindow::Holder(const app::Control& control) const {
    // Starts from the whole client area and narrows it by each enclosing group's rectangle, placed
    // through Origin, then by the page; a control wholly outside leaves the rectangles disjoint,
    // which Clip detects.
    RECT area{0, 0, app::kForm.clientWidth, app::kForm.clientHeight};
    std::string_view parent = control.spec->parent;
    while (!parent.empty()) {
        const auto found = byName_.find(parent);
        if (found == byName_.end()) {
            break;
        }
        const app::Control& outer = *items_[found->second].control;
        if (outer.kind() == ControlKind::TabSheet) {
            IntersectRect(&area, &area, &page_);
            break;
        }
        const POINT at = Origin(outer);
        const RECT group{at.x + outer.spec->place.x, at.y + outer.spec->place.y,
                         at.x + outer.spec->place.x + outer.spec->place.width,
                         at.y + outer.spec->place.y + outer.spec->place.height};
        IntersectRect(&area, &area, &group);
        parent = outer.spec->parent;
    }
    return area;
}

// A label without a designed width takes its text's size.
void PaletteWindow::FitLabel(const Item& item) {
    // The text is measured in the label's own font on its DC and the size applied without moving
    // it, replacing MakeChild's 60 x 14 fallback.
    const app::Control& control = *item.control;
    if (control.kind() != ControlKind::Label || control.spec->place.width > 0) {
        return;
    }
    const std::wstring text = Widen(control.text);
    HDC dc = GetDC(item.handle);
    const HGDIOBJ old = SelectObject(dc, FontFor(control.spec->font));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(item.handle, dc);
    SetWindowPos(item.handle, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The controls are all children of the frame, so the clipping their groups would do is done
// here: what lies wholly outside is never shown, what lies partly outside is cut.
void PaletteWindow::Clip(Item& item) {
    RECT place{};
    // Window rectangle from screen into frame client coordinates, the space Holder works in.
    GetWindowRect(item.handle, &place);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
    const RECT holder = Holder(*item.control);
    RECT shown{};
    // outside is also read by ShowPage, which keeps such an item hidden whatever the model's
    // visibility.
    item.outside = IntersectRect(&shown, &place, &holder) == FALSE;
    if (item.outside || EqualRect(&shown, &place)) {
        SetWindowRgn(item.handle, nullptr, FALSE);
        return;
    }
    // A window region is in the child's own coordinates, hence the offset: a child whose left edge
    // is at 100, cut at 130, gets a region from 0 to 30.
    OffsetRect(&shown, -place.left, -place.top);
    SetWindowRgn(item.handle, CreateRectRgnIndirect(&shown), FALSE);  // the window owns it
}

void PaletteWindow::BuildControls() {
    // The tooltip is owned by the frame; AddHint registers each hinted control with it.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    // Items are appended in table order, and AddRadioItems appends a group's buttons right after
    // the group's own item; Mirror relies on that run being contiguous.
    for (const app::Control& control : form_->Controls()) {
        const std::size_t index = items_.size();
        items_.push_back({&control, nullptr});
        // Only the control's own item is named; the radio buttons added after it are reached
        // through their group.
        byName_.emplace(std::string(control.name()), index);
        if (control.kind() == ControlKind::PageControl) {
            MakeTabs(index);
        } else if (control.kind() == ControlKind::TabSheet) {
            AddPage(control);
        } else {
            MakeChild(index);
        }
    }
    // The tab control lies under everything, the group frames under what they hold.
    for (const Item& item : items_) {
        const ControlKind kind = item.control->kind();
        // radioIndex < 0 picks the group frames, not their buttons; each goes to the bottom in
        // turn, and the tabs, sent there last, end up lowest of all.
        if ((kind == ControlKind::GroupBox || kind == ControlKind::RadioGroup) &&
            item.radioIndex < 0) {
            SetWindowPos(item.handle, HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    SetWindowPos(tabs_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Runs after every edit exists, so each is measured with its final handle and designed font.
    FitEditFonts();
    for (const Item& item : items_) {
        // Mirror brings every handle to the model's state, setting checks, positions and enabling
        // that creation left alone.
        Mirror(*item.control);
    }
}

// ＭＳ Ｐゴシック's stand-ins have wider half-width digits than the design's font, so some designed
// fields would cut their own defaults: such a field takes its font narrowed (by its average
// character width) just enough that it shows its default text whole.
void PaletteWindow::FitEditFonts() {
    HDC dc = GetDC(window_);
    for (const Item& item : items_) {
        const app::Control& control = *item.control;
        // Only visible edits with a designed width are fitted; an edit whose default text already
        // fits keeps its font.
        if (control.kind() != ControlKind::Edit || !control.spec->visible ||
            control.spec->place.width == 0) {
            continue;
        }
        const std::wstring text = Widen(control.text);
        const int room = TextRoom(item.handle);
        const HFONT natural = FontFor(control.spec->font);
        if (TextWidth(dc, natural, text) <= room) {
            continue;
        }
        LOGFONTW shape{};
        GetObjectW(natural, sizeof shape, &shape);
        const HGDIOBJ old = SelectObject(dc, natural);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        // Widths are tried downward one at a time from the natural average width to
        // kNarrowestEditFont percent of it: an average of 7 gives a narrowest of max(1, 7*60/100)
        // = 4, so 6, 5 and 4 are tried.
        const LONG narrowest = std::max(1L, metrics.tmAveCharWidth * kNarrowestEditFont / 100);
        HFONT font = nullptr;
        for (LONG width = metrics.tmAveCharWidth - 1; width >= narrowest; --width) {
            // Narrowed fonts are shared by style and width, so fields needing the same narrowing
            // use one font, freed by the destructor.
            const auto made = std::ranges::find_if(editFonts_, [&](const NarrowFont& narrow) {
                return narrow.style == control.spec->font && narrow.width == width;
            });
            if (made != editFonts_.end()) {
                font = made->font;
            } else {
                shape.lfWidth = width;
                font = CreateFontIndirectW(&shape);
                editFonts_.push_back({control.spec->font, width, font});
            }
            // If even the narrowest width is too wide, the loop ends holding that narrowest font,
            // which is still applied.
            if (TextWidth(dc, font, text) <= room) {
                break;
            }
        }
        // font stays null only when no width was tried, as with an average width of 1, and the
        // edit then keeps its natural font.
        if (font != nullptr) {
            SendMessageW(item.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            SetEditMargins(item.handle);  // the new font's information would set its own
        }
    }
    ReleaseDC(window_, dc);
}

app::Place PaletteWindow::Placed(const app::Control& control) const {
    const POINT at = Origin(control);
    const app::Place& place = control.spec->place;
    return {at.x + place.x, at.y + place.y, place.width, place.height};
}

// The tab control's item gets the tabs_ handle, so its control ID and name resolve like any other
// child's.
void PaletteWindow::MakeTabs(std::size_t index) {
    const app::Place place = Placed(*items_[index].control);
    tabs_ = CreateWindowExW(0, WC_TABCONTROLW, L"",
                            WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE | TCS_MULTILINE, place.x,
                            place.y, place.width, place.height, window_, ChildId(index),
                            GetModuleHandleW(nullptr), nullptr);
    SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[0]), FALSE);
    // Four tabs fit the narrow window only without the default minimum width.
    SendMessageW(tabs_, TCM_SETMINTABWIDTH, 0, 8);
    // Each tab's caption gets 3 pixels of padding across and 2 down.
    SendMessageW(tabs_, TCM_SETPADDING, 0, MAKELPARAM(3, 2));
    // PageProc erases the page with the button face when no visual style paints it.
    SetWindowSubclass(tabs_, PageProc, 0, 0);
    items_[index].handle = tabs_;
}

// The page rectangle is recomputed after each insert because a multiline tab control may add a row
// of tabs and shrink its display area; the value after the last sheet is the one every page uses.
void PaletteWindow::AddPage(const app::Control& control) {
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    std::wstring caption = Widen(control.text);
    tab.pszText = caption.data();
    SendMessageW(tabs_, TCM_INSERTITEMW, pages_.size(), reinterpret_cast<LPARAM>(&tab));
    // pages_ holds sheet names in tab order, so a tab index and a pages_ index agree; ShowPage,
    // Mirror and TCN_SELCHANGE rely on that.
    pages_.emplace_back(control.name());
    RECT area{};
    GetClientRect(tabs_, &area);
    SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    RECT tabsPlace{};
    GetWindowRect(tabs_, &tabsPlace);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&tabsPlace), 2);
    // page_ is the display area in frame client coordinates, which Origin, Holder and
    // WM_ERASEBKGND use.
    page_ = {tabsPlace.left + area.left, tabsPlace.top + area.top, tabsPlace.left + area.right,
             tabsPlace.top + area.bottom};
}

void PaletteWindow::MakeChild(std::size_t index) {
    const app::Control& control = *items_[index].control;
    const app::ControlSpec& spec = *control.spec;
    const ChildKind& kind = KindOf(control.kind());
    app::Place place = Placed(control);
    // Only labels and radio buttons have a fallback; any other kind with width 0 is created that
    // narrow.
    if (place.width == 0 && kind.fallbackWidth > 0) {
        place.width = kind.fallbackWidth;
        place.height = kind.fallbackHeight;
    }
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | kind.style;
    if (control.kind() == ControlKind::Edit && control.readOnly) {
        style |= ES_READONLY;
    }
    const std::wstring text =
        control.kind() == ControlKind::Image ? std::wstring() : Widen(control.text);
    HWND handle = CreateWindowExW(kind.exStyle, kind.windowClass, text.c_str(), style, place.x,
                                  place.y, place.width, place.height, window_, ChildId(index),
                                  GetModuleHandleW(nullptr), nullptr);
    items_[index].handle = handle;
    // Every child gets the font of its style; FALSE asks for no redraw, as the children are not
    // shown yet.
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(spec.font)), FALSE);
    switch (control.kind()) {
        case ControlKind::Image:
            SendMessageW(handle, STM_SETICON,
                         reinterpret_cast<WPARAM>(Icon(place.width, place.height)), 0);
            break;
        case ControlKind::Edit:
            SetEditMargins(handle);
            // The control ID is the subclass id, from which EditProc finds the item; the palette
            // rides along as reference data.
            SetWindowSubclass(handle, EditProc, kFirstId + index,
                              reinterpret_cast<DWORD_PTR>(this));
            if (spec.imeOff) {
                ImmAssociateContext(handle, nullptr);  // numeric entry: no input method
            }
            break;
        case ControlKind::UpDown:
            // The up-down's range is the table's min to max; the UDN_DELTAPOS handler clamps to
            // the same bounds.
            SendMessageW(handle, UDM_SETRANGE32, spec.min, spec.max);
            // The buddy's handle is read now, so the associated edit must come earlier in the
            // table; an unknown associate leaves the up-down unattached.
            if (const auto buddy = byName_.find(spec.associate); buddy != byName_.end()) {
                SendMessageW(handle, UDM_SETBUDDY,
                             reinterpret_cast<WPARAM>(items_[buddy->second].handle), 0);
            }
            // The control takes a width of its own when it is made, and attaching may move it
            // beside the edit; the designed place is kept.
            MoveWindow(handle, place.x, place.y, place.width, place.height, FALSE);
            break;
        case ControlKind::RadioGroup:
            AddRadioItems(control, place);
            break;
        default:
            break;
    }
    // Fitting comes before clipping, so the clip works on the label's final size.
    FitLabel(items_[index]);
    Clip(items_[index]);
    AddHint(handle, spec.hint);
}

// One button per item inside the group's frame.
void PaletteWindow::AddRadioItems(const app::Control& group, const app::Place& place) {
    // Button n sits at group y + 16 + 20n: with three items and a group at y 40 they land at 56,
    // 76 and 96, each 18 px high, 8 px in and 12 px narrower than the frame.
    for (std::size_t item = 0; item < group.spec->items.size(); ++item) {
        const std::wstring caption = Widen(group.spec->items[item]);
        HWND button =
            CreateWindowExW(0, WC_BUTTONW, caption.c_str(),
                            WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_RADIOBUTTON, place.x + 8,
                            place.y + 16 + static_cast<int>(item) * 20, place.width - 12, 18,
                            window_, ChildId(items_.size()), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[0]), FALSE);
        // Each button is an item pointing at its group's control with its own radioIndex, and it
        // gets the next control ID, so Command maps its click to this item.
        items_.push_back({&group, button, static_cast<int>(item)});
        Clip(items_.back());
    }
}

void PaletteWindow::AddHint(HWND control, std::string_view hint) {
    if (hint.empty()) {
        return;
    }
    const std::wstring text = Widen(hint);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip watch that
    // control's mouse messages itself, so nothing needs relaying.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void PaletteWindow::Mirror(const app::Control& control) {
    const auto found = byName_.find(control.name());
    if (found == byName_.end() || window_ == nullptr) {
        return;
    }
    // While mirroring_ is set, Command ignores the notifications these text and check changes
    // raise, so the model is not written back from its own echo.
    mirroring_ = true;
    // Starts at the control's own item and, for a radio group, goes on through the button items
    // that follow with the same control pointer.
    for (std::size_t i = found->second; i < items_.size() && items_[i].control == &control; ++i) {
        const Item& item = items_[i];
        HWND handle = item.handle;
        switch (control.kind()) {
            case ControlKind::TabSheet: {
                const auto page = std::find(pages_.begin(), pages_.end(), control.name());
                TCITEMW tab{};
                tab.mask = TCIF_TEXT;
                std::wstring caption = Widen(control.text);
                tab.pszText = caption.data();
                SendMessageW(tabs_, TCM_SETITEMW, static_cast<WPARAM>(page - pages_.begin()),
                             reinterpret_cast<LPARAM>(&tab));
                // The sheets and the page control leave through continue, so EnableWindow is never
                // applied to the tab control.
                continue;
            }
            case ControlKind::PageControl:
                continue;
            case ControlKind::Edit:
                // Setting only a changed text avoids an EN_CHANGE and a reset caret while the user
                // types into the field.
                if (TextOf(handle) != control.text) {
                    SetText(handle, control.text);
                }
                break;
            case ControlKind::UpDown:
                SendMessageW(handle, UDM_SETPOS32, 0, control.position);
                break;
            case ControlKind::CheckBox:
            case ControlKind::RadioButton:
                SendMessageW(handle, BM_SETCHECK, control.checked ? BST_CHECKED : BST_UNCHECKED, 0);
                SetText(handle, control.text);
                break;
            case ControlKind::RadioGroup:
                // A button item is checked when its index is the model's itemIndex; the group's
                // own item only takes the caption.
                if (item.radioIndex >= 0) {
                    SendMessageW(handle, BM_SETCHECK,
                                 item.radioIndex == control.itemIndex ? BST_CHECKED : BST_UNCHECKED,
                                 0);
                } else {
                    SetText(handle, control.text);
                }
                break;
            case ControlKind::Image:
                break;
            case ControlKind::Label:
                SetText(handle, control.text);
                // A new label text may need a new size, so the label is fitted and clipped again.
                FitLabel(item);
                Clip(items_[i]);
                break;
            default:
                SetText(handle, control.text);
                break;
        }
        // Every item of the control, radio buttons included, follows the model's enabled flag.
        EnableWindow(handle, control.enabled);
    }
    mirroring_ = false;
}

void PaletteWindow::ShowPage(std::string_view page) {
    const auto index = std::find(pages_.begin(), pages_.end(), page);
    if (index != pages_.end()) {
        SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(index - pages_.begin()), 0);
    }
    for (const Item& item : items_) {
        const app::Control& control = *item.control;
        if (control.kind() == ControlKind::PageControl || control.kind() == ControlKind::TabSheet) {
            continue;
        }
        // control.tab names the sheet a control stands on; SW_SHOWNA shows it without activating,
        // so focus stays where it is.
        const bool shown = control.visible && !item.outside && control.tab == page;
        ShowWindow(item.handle, shown ? SW_SHOWNA : SW_HIDE);
    }
    // A group frame shown where the last page had other things does not paint its inside.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// An exception from the model goes to the form's default error box instead of out through the
// window procedure.
void PaletteWindow::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        form_->ShowDefaultError(e.what());
    }
}

void PaletteWindow::Command(int id, int code) {
    // Control IDs arrive as 16 bits; an ID below kFirstId goes negative, converts to a huge index
    // and fails the bounds test.
    const std::size_t index = static_cast<std::size_t>(id - kFirstId);
    if (form_ == nullptr || index >= items_.size() || mirroring_) {
        return;
    }
    const Item& item = items_[index];
    const app::Control& control = *item.control;
    const std::string name(control.name());
    switch (control.kind()) {
        case ControlKind::Button:
            if (code == BN_CLICKED) {
                Guarded([&] { form_->Press(name); });
            }
            break;
        case ControlKind::CheckBox:
            // The check box is not automatic, so its mark changes only when the model's new state
            // comes back through Mirror.
            if (code == BN_CLICKED) {
                Guarded([&] { form_->SetChecked(name, !control.checked); });
            }
            break;
        case ControlKind::RadioButton:
            // A click on an already checked radio button does nothing; the button does not check
            // itself either, the model does through Mirror.
            if (code == BN_CLICKED && !control.checked) {
                Guarded([&] { form_->SetChecked(name, true); });
            }
            break;
        case ControlKind::RadioGroup:
            if (code == BN_CLICKED && item.radioIndex >= 0) {
                Guarded([&] { form_->SetItemIndex(name, item.radioIndex); });
            }
            break;
        case ControlKind::Edit:
            if (code == EN_CHANGE) {
                // Each keystroke or paste sends the edit's whole current text to the model.
                Guarded([&] { form_->SetText(name, TextOf(item.handle)); });
            }
            break;
        default:
            break;
    }
}

// Without a visual style the tab control draws only its tabs and border: the inside of its page
// is erased with the button face, as the captured page has it.
LRESULT CALLBACK PaletteWindow::PageProc(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR) {
    // The whole client area, tabs strip included, is filled before the tab control draws over it.
    if (message == WM_ERASEBKGND) {
        RECT area{};
        GetClientRect(tabs, &area);
        FillRect(reinterpret_cast<HDC>(wParam), &area, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    return DefSubclassProc(tabs, message, wParam, lParam);
}

// The tab control's page as it draws it (white or textured under a visual style, the button
// face without one), kept as a brush: everything standing on the page is painted over with it,
// so that labels, boxes and the insides of group frames take the page's look.
void PaletteWindow::CapturePage() {
    // Runs again on theme and colour changes; the previous brush and bitmap are dropped first.
    if (pageBrush_ != nullptr) {
        DeleteObject(pageBrush_);
        DeleteObject(pageBitmap_);
        pageBrush_ = nullptr;
        pageBitmap_ = nullptr;
    }
    RECT area{};
    GetClientRect(tabs_, &area);
    HDC screen = GetDC(tabs_);
    HDC dc = CreateCompatibleDC(screen);
    // At least 1 x 1, so a tab control with an empty client area still yields a bitmap.
    pageBitmap_ =
        CreateCompatibleBitmap(screen, std::max(1L, area.right), std::max(1L, area.bottom));
    ReleaseDC(tabs_, screen);
    const HGDIOBJ old = SelectObject(dc, pageBitmap_);
    // The button face is laid down first, so any part the tab control leaves unpainted matches
    // PageProc's erasing.
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    // WM_PRINTCLIENT makes the tab control draw its client area into the memory DC as it would on
    // screen.
    SendMessageW(tabs_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SelectObject(dc, old);
    DeleteDC(dc);
    pageBrush_ = CreatePatternBrush(pageBitmap_);
    // Everything is repainted so that controls standing on the page pick up the new brush.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The page brush for a device context whose origin is at the given window's client origin.
HBRUSH PaletteWindow::PageBrush(HDC dc, HWND window) const {
    if (pageBrush_ == nullptr) {
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    POINT at{0, 0};
    // at is the window's client origin in tab-control coordinates; moving the brush origin back by
    // it lines the bitmap up with the tab control: a label at (20,40) in the tabs' client gets the
    // brush origin at its viewport origin minus (20,40).
    MapWindowPoints(window, tabs_, &at, 1);
    POINT viewport{};
    GetViewportOrgEx(dc, &viewport);
    SetBrushOrgEx(dc, viewport.x - at.x, viewport.y - at.y, nullptr);
    return pageBrush_;
}

LRESULT CALLBACK PaletteWindow::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self) {
    auto* palette = reinterpret_cast<PaletteWindow*>(self);
    if (message == WM_CHAR && palette->form_ != nullptr) {
        // id is the control ID given to SetWindowSubclass, so id - kFirstId is the edit's item
        // index.
        const app::Control& control = *palette->items_[id - kFirstId].control;
        if (!control.spec->onKeyPress.empty() &&
            !palette->form_->KeyPress(control.name(), static_cast<char32_t>(wParam))) {
            return 0;  // the handler swallowed the key
        }
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT CALLBACK PaletteWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<PaletteWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // The pointer is stored before CreateWindowExW returns, so Handle serves WM_CREATE and
        // whatever else creation sends.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    // Messages sent before WM_NCCREATE find no pointer and go to DefWindowProcW.
    auto* self = reinterpret_cast<PaletteWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->Handle(message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PaletteWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // LOWORD is the child's control ID and HIWORD the notification code.
            Command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) {
                const auto index =
                    static_cast<std::size_t>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0));
                if (index < pages_.size()) {
                    Guarded([&] { form_->SetActivePage(pages_[index]); });
                }
                return 0;
            }
            if (header->code == UDN_DELTAPOS) {
                // idFrom is the up-down's control ID, mapped back to its item index.
                const auto index = static_cast<std::size_t>(header->idFrom - kFirstId);
                if (index < items_.size()) {
                    const app::Control& control = *items_[index].control;
                    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
                    // The new position is computed from the model's position, not the control's:
                    // position 9, delta +1 and max 9 stays 9.
                    const int wanted = std::clamp(control.position + change->iDelta,
                                                  control.spec->min, control.spec->max);
                    const std::string name(control.name());
                    Guarded([&] { form_->SetPosition(name, wanted); });
                }
                return TRUE;  // the model sets the position and the edit's text
            }
            break;
        }
        case WM_THEMECHANGED:
        case WM_SYSCOLORCHANGE:
            // The tab control first, so that the page is captured in its new look.
            if (tabs_ != nullptr) {
                // The tab control gets the message first so that it has taken its new look before
                // CapturePage draws it.
                SendMessageW(tabs_, message, wParam, lParam);
                CapturePage();
            }
            break;
        case WM_ERASEBKGND: {
            // Group frames paint only their frame and caption: what shows inside them is this.
            const auto dc = reinterpret_cast<HDC>(wParam);
            RECT all{};
            GetClientRect(window_, &all);
            // The whole client area gets the button face, then the page rectangle gets the
            // captured page brush aligned to the frame.
            FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
            if (tabs_ != nullptr) {
                FillRect(dc, &page_, PageBrush(dc, window_));
            }
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            const auto control = reinterpret_cast<HWND>(lParam);
            const auto dc = reinterpret_cast<HDC>(wParam);
            wchar_t className[16] = {};
            // The class name decides: edits send WM_CTLCOLORSTATIC when read-only or disabled.
            GetClassNameW(control, className, 16);
            if (lstrcmpiW(className, WC_EDITW) == 0) {
                // A read-only edit keeps the window colour of an editable one; a disabled edit
                // keeps the system's grey.
                if (!IsWindowEnabled(control)) {
                    // A disabled edit falls through to DefWindowProcW and its default colours.
                    break;
                }
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            // Other statics and buttons draw their text transparently over the page brush, aligned
            // by PageBrush to the control's own origin.
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(PageBrush(dc, control));
        }
        case WM_MOVE:
            // A minimized window's position is not a place to restore, so it is not reported; the
            // saved position stays the last one the window had on screen.
            if (form_ != nullptr && !IsIconic(window_)) {
                RECT place{};
                GetWindowRect(window_, &place);
                form_->SetWindowPosition(place.left, place.top);
            }
            break;
        case WM_CLOSE:
            if (form_ != nullptr) {
                form_->FormDestroy();  // saves the settings, or shows why it could not
            }
            // The window is destroyed whether or not the settings were saved.
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            // window_ is cleared so that the destructor does not destroy it again and Mirror,
            // ShowPage, WindowMoved and TranslateForPalette leave it alone.
            window_ = nullptr;
            // The quit message ends Run's loop with exit code 0.
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

int PaletteWindow::Run() {
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on failure; both end the loop, and the returned
    // status is the last message's wParam.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!TranslateForPalette(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

// IsDialogMessageW gives the frame dialog-style keyboard navigation, Tab among the WS_TABSTOP
// children and arrows among the buttons; a message it handles is not dispatched again.
bool PaletteWindow::TranslateForPalette(MSG& message) {
    return thePalette != nullptr && thePalette->window_ != nullptr &&
           IsDialogMessageW(thePalette->window_, &message) != FALSE;
}

void PaletteWindow::ShowErrorBox(const std::string& caption, const std::string& text) {
    // Owned by the frame, the box is modal to it and runs its own message loop until dismissed.
    MessageBoxW(window_, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_ICONSTOP);
}

void PaletteWindow::ShowMessageBox(const std::string& caption, const std::string& text) {
    MessageBoxW(window_, Widen(text).c_str(), Widen(caption).c_str(), MB_OK);
}

void PaletteWindow::ProcessEvents() {
    // Serves the waiting messages without blocking, through the same palette translation as Run,
    // so the window stays responsive while an operation waits.
    PumpMessages();
}

void PaletteWindow::Sleep(int milliseconds) {
    ::Sleep(static_cast<DWORD>(milliseconds));
}

// For a radio group this is the frame's handle, the item the name maps to; null for an unknown
// name.
HWND PaletteWindow::ControlHandle(std::string_view name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : items_[found->second].handle;
}

void PaletteWindow::FocusControl(std::string_view name) {
    if (const auto found = byName_.find(name); found != byName_.end()) {
        // Focus goes to the named control's handle; an unknown name changes nothing.
        SetFocus(items_[found->second].handle);
    }
}

void PaletteWindow::ControlChanged(const app::Control& control) {
    // Every model change goes through Mirror; the mirroring_ flag keeps the resulting
    // notifications from reaching the model.
    Mirror(control);
}

void PaletteWindow::ActivePageChanged(std::string_view page) {
    // Before Create there is no window, and Create shows the form's active page itself.
    if (window_ != nullptr) {
        ShowPage(page);
    }
}

void PaletteWindow::WindowMoved(int left, int top) {
    if (window_ != nullptr) {
        // Only the position changes; the resulting WM_MOVE reports it back to the model through
        // SetWindowPosition.
        SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

app::PixelSize PaletteWindow::Screen() const {
    // The size of the primary screen in pixels.
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

app::PixelSize PaletteWindow::WindowSize() const {
    if (window_ != nullptr) {
        RECT place{};
        GetWindowRect(window_, &place);
        return {place.right - place.left, place.bottom - place.top};
    }
    // Before Create the size is computed from the design's client size with the styles Create
    // uses, so it matches the window that will be made.
    RECT outer{0, 0, app::kForm.clientWidth, app::kForm.clientHeight};
    AdjustWindowRectEx(&outer, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE,
                       WS_EX_DLGMODALFRAME | WS_EX_TOPMOST);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace win32
