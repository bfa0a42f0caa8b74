// Two-side designation.
#include "tools/two_sides.h"

#include <optional>
#include <string>

#include "annotate/number_mark.h"
#include "annotate/side_length.h"
#include "annotate/triangle.h"
#include "cad/document_helpers.h"
#include "cad/operation_frame.h"
#include "geom/geometry.h"
#include "tools/picked_segment.h"
#include "tools/texts.h"

namespace tools {

namespace {

using geom::TAcadPoint;

// True when vertex lies within kSideConnectTolerance of either end of s-e; with ends (0,0) and
// (5,0), a vertex at (5.005,0) touches and one at (5.02,0) does not.
bool Touches(const TAcadPoint& vertex, const TAcadPoint& s, const TAcadPoint& e) {
    return geom::PointDistance(vertex, s) <= kSideConnectTolerance ||
           geom::PointDistance(vertex, e) <= kSideConnectTolerance;
}

// The end of s-e farther from vertex, s on a tie; it becomes one of the triangle's two other
// corners.
const TAcadPoint& FarEnd(const TAcadPoint& vertex, const TAcadPoint& s, const TAcadPoint& e) {
    return geom::PointDistance(vertex, e) > geom::PointDistance(vertex, s) ? e : s;
}

}  // namespace

void TriangleFromTwoSides(const annotate::Target& target, const TAcadPoint& s1,
                          const TAcadPoint& e1, const TAcadPoint& s2, const TAcadPoint& e2) {
    cad::Palette& palette = target.palette;
    annotate::LengthStyle lengths;
    lengths.textHeight = palette.SideTextHeight();
    lengths.scale = palette.ScaleFactor();
    // The palette's values are read first; with the CAD program gone, the function returns without
    // a message.
    if (!cad::IsCadRunning(target.session)) {
        return;
    }
    lengths.angles = cad::ReadAngleSettings(target.document);

    TAcadPoint vertex;
    // The crossing of the two sides' lines must lie near an end of both sides, so sides that cross
    // in their middles or end apart get the message.
    if (!geom::IntersectLines(s1, e1, s2, e2, false, vertex) || !Touches(vertex, s1, e1) ||
        !Touches(vertex, s2, e2)) {
        palette.ShowMessage(kMessageCaption, kMessageSidesApart);
        cad::BringCadToFront(target.session);
        return;
    }
    // Corner p1 is the shared vertex and p2, p3 the far ends, so p2-p3 is the third side drawn
    // next.
    const geom::TAcadTriangle triangle{vertex, FarEnd(vertex, s1, e1), FarEnd(vertex, s2, e2)};

    const std::string sideLayer = palette.SideLayer();
    cad::EnsureLayer(target.document, sideLayer, false);
    annotate::DrawSideLine(target, triangle.p2, triangle.p3, true, sideLayer);

    lengths.layer = palette.TextLayer();
    // A nonzero area method writes a base and its height instead of the three sides: both lengths,
    // the height line and a base-height mark.
    if (palette.AreaMethod() != 0) {
        const annotate::BaseHeight parts = annotate::SplitByHeight(triangle);
        cad::EnsureLayer(target.document, lengths.layer, false);
        annotate::WriteSideLength(target, parts.apex, parts.foot, lengths, true);
        annotate::WriteSideLength(target, parts.baseSt, parts.baseEd, lengths, true);
        // The height line goes on the side-line layer, and only where none passes yet.
        annotate::DrawSideLine(target, parts.apex, parts.foot, true, sideLayer);
        // The mark takes the current counter, which is advanced once after either branch.
        const int number = palette.Counter();
        annotate::WriteBaseHeightMark(
            target, triangle, number,
            annotate::MarkStyle{palette.NumberRadius(), palette.NumberTextHeight(), lengths.angles},
            parts);
    } else {
        cad::EnsureLayer(target.document, lengths.layer, false);
        annotate::WriteTriangleLengths(target, triangle, lengths);
        const int number = palette.Counter();
        annotate::WriteNumberMark(target, triangle, number,
                                  annotate::MarkStyle{palette.NumberRadius(),
                                                      palette.NumberTextHeight(), lengths.angles});
    }
    // Only reached when the triangle was built; a refused pair leaves the number for the next
    // triangle.
    palette.SetCounter(palette.Counter() + 1);
}

// The picks are held outside the frame, so the first callback can fill them and the second, which
// builds, can read them.
void Button8Click(cad::CadSession& session, cad::Palette& palette) {
    std::optional<PickedSegment> first;
    std::optional<PickedSegment> second;
    cad::CadOperationFrame(
        session, palette, cad::kButton8ClickFrame,
        [&](cad::Document& document) {
            first = PickSegment(document, kPromptFirstSide);
            if (first) {
                second = PickSegment(document, kPromptOtherSide);
            }
        },
        [&](cad::Document& document) {
            if (first && second) {
                TriangleFromTwoSides({document, palette, session}, first->start, first->end,
                                     second->start, second->end);
            }
        });
}

}  // namespace tools
