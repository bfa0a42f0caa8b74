// The segment a pick designates: a line, or the segment of a lightweight polyline nearest the
// pick. Other entities designate none.
#pragma once

#include <optional>

#include "cad/automation.h"
#include "geom/acad_types.h"

namespace tools {

struct PickedSegment {
    geom::TAcadPoint start;  // a line's start, a polyline segment's start vertex
    geom::TAcadPoint end;
    geom::TAcadPoint pickPoint;
    // On a polyline: the foot of the perpendicular from the pick on the segment.
    std::optional<geom::TAcadPoint> polylineFoot;
};

// None for entities other than lines and lightweight polylines, and for a polyline without a
// segment near the pick. Failing calls propagate.
std::optional<PickedSegment> SegmentOfPick(cad::Document& document, const cad::PickedEntity& pick);

// Asks for an entity with prompt and takes its segment. Cancelling propagates as cad::Cancelled.
std::optional<PickedSegment> PickSegment(cad::Document& document, const char* prompt);

}  // namespace tools
