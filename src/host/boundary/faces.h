// The bounded faces of a planar graph, with dangling pieces and cut edges left out.
#pragma once

#include <vector>

#include "host/boundary/noding.h"
#include "host/model/geometry.h"

namespace host::boundary {

// One bounded face: its outer ring, counter-clockwise. A ring may touch itself at a node where an
// island meets the face's outer boundary in one point.
struct FaceRing {
    std::vector<int> nodes;  // into PlanarGraph::nodes, the closing node not repeated
    double area = 0.0;       // positive
    Box2 box;                // in the graph's (relative) coordinates
};

// What the face search dropped, kept for diagnostics and tests.
struct FaceDiagnostics {
    int dangles = 0;   // edges pruned because one of their ends led nowhere
    int cutEdges = 0;  // edges with the same face on both sides (a bridge to an island)
};

// Edges whose end is free (repeatedly, so a dangling chain goes whole) and edges that bridge two
// otherwise separate parts bound no face; they are removed first. Every remaining edge then lies
// on two rings, and the rings with the face on their left are the bounded faces.
std::vector<FaceRing> BoundedFaces(const PlanarGraph& graph,
                                   FaceDiagnostics* diagnostics = nullptr);

// Crossing-number test of p (in the graph's relative coordinates) against a closed ring.
bool RingContains(const PlanarGraph& graph, const std::vector<int>& ring, Vec2 p);

// Signed area of a closed ring, positive counter-clockwise.
double RingArea(const PlanarGraph& graph, const std::vector<int>& ring);

}  // namespace host::boundary
