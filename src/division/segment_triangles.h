// The triangles that three segments close: segments i < j < k where i and j meet at an end and k
// joins their other ends.
#pragma once

#include <span>
#include <vector>

#include "geom/acad_types.h"

namespace division {

// Ends of the first pair meet when their plan distance is below this; ends of the closing
// segment when x and y each differ by less.
inline constexpr double kEndTolerance = 0.001;

// Every triangle (X1, X2, X3) in the order of (i, j, k): X1 the corner i and j share (taken from
// i), X2 the other end of i, X3 the other end of j. Where several end pairs of i and j meet, the
// last of start-start, start-end, end-start, end-end decides the corners. A segment present
// twice counts twice; nothing checks that triangles overlap.
//
// The result is exactly that of trying every triple in order, but candidates come from a hash of
// segment ends, so the time grows with the number of segments and meetings, not its cube.
std::vector<geom::TAcadTriangle> FindSegmentTriangles(std::span<const geom::TAcadLine> segments);

}  // namespace division
