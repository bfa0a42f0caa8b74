// A scripted platform: a list of windows with titles, classes, processes and parents, a CAD
// application to attach to, and a record of every message sent.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cad/platform.h"

namespace cad::testing {

struct FakeWindow {
    // Add assigns handles; 0 means no window, as the lookups below return 0 for "none".
    WindowHandle handle = 0;
    std::u16string title;
    std::u16string className;
    std::uint32_t processId = 0;
    WindowHandle parent = 0;  // 0: a top-level window
};

// One SendCopyData call as FakePlatform records it.
struct SentCopyData {
    WindowHandle target = 0;
    WindowHandle sender = 0;
    CopyDataRecord record;
};

class FakeApplication : public Application {
  public:
    // Null stands for an application with no active document.
    std::shared_ptr<Document> document;
    WindowHandle frame = 0;
    std::shared_ptr<Document> ActiveDocument() override { return document; }
    WindowHandle HWND() override { return frame; }
    AcadState GetAcadState() override { return {}; }
};

class FakePlatform : public CadPlatform {
  public:
    std::vector<FakeWindow> windows;  // in enumeration order; children in sibling order
    // Tests clear this to make IsCadRunning throw instead of answering.
    bool progIdRegistered = true;
    bool running = true;
    // When this is null, GetActiveObject throws instead of attaching.
    std::shared_ptr<Application> application;

    std::vector<std::string> log;  // platform calls that change something, in order
    std::vector<SentCopyData> copyData;
    std::vector<WindowHandle> nullPosts;
    // SendCharacter is not logged; its targets and units are kept only here and in typed.
    std::vector<WindowHandle> charTargets;
    std::u16string typed;
    std::vector<WindowHandle> foreground;

    WindowHandle Add(std::u16string title, std::u16string className, std::uint32_t processId = 1,
                     WindowHandle parent = 0) {
        // The handle is 0x100 plus the current window count. For example, the third window added
        // gets 0x102.
        const WindowHandle handle = 0x100 + static_cast<WindowHandle>(windows.size());
        windows.push_back({handle, std::move(title), std::move(className), processId, parent});
        return handle;
    }
    void Destroy(WindowHandle handle) {
        // Only the window itself goes. Its children keep a parent handle that no longer exists, so
        // they are neither top-level nor reachable through FirstChild.
        std::erase_if(windows, [handle](const FakeWindow& w) { return w.handle == handle; });
    }

    // Only windows whose parent is 0 are returned, in vector order.
    std::vector<WindowHandle> TopLevelWindows() override {
        std::vector<WindowHandle> top;
        for (const FakeWindow& w : windows) {
            if (w.parent == 0) {
                top.push_back(w.handle);
            }
        }
        return top;
    }
    std::u16string WindowTitle(WindowHandle window) override {
        const FakeWindow* w = Find(window);
        // An unknown handle gives an empty title, an empty class and process 0 rather than
        // failing.
        return w ? w->title : u"";
    }
    std::u16string WindowClassName(WindowHandle window) override {
        const FakeWindow* w = Find(window);
        return w ? w->className : u"";
    }
    std::uint32_t WindowProcessId(WindowHandle window) override {
        const FakeWindow* w = Find(window);
        return w ? w->processId : 0;
    }
    WindowHandle FirstChild(WindowHandle window) override {
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [window](const FakeWindow& w) { return w.parent == window; });
        // Returns the first window in vector order whose parent is this one. It returns 0 when
        // this window is unknown or has no children.
        return (Find(window) && it != windows.end()) ? it->handle : 0;
    }
    WindowHandle NextSibling(WindowHandle window) override {
        const FakeWindow* w = Find(window);
        if (!w) {
            return 0;
        }
        // The search starts just past w's own index, taken from the pointer difference, so sibling
        // order is vector order and the last sibling gives 0.
        const auto it = std::find_if(windows.begin() + (w - windows.data()) + 1, windows.end(),
                                     [w](const FakeWindow& o) { return o.parent == w->parent; });
        return it != windows.end() ? it->handle : 0;
    }
    bool IsWindow(WindowHandle window) override { return Find(window) != nullptr; }
    bool SetForegroundWindow(WindowHandle window) override {
        log.push_back("SetForegroundWindow");
        foreground.push_back(window);
        return false;  // refused: the frame must not care
    }
    void SendCopyData(WindowHandle target, WindowHandle sender,
                      const CopyDataRecord& record) override {
        log.push_back("SendCopyData");
        copyData.push_back({target, sender, record});
    }
    void PostNull(WindowHandle target) override {
        log.push_back("PostNull");
        nullPosts.push_back(target);
    }
    void SendCharacter(WindowHandle target, char16_t unit) override {
        charTargets.push_back(target);
        // Each UTF-16 unit is appended, so a test reads everything sent, across all calls, as one
        // string.
        typed += unit;
    }
    bool IsCadRunning(const std::string& progId) override {
        // Logged before the check, so the log shows the call even when it throws.
        log.push_back("IsCadRunning " + progId);
        if (!progIdRegistered) {
            throw AutomationError("invalid class string");
        }
        return running;
    }
    std::shared_ptr<Application> GetActiveObject(const std::string& progId) override {
        // Logged before the check, so a failed attach still appears in the log.
        log.push_back("GetActiveObject " + progId);
        if (!application) {
            throw AutomationError("operation unavailable");
        }
        return application;
    }

  private:
    // Linear search by handle. The pointer is valid only until windows next changes.
    const FakeWindow* Find(WindowHandle window) const {
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [window](const FakeWindow& w) { return w.handle == window; });
        return it != windows.end() ? &*it : nullptr;
    }
};

}  // namespace cad::testing
