// The straight pieces a boundary may run along: model-space lines, polyline segments as chords,
// circles and arcs as short chords, in world plan coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "host/model/drawing.h"
#include "host/model/geometry.h"

namespace host::boundary {

// Chords per full turn of a circle or arc; an arc gets at least one.
inline constexpr int kChordsPerTurn = 64;

// The pieces of the live model-space entities on visible layers (neither frozen nor off). Lines,
// lightweight polylines (a bulge is taken as its chord, closed ones with their closing segment),
// circles and arcs. Other entities bound nothing. Pieces with a coordinate that is not finite are
// left out.
std::vector<Segment> PlanSegments(const Drawing& drawing);

// Changes whenever a layer is frozen, thawed, turned off or on, added or renamed: what
// PlanSegments reads besides the geometry.
std::uint64_t LayerVisibilitySignature(const Drawing& drawing);

}  // namespace host::boundary
