// The straight pieces a boundary may run along, in world plan coordinates: the curves a CAD
// program's boundary takes, arcs as short chords that remember their arc.
#pragma once

#include <cstdint>
#include <vector>

#include "host/model/drawing.h"
#include "host/model/geometry.h"

namespace host::boundary {

// Chords per full turn of a circle or arc; an arc gets at least one.
inline constexpr int kChordsPerTurn = 64;

// Chords with the arcs they were cut from.
struct PlanCurves {
    std::vector<Segment> segments;
    std::vector<int> curves;  // per segment: its arc in arcs, or -1 for a straight piece
    std::vector<Arc> arcs;
};

// The pieces of the live model-space entities on visible layers (neither frozen nor off): lines,
// lightweight and old-style polylines (bulges as arcs, closed ones with their closing segment),
// circles, arcs, ellipses and splines (as short chords), and the same drawn inside block
// references. Other entities bound nothing. Pieces with a coordinate that is not finite are left
// out.
PlanCurves PlanPieces(const Drawing& drawing);
std::vector<Segment> PlanSegments(const Drawing& drawing);

// Changes whenever a layer is frozen, thawed, turned off or on, added or renamed: what
// PlanSegments reads besides the geometry.
std::uint64_t LayerVisibilitySignature(const Drawing& drawing);

}  // namespace host::boundary
