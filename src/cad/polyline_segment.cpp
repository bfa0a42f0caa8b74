// Nearest picked polyline segment.
#include "cad/polyline_segment.h"

#include <vector>

#include "geom/geometry.h"

namespace cad {

namespace {

// Copies the three coordinates unchanged into the geometry library's point type, so the pick keeps
// its z.
geom::TAcadPoint ToAcadPoint(const Point3& point) {
    return {point.x, point.y, point.z};
}

}  // namespace

std::optional<PolylineSegment> PickedPolylineSegment(Document& document, const LWPolyline& polyline,
                                                     const Point3& pick) {
    const geom::TAcadPoint pickPoint = ToAcadPoint(pick);
    const geom::TAcadPoint extMax = ToAcadPoint(VariantToPoint(document.GetVariable("EXTMAX")));
    const geom::TAcadPoint extMin = ToAcadPoint(VariantToPoint(document.GetVariable("EXTMIN")));
    // The diagonal of the drawing's extents is the starting bound, so a pick whose nearest foot
    // lies at that distance or farther yields none.
    double best = static_cast<double>(geom::PointDistance(extMin, extMax));

    const std::vector<double> coords = polyline.Coordinates();
    // Coordinates are flat x,y pairs: [x0,y0,x1,y1,x2,y2] gives n = 3, and an odd trailing value
    // is dropped by the division.
    const std::size_t n = coords.size() / 2;
    if (n <= 2) {
        return std::nullopt;
    }
    // Vertices are read as plane points with z set to 0.
    const auto vertex = [&coords](std::size_t i) {
        return geom::TAcadPoint{coords[2 * i], coords[2 * i + 1], 0.0L};
    };

    std::optional<PolylineSegment> nearest;
    const auto consider = [&](geom::TAcadPoint st, geom::TAcadPoint ed) {
        geom::TAcadPoint foot;
        // Segments with no foot on them are skipped, not measured by their nearer end.
        if (!geom::PerpendicularFoot(pickPoint, st, ed, true, foot)) {
            return;
        }
        const auto distance = static_cast<double>(geom::PointDistance(pickPoint, foot));
        if (distance < best) {
            best = distance;
            nearest = PolylineSegment{foot, st, ed};
        }
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        consider(vertex(i), vertex(i + 1));
    }
    // The closing segment is tried last, so it wins only when strictly nearer than every open
    // segment.
    if (polyline.Closed()) {
        consider(vertex(0), vertex(n - 1));
    }
    return nearest;
}

}  // namespace cad
