// The operation frame.
#include "cad/operation_frame.h"

#include <exception>
#include <optional>

#include "cad/guards.h"

namespace cad {

namespace {

// Runs work under policy; false when a swallowed error ended it.
bool RunUnder(ErrorPolicy policy, const FrameWork& work, Document& document) {
    if (policy == ErrorPolicy::Propagate) {
        work(document);
        return true;
    }
    try {
        work(document);
        return true;
    } catch (const std::exception&) {
        return false;  // a cancelled pick, a failed call, a field that is not a number
    }
}

}  // namespace

FrameOutcome CadOperationFrame(CadSession& session, Palette& palette, const FrameSteps& steps,
                               const FrameWork& body, const FrameWork& rest) {
    if (!IsCadRunning(session)) {
        return FrameOutcome::CadNotRunning;
    }
    if (steps.resetLastTriangle) {
        session.ResetLastTriangle();
        palette.SetButton9Enabled(false);
    }
    if (steps.cancelCommand) {
        session.Channel().SendCadCommand("\003");  // no CAD frame: nothing to cancel, go on
    }
    std::shared_ptr<Application> app = session.Platform().GetActiveObject(kCadProgId);
    if (!app) {
        throw AutomationError("the running CAD program could not be attached");
    }
    session.CadApp = std::move(app);
    session.Platform().SetForegroundWindow(session.CadApp->HWND());
    const std::shared_ptr<Document> document = session.CadApp->ActiveDocument();
    if (!document) {
        throw AutomationError("the CAD program has no active document");
    }

    std::optional<SystemVariableGuard> snapMode;
    if (steps.snapGuard) {
        snapMode.emplace(SnapModeOff(*document));
    }
    // When the body lets an error through, the guard's destructor sets SNAPMODE back on the way.
    const bool bodyFinished = body ? RunUnder(steps.bodyErrors, body, *document) : true;
    if (snapMode) {
        snapMode->Restore();
    }
    if (!bodyFinished) {
        return FrameOutcome::EndedSilently;
    }
    if (rest && !RunUnder(steps.restErrors, rest, *document)) {
        return FrameOutcome::EndedSilently;
    }
    return FrameOutcome::Finished;
}

}  // namespace cad
