// Ear cutting of a closed polygon: the plane tests and the procedure as it runs on arrays.
#include "division/triangulate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "division/triangulate_detail.h"
#include "geom/geometry.h"

namespace division {

using geom::TAcadPoint;
using geom::TAcadTriangle;

namespace {

// Counts past a list's end are taken as its length.
int Clamped(int n, std::size_t size) {
    // The upper bound is first limited to 2^30 so that the cast to int cannot overflow, and a
    // negative count becomes 0. For example, n = 10 with a list of 4 gives 4.
    return std::clamp(n, 0, static_cast<int>(std::min<std::size_t>(size, 1u << 30)));
}

// Only x and y are compared, so z plays no part in matching. Each difference must be strictly
// below the tolerance.
bool SameXY(TAcadPoint a, TAcadPoint b) {
    return std::fabs(a.x - b.x) < kPointTolerance && std::fabs(a.y - b.y) < kPointTolerance;
}

}  // namespace

namespace detail {

int RayCrossingHalves(TAcadPoint p, TAcadPoint rayEnd, TAcadPoint st, TAcadPoint ed) {
    TAcadPoint x;
    if (!geom::IntersectLines(p, rayEnd, st, ed, true, x)) {
        return 0;
    }
    // A ray through a vertex meets the edge ending there (a segment's start is no hit); the half
    // then rounds up to a whole crossing.
    return geom::PointDistance(x, st) < kPointTolerance ||
                   geom::PointDistance(x, ed) < kPointTolerance
               ? 1
               : 2;
}

// A crossing within tolerance of a or b is not counted. This lets a diagonal touch the polygon at
// its own two ends.
bool SegmentCrossesEdge(TAcadPoint a, TAcadPoint b, TAcadPoint st, TAcadPoint ed) {
    TAcadPoint x;
    return geom::IntersectLines(a, b, st, ed, true, x) &&
           geom::PointDistance(a, x) > kPointTolerance &&
           geom::PointDistance(b, x) > kPointTolerance;
}

Triangulation TriangulatePlain(std::span<const TAcadPoint> boundary, double viewSize,
                               const DiagonalSink& onDiagonal) {
    // The working array shrinks from the back as tips are removed. nWork counts its live prefix,
    // and RemovePoint shifts the later entries down, so that prefix stays in boundary order.
    const int nVert = static_cast<int>(boundary.size());
    std::vector<TAcadPoint> working(boundary.begin(), boundary.end());
    int nWork = nVert;
    std::vector<TAcadPoint> skip;  // tips that failed since the last accepted ear
    Triangulation result;

    const auto vertex = [&](int k) { return CyclicVertex(working, k, nWork); };
    const auto valid = [&](TAcadPoint a, TAcadPoint c) {
        return IsValidDiagonal(a, c, working, nWork, boundary, nVert, viewSize);
    };
    const auto accept = [&](TAcadPoint from, TAcadPoint tip, TAcadPoint to) {
        if (onDiagonal) {
            onDiagonal(from, to);
        }
        result.triangles.push_back(TAcadTriangle{from, tip, to});
    };

    // One pass: an ear at the tip nearest 60 degrees, then up to two more beside it.
    const auto pass = [&] {
        int best = -1;
        double bestDev = 0.0;
        // The strict < keeps the lowest index on ties. The indexed engine's tip tree has to match
        // this.
        for (int i = 0; i < nWork; ++i) {
            if (PointInList(working[i], skip, static_cast<int>(skip.size()))) {
                continue;
            }
            const double dev = static_cast<double>(std::fabs(
                geom::VertexAngle(vertex(i - 1), vertex(i), vertex(i + 1)) - kTargetAngle));
            if (best < 0 || dev < bestDev) {
                best = i;
                bestDev = dev;
            }
        }
        // With every vertex skipped, best stays -1 and the tip is the last vertex.
        const TAcadPoint a = vertex(best - 1);
        const TAcadPoint b = vertex(best);
        const TAcadPoint c = vertex(best + 1);
        // Input of fewer than three vertices returns here on every pass until the pass cap ends
        // the loop, so ok stays false.
        if (nWork <= 3) {
            return;
        }
        if (!valid(a, c)) {
            // The skip list holds points, so every vertex lying at b's place is passed over until
            // the next accepted ear.
            skip.push_back(b);
            return;
        }
        // A cut changes the neighbours' angles, so tips that failed before are tried again.
        skip.clear();
        accept(a, b, c);

        // The four points are read before b is removed, while best still indexes the ring around
        // the ear.
        const TAcadPoint w[4] = {vertex(best - 2), a, c, vertex(best + 2)};
        const long double a1 = geom::VertexAngle(w[0], w[1], w[2]);  // A's angle once B is gone
        const long double a2 = geom::VertexAngle(w[1], w[2], w[3]);  // C's angle once B is gone
        nWork = RemovePoint(b, working, nWork);
        // The neighbour whose new angle is nearer 60 degrees is cut next. On equal deviations the
        // cut goes toward C. For example, deviations of 0.1 at A and 0.3 at C cut A with the
        // diagonal w[0]-c, then C with w[0]-w[3].
        const bool towardA = std::fabs(a2 - kTargetAngle) > std::fabs(a1 - kTargetAngle);
        const TAcadPoint q0 = towardA ? w[0] : w[3];
        const TAcadPoint q1 = towardA ? w[1] : w[2];
        const TAcadPoint q2 = towardA ? w[2] : w[1];
        const TAcadPoint q3 = towardA ? w[3] : w[0];

        if (nWork <= 3 || !valid(q0, q2)) {
            return;
        }
        accept(q0, q1, q2);
        nWork = RemovePoint(q1, working, nWork);

        if (nWork <= 3 || !valid(q0, q3)) {
            return;
        }
        accept(q0, q2, q3);
        nWork = RemovePoint(q2, working, nWork);
    };

    // Every pass counts, including those that only skip a tip. So a polygon that can never be
    // reduced to three vertices stops after 4 * nVert passes.
    const long long passCap = 4LL * nVert;
    while (nWork != 3 && result.passes != passCap) {
        pass();
        ++result.passes;
    }
    if (nWork == 3) {
        result.triangles.push_back(TAcadTriangle{working[0], working[1], working[2]});
        result.ok = true;
    }
    return result;
}

}  // namespace detail

Triangulation TriangulatePolygon(std::span<const TAcadPoint> boundary, int nVert, double viewSize,
                                 const DiagonalSink& onDiagonal) {
    // The indexed engine is tried first. When it declines the input, the plain procedure runs on
    // the same clamped prefix.
    const auto polygon = boundary.first(Clamped(nVert, boundary.size()));
    Triangulation result;
    if (detail::TriangulateIndexed(polygon, viewSize, onDiagonal, result)) {
        return result;
    }
    return detail::TriangulatePlain(polygon, viewSize, onDiagonal);
}

bool IsValidDiagonal(TAcadPoint a, TAcadPoint c, std::span<const TAcadPoint> working, int nWork,
                     std::span<const TAcadPoint> boundary, int nVert, double viewSize) {
    const TAcadPoint m = geom::MidPoint(a, c);
    const double rayLength = 10 * viewSize;
    // The midpoint must lie inside both the working ring, which no longer contains the triangles
    // already cut, and the original boundary.
    return PointInPolygon(m, working, nWork, rayLength) &&
           PointInPolygon(m, boundary, nVert, rayLength) &&
           !SegmentCrossesPolygon(a, c, working, nWork) &&
           !SegmentCrossesPolygon(a, c, boundary, nVert);
}

bool PointInPolygon(TAcadPoint p, std::span<const TAcadPoint> polygon, int n, double rayLength) {
    n = Clamped(n, polygon.size());
    const TAcadPoint rayEnd{p.x, p.y + rayLength, p.z};
    long long halves = 0;
    for (int i = 0; i < n; ++i) {
        // The modulo closes the polygon with its last edge. With n = 0 no edge is scored and the
        // point is outside.
        halves += detail::RayCrossingHalves(p, rayEnd, polygon[i], polygon[(i + 1) % n]);
    }
    // Half crossings round up before the parity is taken. For example, 2 halves round to one
    // crossing, which is inside. 3 halves (one full crossing and a vertex touch) round to 2, which
    // is outside.
    return detail::IsInsideCount(halves);
}

bool SegmentCrossesPolygon(TAcadPoint a, TAcadPoint b, std::span<const TAcadPoint> polygon, int n) {
    n = Clamped(n, polygon.size());
    for (int i = 0; i < n; ++i) {
        if (detail::SegmentCrossesEdge(a, b, polygon[i], polygon[(i + 1) % n])) {
            return true;
        }
    }
    return false;
}

TAcadPoint CyclicVertex(std::span<const TAcadPoint> list, int i, int n) {
    n = Clamped(n, list.size());
    if (n == 0) {
        return {};
    }
    // C++ keeps the sign of i in the remainder, so it is shifted into range. For example, i = -1
    // with n = 5 gives -1, then 4.
    const int k = i % n;
    return list[k < 0 ? k + n : k];
}

bool PointInList(TAcadPoint p, std::span<const TAcadPoint> list, int n) {
    const auto entries = list.first(Clamped(n, list.size()));
    return std::any_of(entries.begin(), entries.end(),
                       [&](const TAcadPoint& q) { return SameXY(q, p); });
}

int RemovePoint(TAcadPoint p, std::span<TAcadPoint> list, int n) {
    n = Clamped(n, list.size());
    const auto entries = list.first(n);
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const TAcadPoint& q) { return SameXY(q, p); });
    if (it == entries.end()) {
        return n;
    }
    // The entries after the match move down one place. The last old slot stays beyond the returned
    // count and is ignored from then on.
    std::move(it + 1, entries.end(), it);
    return n - 1;
}

}  // namespace division
