// The length writing command.
#include "tools/length_writing.h"

#include "annotate/side_length.h"
#include "cad/document_helpers.h"
#include "cad/operation_frame.h"
#include "tools/picked_segment.h"
#include "tools/texts.h"

namespace tools {

namespace {

void WriteLengthOfPick(cad::CadSession& session, cad::Palette& palette, cad::Document& document) {
    const std::optional<PickedSegment> side = PickSegment(document, kPromptLengthSide);
    if (!side) {
        return;
    }
    annotate::LengthStyle style;
    style.textHeight = palette.SideTextHeight();
    style.scale = palette.ScaleFactor();
    style.angles = cad::ReadAngleSettings(document);
    // No layer is made here: a missing one makes the CAD program refuse the label's layer, which
    // ends the command silently.
    style.layer = palette.TextLayer();
    annotate::WriteSideLength({document, palette, session}, side->start, side->end, style, true);
}

}  // namespace

void Button11Click(cad::CadSession& session, cad::Palette& palette) {
    cad::CadOperationFrame(
        session, palette, cad::kButton11ClickFrame,
        [&](cad::Document& document) { WriteLengthOfPick(session, palette, document); });
}

}  // namespace tools
