// The platform the palette's operations see when they drive the embedded host: the CAD program is
// always running (it is this process's own host), attaching gives the host's application, and
// the window channel finds the host's frame and command line among simulated windows laid out as
// it searches for them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cad/platform.h"
#include "host/automation/automation_host.h"

namespace host {

class EmbeddedPlatform final : public cad::CadPlatform {
  public:
    // The frame the cancel character goes to, and the command-line input typed characters go to.
    static constexpr cad::WindowHandle kCadFrame = 1;
    static constexpr cad::WindowHandle kCommandFrame = 2;
    static constexpr cad::WindowHandle kCommandLine = 3;
    static constexpr cad::WindowHandle kCommandPane = 4;
    static constexpr cad::WindowHandle kCommandEditPane = 5;
    static constexpr cad::WindowHandle kCommandInput = 6;

    // Also gives the application kCadFrame as its main window.
    explicit EmbeddedPlatform(std::shared_ptr<HostApplication> application);

    // Another drawing was opened: later attaches get its application.
    void SetApplication(std::shared_ptr<HostApplication> application);
    const std::shared_ptr<HostApplication>& Application() const { return application_; }
    // Runs when an operation brings the CAD frame to the front; a front end raises its drawing
    // window.
    void SetForegroundHandler(std::function<void()> handler) { onForeground_ = std::move(handler); }

    // cad::CadPlatform. Only the CAD program's own identifier is registered; another one throws
    // cad::AutomationError, as an unregistered identifier does.
    bool IsCadRunning(const std::string& progId) override;
    std::shared_ptr<cad::Application> GetActiveObject(const std::string& progId) override;

    // cad::WindowSystem over the simulated windows: the CAD frame, and a command-line frame with
    // its panes (kCommandFrame > kCommandLine > (kCommandPane, kCommandEditPane > kCommandInput)).
    std::vector<cad::WindowHandle> TopLevelWindows() override;
    std::u16string WindowTitle(cad::WindowHandle window) override;
    std::u16string WindowClassName(cad::WindowHandle window) override;
    std::uint32_t WindowProcessId(cad::WindowHandle window) override;
    cad::WindowHandle FirstChild(cad::WindowHandle window) override;
    cad::WindowHandle NextSibling(cad::WindowHandle window) override;
    bool IsWindow(cad::WindowHandle window) override;
    bool SetForegroundWindow(cad::WindowHandle window) override;
    // The text of a copy-data record (identifier 1, UTF-16 up to its zero unit) sent to the CAD
    // frame is typed into the host's command line: the cancel character cancels what waits. A
    // command that fails shows its error on the command line (the user input's Message).
    void SendCopyData(cad::WindowHandle target, cad::WindowHandle sender,
                      const cad::CopyDataRecord& record) override;
    void PostNull(cad::WindowHandle target) override;
    // A character sent to the command-line input is typed into the host's command line.
    void SendCharacter(cad::WindowHandle target, char16_t unit) override;

  private:
    std::shared_ptr<HostApplication> application_;
    std::function<void()> onForeground_;
};

}  // namespace host
