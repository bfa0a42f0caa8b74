// Noding: turns loose segments that overlap, cross, touch or nearly touch into a planar graph
// whose edges meet only at shared nodes.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "host/model/geometry.h"

namespace host::boundary {

struct PlanarGraph {
    // Node coordinates are relative to origin, so that the arithmetic on surveyed coordinates of
    // six or seven digits keeps its precision near the pick.
    Vec2 origin;
    std::vector<Vec2> nodes;
    // Undirected edges (u < v), each once, in ascending order.
    std::vector<std::pair<int, int>> edges;
    // Per edge, the curve its segment was a chord of (an index the caller gave), or -1 for a
    // straight piece; where pieces overlap, the straight one wins, then the lowest curve.
    std::vector<int> edgeCurves;
    double tolerance = 0.0;

    // The curve of the edge between two nodes, -1 when straight or absent.
    int CurveOf(int u, int v) const;
};

// The snapping distance for a set of segments: a billionth of the larger of their coordinates'
// magnitude and their extent, so that it stays far below any drawn detail yet covers the rounding
// of the coordinates themselves.
double SnapTolerance(std::span<const Segment> segments);

// Ends closer than tolerance become one node, an end within tolerance of another segment splits
// it there, crossings split both segments, and overlapping collinear stretches become one edge.
// Segments shorter than tolerance vanish. Runs in time about linear in the number of segments and
// crossings: pairs are only tried within the cells of a grid the segments pass through.
// curves, when given, holds one curve index per segment (-1 for straight ones).
PlanarGraph NodeSegments(std::span<const Segment> segments, double tolerance,
                         std::span<const int> curves = {});

}  // namespace host::boundary
