// Window matching by title and class name, the copy-data record, and character typing.
#include "cad/window_channel.h"

#include "text/utf.h"

namespace cad {

namespace {

// Titles and class names are read into 255-unit buffers, the terminator included.
constexpr std::size_t kTextReadLimit = 254;

// Cuts a title or class name to what the window system's fixed buffer would return, so matching
// sees the same text a buffer read would.
std::u16string Limited(std::u16string text) {
    if (text.size() > kTextReadLimit) {
        text.resize(kTextReadLimit);
    }
    return text;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

// The window classes of the MFC frames the CAD programs are built on.
bool IsMfcClass(std::u16string_view className, std::u16string_view kind) {
    // The class must begin "Afx:" and contain the kind, such as ":8:", anywhere.
    return StartsWith(className, u"Afx:") && Contains(className, kind);
}

}  // namespace

std::optional<CopyDataRecord> CadCommandRecord(std::string_view text) {
    const std::u16string units = text::Utf8ToUtf16(text);
    // Checked before any byte is built, so an overlong text yields no partial record.
    if (units.size() > kCopyDataMaxUnits) {
        return std::nullopt;
    }
    CopyDataRecord record;
    record.dataId = 1;
    // Two bytes per unit plus two for the terminator: "AB" becomes 41 00 42 00 00 00, low byte
    // first.
    record.data.reserve(2 * (units.size() + 1));
    for (const char16_t unit : units) {
        record.data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        record.data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    record.data.push_back(0);
    record.data.push_back(0);
    return record;
}

WindowHandle WindowChannel::FindCadFrame() {
    for (const WindowHandle window : windows_.TopLevelWindows()) {
        const std::u16string title = Limited(windows_.WindowTitle(window));
        // The title must start with one of the three product prefixes; the class may be an Afx
        // class containing ":8:" or one starting "AfxMDIFrame".
        if (title.empty() || !(StartsWith(title, u"DWG TrueView ") ||
                               StartsWith(title, u"AutoCAD ") || StartsWith(title, u"Autodesk "))) {
            continue;
        }
        const std::u16string className = Limited(windows_.WindowClassName(window));
        if (IsMfcClass(className, u":8:") || StartsWith(className, u"AfxMDIFrame")) {
            cadFrameWindow_ = window;
            // The first match in the system's order wins. With no match nothing is assigned, so
            // the handle returned is the one an earlier call found, or 0.
            break;
        }
    }
    return cadFrameWindow_;
}

bool WindowChannel::SendCadCommand(std::string_view text) {
    // A text longer than the buffer is refused whole: a cut command line could mean another.
    const std::optional<CopyDataRecord> record = CadCommandRecord(text);
    if (!record) {
        return false;
    }
    // The record is built first, so a too-long text returns false without walking the window list.
    const WindowHandle frame = FindCadFrame();
    // A remembered frame may have closed since it was found; Exists asks the window system.
    if (!Exists(frame)) {
        return false;
    }
    windows_.SendCopyData(frame, 0, *record);
    windows_.PostNull(frame);
    return true;
}

WindowHandle WindowChannel::FindIjcadFrame() {
    for (const WindowHandle window : windows_.TopLevelWindows()) {
        const std::u16string title = Limited(windows_.WindowTitle(window));
        if (!StartsWith(title, u"IJCAD ")) {
            continue;
        }
        if (IsMfcClass(Limited(windows_.WindowClassName(window)), u":8:")) {
            ijcadFrameWindow_ = window;
            // The process id is kept so that FindTextWindow accepts only a text window of the same
            // process.
            ijcadProcessId_ = windows_.WindowProcessId(window);
            break;
        }
    }
    return ijcadFrameWindow_;
}

WindowHandle WindowChannel::FindTextWindow() {
    // Called first to refresh ijcadProcessId_; while no IJCAD frame has ever been found it stays
    // 0.
    FindIjcadFrame();
    for (const WindowHandle window : windows_.TopLevelWindows()) {
        const std::u16string title = Limited(windows_.WindowTitle(window));
        // All four must hold: the title starts with "IJCAD " and contains the text-window phrase,
        // the class is Afx with ":b:", and the owning process is the frame's.
        if (StartsWith(title, u"IJCAD ") &&
            IsMfcClass(Limited(windows_.WindowClassName(window)), u":b:") &&
            Contains(title, u"テキスト ウィンドウ") &&
            windows_.WindowProcessId(window) == ijcadProcessId_) {
            textWindow_ = window;
            break;
        }
    }
    // Recomputed on every call from whatever textWindow_ holds, including a handle remembered from
    // an earlier call; with textWindow_ 0 both steps give 0.
    commandInputWindow_ = FirstChildOf(FirstChildOf(textWindow_));
    return textWindow_;
}

bool WindowChannel::TypeToCommandLine(std::string_view text) {
    const WindowHandle frame = FindIjcadFrame();
    const WindowHandle commandLine = ChildTitled(frame, u"コマンド ライン");
    // The input is the first child of the next sibling of the command-line window's first child; a
    // step that finds nothing gives 0, which the later steps pass along.
    WindowHandle target = FirstChildOf(NextSiblingOf(FirstChildOf(commandLine)));
    if (!Exists(target)) {
        // Falls back to the text window's input when the command line yields no window.
        FindTextWindow();
        target = commandInputWindow_;
    }
    if (!Exists(target)) {
        return false;
    }
    // A character outside the basic plane goes as two messages, one per surrogate.
    for (const char16_t unit : text::Utf8ToUtf16(text)) {
        windows_.SendCharacter(target, unit);
    }
    return true;
}

bool WindowChannel::Exists(WindowHandle window) {
    // Zero means no window; a nonzero handle is accepted only while the window system still
    // reports it as a window.
    return window != 0 && windows_.IsWindow(window);
}

WindowHandle WindowChannel::FirstChildOf(WindowHandle window) {
    // Zero in gives zero out without asking the window system, so a chain of look-ups can start
    // from a missing window.
    return window == 0 ? 0 : windows_.FirstChild(window);
}

WindowHandle WindowChannel::NextSiblingOf(WindowHandle window) {
    return window == 0 ? 0 : windows_.NextSibling(window);
}

// The first direct child of parent with exactly that title; with no parent, the first such
// top-level window.
WindowHandle WindowChannel::ChildTitled(WindowHandle parent, std::u16string_view title) {
    // Titles here are compared whole and not shortened, unlike the searches that pass them through
    // Limited.
    if (parent == 0) {
        for (const WindowHandle window : windows_.TopLevelWindows()) {
            if (windows_.WindowTitle(window) == title) {
                return window;
            }
        }
        return 0;
    }
    for (WindowHandle child = windows_.FirstChild(parent); child != 0;
         child = windows_.NextSibling(child)) {
        if (windows_.WindowTitle(child) == title) {
            return child;
        }
    }
    return 0;
}

}  // namespace cad
