// Side length labels.
#include "annotate/side_length.h"

#include "cad/guards.h"
#include "geom/geometry.h"
#include "geom/rounding.h"

namespace annotate {

namespace {

using geom::kPi;

// The crossing window spanned by two corners, filled with the single-line texts it meets.
int TextsCrossing(cad::SelectionSet& set, const std::array<cad::Point3, 2>& corners) {
    // Group code 0 is matched against TEXT. The set is cleared first so that each call counts only
    // what its own window meets.
    const cad::GroupData onlyTexts{{0}, {std::string("TEXT")}};
    set.Clear();
    set.Select(cad::SelectMode::CrossingWindow, corners[0], corners[1], onlyTexts);
    return set.Count();
}

// The label, with its check windows only when asked: they cost four sines and cosines a side.
SideLabel Place(const geom::TAcadPoint& p1, const geom::TAcadPoint& p2, double textHeight,
                const cad::AngleSettings& angles, bool windows) {
    SideLabel label;
    const geom::TAcadPoint mid = geom::MidPoint(p1, p2);
    label.midPoint = ToPoint3(mid);

    // Decided on the unrounded direction so that straight down (3*pi/2, also the direction of
    // coincident points) turns exactly onto straight up.
    const long double direction = geom::PointAngle(p1, p2);
    // Directions in (pi/2, 3pi/2] are turned by pi. For example, pi becomes 0 and 3pi/2 becomes
    // pi/2, while pi/2 itself stays unchanged.
    const bool leftward = direction > kPi / 2 && direction <= 3 * kPi / 2;
    label.angle = static_cast<double>(leftward ? direction - kPi : direction);
    // With angleDirection 1 the rotation is angleBase minus the angle, otherwise angleBase plus
    // it.
    label.rotation = angles.angleDirection == 1 ? angles.angleBase - label.angle
                                                : angles.angleBase + label.angle;
    // The length is kept unrounded; rounding and scaling happen only when the text is written.
    label.length = static_cast<double>(geom::PointDistance(p1, p2));
    if (!windows) {
        return label;
    }

    const double h = textHeight;
    // The two window corners sit h ahead of and h behind the midpoint along the side, both shifted
    // h/2 across it: to the positive side for the left window and the negative side for the right.
    const double across = label.angle + static_cast<double>(kPi / 2);
    const geom::TAcadPoint before = geom::PolarPoint(mid, label.angle, h);
    const geom::TAcadPoint after = geom::PolarPoint(mid, label.angle, -h);
    label.leftWindow = {ToPoint3(geom::PolarPoint(before, across, h / 2)),
                        ToPoint3(geom::PolarPoint(after, across, h / 2))};
    label.rightWindow = {ToPoint3(geom::PolarPoint(before, across, -h / 2)),
                         ToPoint3(geom::PolarPoint(after, across, -h / 2))};
    return label;
}

}  // namespace

SideLabel PlaceSideLabel(const geom::TAcadPoint& p1, const geom::TAcadPoint& p2, double textHeight,
                         const cad::AngleSettings& angles) {
    // Always computes the windows, whatever the caller does with them.
    return Place(p1, p2, textHeight, angles, true);
}

void WriteSideLength(const Target& target, const geom::TAcadPoint& p1, const geom::TAcadPoint& p2,
                     const LengthStyle& style, bool checkExisting) {
    // The windows are computed only with checkExisting; without it they keep their default values
    // and are never read.
    const SideLabel label = Place(p1, p2, style.textHeight, style.angles, checkExisting);

    if (checkExisting) {
        // One temporary set serves both windows and is deleted before any return.
        cad::SelectionSetGuard set = cad::NewTempSelectionSet(target.document);
        const int left = TextsCrossing(*set, label.leftWindow);
        const int right = TextsCrossing(*set, label.rightWindow);
        set.Delete();
        // A text crossing either window is enough to skip this side.
        if (left != 0 || right != 0) {
            return;  // a neighbour's label (or its number) already stands here
        }
    }

    cad::PlacedText placed;
    // The digits (Keta1) and rounding mode (Marume1) are read from the palette at each write. The
    // length is divided by scale first, so 12.345 with scale 10 is rounded from 1.2345.
    placed.text = geom::RoundToText(target.palette.Keta1(), target.palette.Marume1(),
                                    label.length / style.scale);
    placed.insertion = label.midPoint;
    placed.height = style.textHeight;
    placed.rotation = label.rotation;
    // Bottom-centre alignment on the midpoint sets the text on the side itself.
    placed.alignment = cad::acAlignmentBottomCenter;
    placed.alignmentPoint = label.midPoint;
    placed.layer = style.layer;
    const auto written = target.document.ModelSpace()->AddPlacedText(placed);
    target.Record(*written);
}

void WriteTriangleLengths(const Target& target, const geom::TAcadTriangle& triangle,
                          const LengthStyle& style) {
    // The order matters: each side looks for texts already written, including those written for
    // this triangle's earlier sides, so a side shared with a labelled neighbour is skipped.
    WriteSideLength(target, triangle.p1, triangle.p2, style, true);
    WriteSideLength(target, triangle.p2, triangle.p3, style, true);
    WriteSideLength(target, triangle.p3, triangle.p1, style, true);
}

}  // namespace annotate
