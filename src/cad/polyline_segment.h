// The segment of a picked lightweight polyline nearest the pick point, read through the
// automation interface.
#pragma once

#include <optional>

#include "cad/automation.h"
#include "geom/acad_types.h"

namespace cad {

struct PolylineSegment {
    geom::TAcadPoint foot;   // of the perpendicular from the pick point; carries the pick's z
    geom::TAcadPoint segSt;  // segment start (vertex z is 0)
    geom::TAcadPoint segEd;  // segment end
};

// The segment whose perpendicular foot (on the segment) lies nearest the pick, and nearer than
// the diagonal of the drawing's extents; ties keep the earlier segment. A closed polyline's
// closing segment runs from the first vertex to the last. Bulges are ignored (arcs count as
// chords). None for polylines of fewer than three vertices. Failing calls propagate.
std::optional<PolylineSegment> PickedPolylineSegment(Document& document, const LWPolyline& polyline,
                                                     const Point3& pick);

}  // namespace cad
