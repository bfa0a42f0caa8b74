// Object snaps: the point on the drawing's geometry that a click near it stands for.
#pragma once

#include <optional>

#include "host/model/drawing.h"

namespace host {

// The bits of OSMODE, as the CAD program numbers them.
enum SnapModeBit : int {
    kSnapEndpoint = 1,
    kSnapMidpoint = 2,
    kSnapCenter = 4,
    kSnapNode = 8,  // a point entity: a surveyed point
    kSnapQuadrant = 16,
    kSnapIntersection = 32,
    kSnapInsertion = 64,  // of a text or a block reference
    kSnapPerpendicular = 128,
    kSnapNearest = 512,
    kSnapSuppressed = 16384,  // running snaps off (F3) with the chosen modes kept
};

enum class SnapKind {
    Endpoint,
    Midpoint,
    Center,
    Node,
    Quadrant,
    Intersection,
    Insertion,
    Perpendicular,
    Nearest,
};

struct Snap {
    Point3 point;
    SnapKind kind = SnapKind::Nearest;
};

// Drawing units per screen pixel: VIEWSIZE over the height of SCREENSIZE.
double PixelSize(const Drawing& drawing);
// The running snap modes: OSMODE, or 0 while its bit 16384 suppresses them.
int RunningSnapModes(const Drawing& drawing);
// What F3 does: flips OSMODE's bit 16384.
void ToggleRunningSnaps(Drawing& drawing);

// The snap of the given modes for a cursor, looking at model-space entities on layers that are on
// and thawed whose geometry passes within APERTURE pixels of it. Points that lie within the
// aperture themselves (end, mid, centre, node, quadrant, intersection and insertion points, the
// foot of the perpendicular from basePoint) win by their distance from the cursor; then the
// centre of a curve, the insertion point of a text or reference, or the foot of a perpendicular
// on a line under the cursor; then the nearest point on one.
// Perpendicular needs basePoint. nullopt when no mode finds a point.
std::optional<Snap> FindSnap(const Drawing& drawing, const Point3& cursor, double pixelSize,
                             int modes, const std::optional<Point3>& basePoint);

}  // namespace host
