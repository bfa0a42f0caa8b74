// The embedded host's simulated CAD windows and its attach.
#include "host/automation/embedded_platform.h"

#include <string>

#include "cad/session.h"

namespace host {
namespace {

void CheckProgId(const std::string& progId) {
    // Exact, case-sensitive comparison with kCadProgId; anything else throws.
    if (progId != cad::kCadProgId) {
        throw cad::AutomationError("\"" + progId + "\" is not a registered class");
    }
}

// Typed text reaches the command line as keystrokes do: a command that fails tells the command
// line, not the program that sent the characters (a window message has no error to give back).
void Type(Editor& editor, std::u16string_view text) {
    // Only cad::AutomationError is turned into a command-line message; any other exception passes
    // on to the caller.
    try {
        editor.TypeUtf16(text);
    } catch (const cad::AutomationError& e) {
        editor.Message(e.what());
    }
}

}  // namespace

EmbeddedPlatform::EmbeddedPlatform(std::shared_ptr<HostApplication> application) {
    SetApplication(std::move(application));
}

void EmbeddedPlatform::SetApplication(std::shared_ptr<HostApplication> application) {
    // A null application is rejected before assignment, so the current one stays in place.
    if (!application) {
        throw cad::AutomationError("the embedded platform needs an application");
    }
    application_ = std::move(application);
    // Each new application is given kCadFrame as its window handle.
    application_->SetWindowHandle(kCadFrame);
}

bool EmbeddedPlatform::IsCadRunning(const std::string& progId) {
    CheckProgId(progId);
    // Once the identifier passes the check, the answer is always true.
    return true;
}

std::shared_ptr<cad::Application> EmbeddedPlatform::GetActiveObject(const std::string& progId) {
    CheckProgId(progId);
    return application_;
}

std::vector<cad::WindowHandle> EmbeddedPlatform::TopLevelWindows() {
    return {kCadFrame, kCommandFrame};
}

// Titles and classes are those the window channel looks for (AutoCAD's MDI frame for the cancel
// character, IJCAD's frame with its command line for typed characters).
std::u16string EmbeddedPlatform::WindowTitle(cad::WindowHandle window) {
    switch (window) {
        case kCadFrame:
            return u"AutoCAD - Korvo embedded host";
        case kCommandFrame:
            return u"IJCAD - Korvo embedded host";
        case kCommandLine:
            return u"コマンド ライン";
        default:
            return u"";
    }
}

std::u16string EmbeddedPlatform::WindowClassName(cad::WindowHandle window) {
    if (window == kCadFrame) {
        return u"AfxMDIFrame140u";
    }
    // Every valid handle except kCadFrame shares one class name; an invalid handle gets an empty
    // one.
    return IsWindow(window) ? u"Afx:00400000:8:00010003:0:0" : u"";
}

std::uint32_t EmbeddedPlatform::WindowProcessId(cad::WindowHandle window) {
    // Process id 1 for each simulated window and 0 for anything else.
    return IsWindow(window) ? 1 : 0;
}

cad::WindowHandle EmbeddedPlatform::FirstChild(cad::WindowHandle window) {
    // Together with NextSibling this makes the tree kCommandFrame > kCommandLine > kCommandPane,
    // then kCommandEditPane as its sibling > kCommandInput.
    switch (window) {
        case kCommandFrame:
            return kCommandLine;
        case kCommandLine:
            return kCommandPane;
        case kCommandEditPane:
            return kCommandInput;
        default:
            return 0;
    }
}

cad::WindowHandle EmbeddedPlatform::NextSibling(cad::WindowHandle window) {
    return window == kCommandPane ? kCommandEditPane : 0;
}

bool EmbeddedPlatform::IsWindow(cad::WindowHandle window) {
    // This relies on the handles being consecutive from kCadFrame to kCommandInput.
    return window >= kCadFrame && window <= kCommandInput;
}

bool EmbeddedPlatform::SetForegroundWindow(cad::WindowHandle window) {
    // Only the two top-level frames can come forward, and the handler runs on each success.
    if (window != kCadFrame && window != kCommandFrame) {
        return false;
    }
    if (onForeground_) {
        onForeground_();
    }
    return true;
}

void EmbeddedPlatform::SendCopyData(cad::WindowHandle target, cad::WindowHandle,
                                    const cad::CopyDataRecord& record) {
    // Records for another window or another identifier are dropped silently.
    if (target != kCadFrame || record.dataId != 1) {
        return;
    }
    std::u16string text;
    // Bytes are read in little-endian pairs, low byte first: {0x41, 0x00, 0x00, 0x00} gives one
    // unit 0x0041 and then stops at the zero. An odd trailing byte is ignored.
    for (std::size_t i = 0; i + 1 < record.data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(record.data[i] | (record.data[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    Type(application_->Document()->editor(), text);
}

// Posting a null message does nothing here.
void EmbeddedPlatform::PostNull(cad::WindowHandle) {}

void EmbeddedPlatform::SendCharacter(cad::WindowHandle target, char16_t unit) {
    // Characters sent to any other window are dropped.
    if (target == kCommandInput) {
        Type(application_->Document()->editor(), std::u16string(1, unit));
    }
}

}  // namespace host
