// The program-wide session state the operations share: the attached CAD application, the
// base-line tool's last-triangle record, the last area table placed and the window channel. One
// instance for the program.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cad/automation.h"
#include "cad/platform.h"
#include "cad/window_channel.h"

namespace cad {

// The programmatic identifier of the CAD releases served.
inline constexpr char kCadProgId[] = "AutoCAD.Application.24";

class CadSession {
  public:
    explicit CadSession(CadPlatform& platform) : platform_(platform), channel_(platform) {}
    CadSession(const CadSession&) = delete;
    CadSession& operator=(const CadSession&) = delete;

    CadPlatform& Platform() const { return platform_; }
    WindowChannel& Channel() { return channel_; }

    // Empties the last-triangle record and stops recording (the palette's flip button is the
    // caller's to disable).
    void ResetLastTriangle() {
        LastTriangleIds.clear();
        LastTriangleRecording = false;
    }

    // The application the current or last operation attached to; replaced by every attach.
    std::shared_ptr<Application> CadApp;
    // Ids of the entities made for the base-line tool's last triangle.
    std::vector<ObjectId> LastTriangleIds;
    // While true, the annotation routines append the id of every entity they make.
    bool LastTriangleRecording = false;
    // The texts of the area table 作成 last placed, row by row, for exporting it; none before.
    std::optional<std::vector<std::vector<std::string>>> LastAreaTable;

  private:
    CadPlatform& platform_;
    WindowChannel channel_;
};

// Whether the CAD program is running; throws AutomationError when its identifier is unknown.
bool IsCadRunning(CadSession& session);

// Brings the attached application's main window to the front, as after a message box. Does
// nothing before the first attach; whether the system obliged is not looked at.
void BringCadToFront(CadSession& session);

}  // namespace cad
