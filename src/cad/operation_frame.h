// The frame every palette operation runs in: check that the CAD program runs, reset the
// last-triangle record, cancel the running command, attach, bring it to the front, take the
// active document, keep SNAPMODE off while prompting, and decide which errors end the operation
// silently and which reach the palette's error box.
#pragma once

#include <functional>

#include "cad/automation.h"
#include "cad/palette.h"
#include "cad/session.h"

namespace cad {

enum class ErrorPolicy {
    Swallow,    // the error ends the operation silently
    Propagate,  // the error leaves the frame; the palette shows it in its error box
};

// The steps one handler uses. Checking that the CAD program runs, attaching, bringing it to the
// front and taking the active document belong to every handler.
struct FrameSteps {
    bool resetLastTriangle = true;  // empty the last-triangle record, disable the flip button
    bool cancelCommand = true;      // send the cancel character to the CAD frame
    bool snapGuard = true;          // SNAPMODE 0 during the body, set back after it
    ErrorPolicy bodyErrors = ErrorPolicy::Swallow;  // errors of the body
    ErrorPolicy restErrors = ErrorPolicy::Swallow;  // errors of the work after the SNAPMODE guard
};

enum class FrameOutcome {
    CadNotRunning,  // nothing happened
    Finished,       // body and rest ran to their end
    EndedSilently,  // a swallowed error ended the body or the rest
};

using FrameWork = std::function<void(Document& document)>;

// Runs body inside the steps, then rest (when given and the body finished) after SNAPMODE is set
// back. SNAPMODE is set back on every way out of the body. Errors outside the body and rest
// (attaching, the active document, SNAPMODE) always propagate; "errors" are std::exception.
FrameOutcome CadOperationFrame(CadSession& session, Palette& palette, const FrameSteps& steps,
                               const FrameWork& body, const FrameWork& rest = {});

// The handlers' rows. The body is what the frame protects; the rest runs after SNAPMODE is set
// back, where a handler has such work.
// Base-line tool: the pick is the body, the construction the rest; both swallowed.
inline constexpr FrameSteps kButton1ClickFrame{.resetLastTriangle = false,
                                               .cancelCommand = true,
                                               .snapGuard = true,
                                               .bodyErrors = ErrorPolicy::Swallow,
                                               .restErrors = ErrorPolicy::Swallow};
// Text rotation.
inline constexpr FrameSteps kButton2ClickFrame{.resetLastTriangle = true,
                                               .cancelCommand = true,
                                               .snapGuard = true,
                                               .bodyErrors = ErrorPolicy::Swallow,
                                               .restErrors = ErrorPolicy::Swallow};
// Area table: nothing swallowed; the handler's selection set guard deletes its set.
inline constexpr FrameSteps kButton3ClickFrame{.resetLastTriangle = true,
                                               .cancelCommand = false,
                                               .snapGuard = false,
                                               .bodyErrors = ErrorPolicy::Propagate,
                                               .restErrors = ErrorPolicy::Propagate};
inline constexpr FrameSteps kButton4ClickFrame{.resetLastTriangle = false,
                                               .cancelCommand = true,
                                               .snapGuard = false,
                                               .bodyErrors = ErrorPolicy::Propagate,
                                               .restErrors = ErrorPolicy::Propagate};
// Number move: the selection and reading are the body; the moving and the leader the rest.
inline constexpr FrameSteps kButton5ClickFrame{.resetLastTriangle = true,
                                               .cancelCommand = true,
                                               .snapGuard = false,
                                               .bodyErrors = ErrorPolicy::Swallow,
                                               .restErrors = ErrorPolicy::Propagate};
// Two-side designation: the two picks are the body; the construction is the rest.
inline constexpr FrameSteps kButton8ClickFrame{.resetLastTriangle = true,
                                               .cancelCommand = true,
                                               .snapGuard = true,
                                               .bodyErrors = ErrorPolicy::Swallow,
                                               .restErrors = ErrorPolicy::Propagate};
// a-b flip: only its single deletions swallow their errors, inside the handler.
inline constexpr FrameSteps kButton9ClickFrame{.resetLastTriangle = false,
                                               .cancelCommand = true,
                                               .snapGuard = false,
                                               .bodyErrors = ErrorPolicy::Propagate,
                                               .restErrors = ErrorPolicy::Propagate};
// Region commands.
inline constexpr FrameSteps kButton10ClickFrame{.resetLastTriangle = true,
                                                .cancelCommand = true,
                                                .snapGuard = false,
                                                .bodyErrors = ErrorPolicy::Swallow,
                                                .restErrors = ErrorPolicy::Swallow};
// Length writing.
inline constexpr FrameSteps kButton11ClickFrame{.resetLastTriangle = true,
                                                .cancelCommand = true,
                                                .snapGuard = true,
                                                .bodyErrors = ErrorPolicy::Swallow,
                                                .restErrors = ErrorPolicy::Swallow};
// Triangles from selected segments: nothing swallowed, as the area table.
inline constexpr FrameSteps kButton13ClickFrame{.resetLastTriangle = true,
                                                .cancelCommand = true,
                                                .snapGuard = false,
                                                .bodyErrors = ErrorPolicy::Propagate,
                                                .restErrors = ErrorPolicy::Propagate};

}  // namespace cad
