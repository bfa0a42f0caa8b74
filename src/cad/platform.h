// What the operations need from outside the automation model: finding and attaching to the
// running CAD program, and the window system through which the CAD windows get messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cad/automation.h"

namespace cad {

// The data of one copy-data message: the identifier and the bytes the receiver gets.
struct CopyDataRecord {
    std::uintptr_t dataId = 0;
    std::vector<std::uint8_t> data;
    friend bool operator==(const CopyDataRecord&, const CopyDataRecord&) = default;
};

// Window services. Handles are opaque; 0 is "no window". Texts are UTF-16 as the window system
// keeps them, whole: callers apply their own length limits.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    // Top-level windows in the system's enumeration order.
    virtual std::vector<WindowHandle> TopLevelWindows() = 0;
    virtual std::u16string WindowTitle(WindowHandle window) = 0;
    virtual std::u16string WindowClassName(WindowHandle window) = 0;
    virtual std::uint32_t WindowProcessId(WindowHandle window) = 0;
    // 0 when there is none.
    virtual WindowHandle FirstChild(WindowHandle window) = 0;
    virtual WindowHandle NextSibling(WindowHandle window) = 0;
    virtual bool IsWindow(WindowHandle window) = 0;
    // False when the system refused.
    virtual bool SetForegroundWindow(WindowHandle window) = 0;
    // WM_COPYDATA, waiting until the target has handled it; its answer is not used.
    virtual void SendCopyData(WindowHandle target, WindowHandle sender,
                              const CopyDataRecord& record) = 0;
    // WM_NULL with both parameters 0, posted without waiting.
    virtual void PostNull(WindowHandle target) = 0;
    // WM_CHAR with the unit as the character code and 0 as the second parameter, waiting.
    virtual void SendCharacter(WindowHandle target, char16_t unit) = 0;
};

// The platform the palette runs on: the embedded host, or the CAD program over COM.
class CadPlatform : public WindowSystem {
  public:
    // Whether a running object is registered for the programmatic identifier. Throws
    // AutomationError when the identifier itself is not registered.
    virtual bool IsCadRunning(const std::string& progId) = 0;
    // The running application registered for the identifier; throws AutomationError when
    // there is none or it does not serve the application interface.
    virtual std::shared_ptr<Application> GetActiveObject(const std::string& progId) = 0;
};

}  // namespace cad
