// Text rotation.
#include "tools/text_rotation.h"

#include "cad/operation_frame.h"
#include "tools/texts.h"

namespace tools {

namespace {

// Pi over 180; the palette gives degrees while Rotate takes radians.
constexpr double kDegreesToRadians = 0.017453292519943295;

void RotatePickedText(cad::CadSession& session, cad::Palette& palette, cad::Document& document) {
    const cad::PickedEntity pick = document.Utility()->GetEntity(kPromptRotateText);
    // An empty pick leaves as cad::Cancelled, not as a message.
    if (!pick.entity) {
        throw cad::Cancelled("nothing was picked");
    }
    // Any other entity gets the message, and the CAD window is brought back to the front before
    // returning.
    if (pick.entity->EntityName() != "AcDbText") {
        palette.ShowMessage(kMessageCaption, kMessageNotText);
        cad::BringCadToFront(session);
        return;
    }
    const auto text = cad::As<cad::Text>(pick.entity);
    // A left-aligned text pivots on its insertion point and every other alignment on its alignment
    // point, so a right-aligned text keeps its right end in place.
    const cad::Point3 base = text->Alignment() == cad::acAlignmentLeft ? text->InsertionPoint()
                                                                       : text->TextAlignmentPoint();
    // Starts at 0, so an angle that is not a number leaves the text as it is.
    double degrees = 0.0;
    try {
        degrees = palette.RotationAngleDegrees();
    } catch (const cad::BadNumber&) {
        // An angle that is not a number turns the text by nothing, without a word.
    }
    // For example, 90 degrees becomes about 1.5708 radians.
    text->Rotate(base, degrees * kDegreesToRadians);
}

}  // namespace

void Button2Click(cad::CadSession& session, cad::Palette& palette) {
    cad::CadOperationFrame(session, palette, cad::kButton2ClickFrame, [&](cad::Document& document) {
        RotatePickedText(session, palette, document);
    });
}

}  // namespace tools
