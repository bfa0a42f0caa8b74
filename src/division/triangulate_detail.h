// Internals of the ear cutting shared by its two engines: the per-edge tests and both engines.
#pragma once

#include <span>

#include "division/triangulate.h"
#include "geom/acad_types.h"

namespace division::detail {

// What the upward ray from p to rayEnd scores on the edge st-ed, in half crossings: 0 when it
// misses, 1 when it meets the edge within kPointTolerance of an end, 2 otherwise.
int RayCrossingHalves(geom::TAcadPoint p, geom::TAcadPoint rayEnd, geom::TAcadPoint st,
                      geom::TAcadPoint ed);

// Whether a-b meets the edge st-ed farther than kPointTolerance from both a and b.
bool SegmentCrossesEdge(geom::TAcadPoint a, geom::TAcadPoint b, geom::TAcadPoint st,
                        geom::TAcadPoint ed);

// The count of half crossings rounded half up, odd or not.
inline bool IsInsideCount(long long halves) {
    return (halves + 1) / 2 % 2 == 1;
}

// The procedure step by step on arrays, rescanning everything each pass: O(n^2) per call at
// best. Kept as the reference the indexed engine is checked against, and for input it declines.
Triangulation TriangulatePlain(std::span<const geom::TAcadPoint> boundary, double viewSize,
                               const DiagonalSink& onDiagonal);

// The same procedure with the same results, with cached angles, a tip tree and edge indexes:
// about O(n log n) plus the edges near each diagonal tried. Returns false without calling
// onDiagonal for input it leaves to TriangulatePlain: fewer than 4 vertices, coordinates not
// finite or beyond 1e12, a ray that is not finite. Inside tests walk along the ray until the
// walks prove long, then use indexes wherever the ray passes clear of vertices and edges;
// clearRaysFromStart uses them from the first test (the same results, for tests on small input).
bool TriangulateIndexed(std::span<const geom::TAcadPoint> boundary, double viewSize,
                        const DiagonalSink& onDiagonal, Triangulation& result,
                        bool clearRaysFromStart = false);

}  // namespace division::detail
