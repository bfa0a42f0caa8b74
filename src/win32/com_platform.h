// The platform of the Windows program: the running CAD program found through the class registry
// and the running-object table, and the real window system.
#pragma once

#include <guiddef.h>

#include "cad/platform.h"

namespace win32 {

// The interface the running application object is asked for before it is used.
// {52EE1CD2-A793-4DEC-9DF9-71CE75881F05}, IAcadApplication.
extern const GUID kApplicationInterface;

class WindowsPlatform : public cad::CadPlatform {
  public:
    // The programmatic identifier's class, then that class's running object. Throws
    // cad::AutomationError with the system's text when the identifier is not registered.
    bool IsCadRunning(const std::string& progId) override;
    // The running object cast to the application interface.
    std::shared_ptr<cad::Application> GetActiveObject(const std::string& progId) override;

    std::vector<cad::WindowHandle> TopLevelWindows() override;
    std::u16string WindowTitle(cad::WindowHandle window) override;
    std::u16string WindowClassName(cad::WindowHandle window) override;
    std::uint32_t WindowProcessId(cad::WindowHandle window) override;
    cad::WindowHandle FirstChild(cad::WindowHandle window) override;
    cad::WindowHandle NextSibling(cad::WindowHandle window) override;
    bool IsWindow(cad::WindowHandle window) override;
    bool SetForegroundWindow(cad::WindowHandle window) override;
    void SendCopyData(cad::WindowHandle target, cad::WindowHandle sender,
                      const cad::CopyDataRecord& record) override;
    void PostNull(cad::WindowHandle target) override;
    void SendCharacter(cad::WindowHandle target, char16_t unit) override;
};

}  // namespace win32
