// Division of a closed polygon into triangles by cutting ears, and the plane tests it rests on.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "geom/acad_types.h"

namespace division {

// 60 degrees: the ear tip chosen is the vertex whose angle is nearest to it.
inline constexpr long double kTargetAngle = 1.0471975511965977461L;
// Two points are one when x and y each differ by less; an intersection this near a segment's end
// is at that end.
inline constexpr long double kPointTolerance = 0.001L;

// Called with each diagonal the moment it is accepted, so that the caller can draw it at once.
using DiagonalSink = std::function<void(const geom::TAcadPoint& from, const geom::TAcadPoint& to)>;

struct Triangulation {
    // True when the division is complete; triangles then holds nVert - 2 triangles.
    bool ok = false;
    // In the order found, each ear as (diagonal start, tip, diagonal end), the last triangle as
    // the three remaining vertices in working order. Not to be used when ok is false.
    std::vector<geom::TAcadTriangle> triangles;
    // Passes run; capped at 4 * nVert.
    long long passes = 0;
};

// Divides the polygon of the first nVert entries of boundary (either orientation, closing edge
// implied) into triangles. The ray of the inside test is 10 * viewSize long, so viewSize must
// cover the polygon. Diagonals handed to onDiagonal before a failure stay handed out; an
// exception from onDiagonal ends the division and reaches the caller.
Triangulation TriangulatePolygon(std::span<const geom::TAcadPoint> boundary, int nVert,
                                 double viewSize, const DiagonalSink& onDiagonal = {});

// Whether a-c may be cut: its midpoint lies inside both polygons and it crosses neither.
bool IsValidDiagonal(geom::TAcadPoint a, geom::TAcadPoint c,
                     std::span<const geom::TAcadPoint> working, int nWork,
                     std::span<const geom::TAcadPoint> boundary, int nVert, double viewSize);

// Whether p lies inside the polygon of the first n entries, by the crossings of a ray going
// rayLength straight up from p. A crossing within kPointTolerance of an edge's end counts half.
bool PointInPolygon(geom::TAcadPoint p, std::span<const geom::TAcadPoint> polygon, int n,
                    double rayLength);

// Whether a-b crosses an edge of the polygon of the first n entries at a point farther than
// kPointTolerance from both a and b. Edges lying on the line of a-b are not seen.
bool SegmentCrossesPolygon(geom::TAcadPoint a, geom::TAcadPoint b,
                           std::span<const geom::TAcadPoint> polygon, int n);

// The entry at index i modulo n; i may be negative. A point at the origin when n <= 0.
geom::TAcadPoint CyclicVertex(std::span<const geom::TAcadPoint> list, int i, int n);

// Whether one of the first n entries is within kPointTolerance of p in both x and y.
bool PointInList(geom::TAcadPoint p, std::span<const geom::TAcadPoint> list, int n);

// Removes the first of the first n entries that matches p as PointInList does, moving the
// entries behind it down one place; returns the new count (n when none matches).
int RemovePoint(geom::TAcadPoint p, std::span<geom::TAcadPoint> list, int n);

}  // namespace division
