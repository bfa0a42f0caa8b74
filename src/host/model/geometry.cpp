// Plan geometry of the selection engine. Every test is inclusive: touching counts as meeting, with
// a tolerance of 1e-9 relative to the coordinates' magnitude.
#include "host/model/geometry.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// The larger coordinate size of a point, used to scale the tolerance.
double Magnitude(Vec2 p) {
    return std::max(std::fabs(p.x), std::fabs(p.y));
}
// An absolute tolerance that grows with the coordinates; the added 1 keeps it at least 1e-9 near
// the origin. A magnitude of 1000 gives about 1.001e-6.
double Tolerance(double magnitude) {
    return 1e-9 * (1.0 + magnitude);
}

// The nearest point is p projected onto the line through a and b, with t clamped to the segment. A
// zero-length segment takes t = 0, giving the distance to a.
double PointSegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double len2 = Dot(ab, ab);
    double t = len2 > 0.0 ? Dot(p - a, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(p - (a + ab * t));
}

// Strictly opposite sides for both segments: a crossing through both interiors. A side test
// crosses a segment's direction with a point, so its tolerance is that segment's length times
// the distance tolerance; a long probe must not blur the side of a short segment's end.
bool ProperlyCross(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    // One scale from all four ends, so both side tests use the same distance tolerance.
    const double scale = std::max({Magnitude(p1), Magnitude(p2), Magnitude(q1), Magnitude(q2)});
    const double distance = Tolerance(scale);
    const double epsQ = distance * Length(q2 - q1);
    const double epsP = distance * Length(p2 - p1);
    // d1 and d2 place p's ends against q's line, and d3 and d4 place q's ends against p's line. A
    // value within its tolerance of zero, as when the segments are collinear or one end touches,
    // rejects the proper crossing; SegmentsMeet handles that case with its distance tests.
    const double d1 = Cross(q2 - q1, p1 - q1);
    const double d2 = Cross(q2 - q1, p2 - q1);
    const double d3 = Cross(p2 - p1, q1 - p1);
    const double d4 = Cross(p2 - p1, q2 - p1);
    return ((d1 > epsQ && d2 < -epsQ) || (d1 < -epsQ && d2 > epsQ)) &&
           ((d3 > epsP && d4 < -epsP) || (d3 < -epsP && d4 > epsP));
}

// Segments that do not cross properly meet only if some end lies within tolerance of the other
// segment. That covers touching ends, T junctions and collinear overlaps, since any overlap holds
// an end of one segment inside the other.
bool SegmentsMeet(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    if (ProperlyCross(p1, p2, q1, q2)) {
        return true;
    }
    const double eps =
        Tolerance(std::max({Magnitude(p1), Magnitude(p2), Magnitude(q1), Magnitude(q2)}));
    return PointSegmentDistance(p1, q1, q2) <= eps || PointSegmentDistance(p2, q1, q2) <= eps ||
           PointSegmentDistance(q1, p1, p2) <= eps || PointSegmentDistance(q2, p1, p2) <= eps;
}

// The angle is measured counter-clockwise from start into [0, 2π) and accepted within the sweep. A
// delta just under 2π sits just before start and is let in by the 1e-12 slack. For start 350° and
// sweep 20°, the angle 5° gives delta 15°, which is on the arc.
bool OnArcAngle(const Arc& arc, double angle) {
    if (arc.sweep >= 2.0 * kPi - 1e-12) {
        return true;
    }
    const double delta = NormalizeAngle(angle - arc.start);
    return delta <= arc.sweep + 1e-12 || delta >= 2.0 * kPi - 1e-12;
}

// When p's direction from the center falls on the arc, the nearest point is radially out, so the
// distance is |len − radius|. Otherwise it is the nearer end point. At the center of a whole
// circle there is no direction, but every point lies at the radius.
double PointArcDistance(Vec2 p, const Arc& arc) {
    const Vec2 v = p - arc.center;
    const double len = Length(v);
    if (len > 0.0 && OnArcAngle(arc, std::atan2(v.y, v.x))) {
        return std::fabs(len - arc.radius);
    }
    if (len == 0.0 && arc.sweep >= 2.0 * kPi - 1e-12) {
        return arc.radius;
    }
    return std::min(Length(p - arc.PointAt(arc.start)),
                    Length(p - arc.PointAt(arc.start + arc.sweep)));
}

// Parameters t in [0, 1] where the segment's line meets the arc's circle; transversal only when
// strict is set (no tangency, and not at the segment's ends).
std::vector<double> CircleHits(const Arc& arc, Vec2 a, Vec2 b, double eps, bool strict) {
    // Solves |a + t·dir − center|² = r² as qa t² + qb t + qc = 0. For a = (−2, 0), b = (2, 0) and
    // a unit circle at the origin: qa = 16, qb = −16, qc = 3, disc = 64, giving t = 0.25 and 0.75,
    // the points (∓1, 0).
    std::vector<double> hits;
    const Vec2 dir = b - a;
    const Vec2 f = a - arc.center;
    const double qa = Dot(dir, dir);
    // A zero-length segment has no line, so it gives no hits; ArcMeetsSegment still tests its
    // point against the arc by distance.
    if (qa == 0.0) {
        return hits;
    }
    const double qb = 2.0 * Dot(f, dir);
    const double qc = Dot(f, f) - arc.radius * arc.radius;
    const double disc = qb * qb - 4.0 * qa * qc;
    const double discEps = 4.0 * qa * 2.0 * arc.radius * eps;
    // Strict mode needs disc above a positive margin, so tangents are refused. Otherwise a disc
    // slightly negative still counts, and clamping it to zero below gives a double root at the
    // touching point.
    if (disc < (strict ? discEps : -discEps)) {
        return hits;
    }
    const double root = std::sqrt(std::max(disc, 0.0));
    // eps / |dir| is the distance tolerance in units of t. Strict mode narrows [0, 1] by it, so
    // ends on the circle are refused; otherwise it widens [0, 1].
    const double tEps = strict ? eps / std::sqrt(qa) : -eps / std::sqrt(qa);
    for (double t : {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)}) {
        if (t >= tEps && t <= 1.0 - tEps) {
            hits.push_back(t);
        }
    }
    return hits;
}

// The scale uses the center's magnitude plus the radius to bound the arc's coordinates.
bool ArcMeetsSegment(const Arc& arc, Vec2 a, Vec2 b) {
    const double eps =
        Tolerance(std::max({Magnitude(a), Magnitude(b), Magnitude(arc.center) + arc.radius}));
    for (double t : CircleHits(arc, a, b, eps, false)) {
        const Vec2 p = a + (b - a) * t;
        if (OnArcAngle(arc, std::atan2(p.y - arc.center.y, p.x - arc.center.x))) {
            return true;
        }
    }
    // With no line hit on the arc, the two can still touch at an end: an end of the arc near the
    // segment, or an end of the segment near the arc.
    const Vec2 s = arc.PointAt(arc.start);
    const Vec2 e = arc.PointAt(arc.start + arc.sweep);
    return PointSegmentDistance(s, a, b) <= eps || PointSegmentDistance(e, a, b) <= eps ||
           PointArcDistance(a, arc) <= eps || PointArcDistance(b, arc) <= eps;
}

// Counts only transversal hits strictly inside the arc's angles, with 1e-9 radians to spare. A
// tangency or a hit at an arc end leaves the arc inside for InsidePolygon.
bool ArcProperlyCrosses(const Arc& arc, Vec2 a, Vec2 b) {
    const double eps =
        Tolerance(std::max({Magnitude(a), Magnitude(b), Magnitude(arc.center) + arc.radius}));
    for (double t : CircleHits(arc, a, b, eps, true)) {
        const Vec2 p = a + (b - a) * t;
        const double angle = std::atan2(p.y - arc.center.y, p.x - arc.center.x);
        const double delta = NormalizeAngle(angle - arc.start);
        const bool whole = arc.sweep >= 2.0 * kPi - 1e-12;
        if (whole || (delta > 1e-9 && delta < arc.sweep - 1e-9)) {
            return true;
        }
    }
    return false;
}

// Visits each edge of the closed polygon, the last one joining the last vertex back to the first.
// An empty polygon has no edges.
template <class Visit>
void ForEachEdge(const std::vector<Vec2>& polygon, Visit&& visit) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        visit(polygon[i], polygon[(i + 1) % polygon.size()]);
    }
}

std::vector<Vec2> QuadPolygon(const Quad& quad) {
    return {quad.corners.begin(), quad.corners.end()};
}

}  // namespace

double Length(Vec2 v) {
    return std::hypot(v.x, v.y);
}

// fmod keeps the sign of its argument, so negative remainders are lifted by 2π; −π/2 becomes 3π/2.
// A tiny negative value can round to exactly 2π after the lift, and that is mapped to 0.
double NormalizeAngle(double radians) {
    double a = std::fmod(radians, 2.0 * kPi);
    if (a < 0.0) {
        a += 2.0 * kPi;
    }
    return a >= 2.0 * kPi ? 0.0 : a;
}

// On an empty box (min +∞, max −∞) the first point becomes both min and max.
void Box2::Add(Vec2 p) {
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
}

// Skipping an empty box matters: adding its infinite corners would stretch this box to infinity.
void Box2::Add(const Box2& other) {
    if (!other.IsEmpty()) {
        Add(other.min);
        Add(other.max);
    }
}

// Closed intervals, so boxes sharing only an edge or corner intersect; an empty box intersects
// nothing.
bool Box2::Intersects(const Box2& other) const {
    return !IsEmpty() && !other.IsEmpty() && min.x <= other.max.x && other.min.x <= max.x &&
           min.y <= other.max.y && other.min.y <= max.y;
}

// An empty box contains no finite point, since its min is above its max.
bool Box2::Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

Box2 Box2::Of(Vec2 a, Vec2 b) {
    Box2 box;
    box.Add(a);
    box.Add(b);
    return box;
}

Vec2 Arc::PointAt(double angle) const {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// An arc's box is set by its two ends plus each axis extreme (0, π/2, π, 3π/2) it passes through.
// An arc from 0 over π adds the top point at π/2, giving y from 0 to r.
Box2 BoundsOf(const Primitive& primitive) {
    Box2 box;
    if (const auto* s = std::get_if<Segment>(&primitive)) {
        box.Add(s->a);
        box.Add(s->b);
    } else if (const auto* arc = std::get_if<Arc>(&primitive)) {
        box.Add(arc->PointAt(arc->start));
        box.Add(arc->PointAt(arc->start + arc->sweep));
        for (int k = 0; k < 4; ++k) {
            const double angle = k * kPi / 2.0;
            if (OnArcAngle(*arc, angle)) {
                box.Add(arc->PointAt(angle));
            }
        }
    } else {
        for (Vec2 c : std::get<Quad>(primitive).corners) {
            box.Add(c);
        }
    }
    return box;
}

double DistanceTo(const Primitive& primitive, Vec2 p) {
    if (const auto* s = std::get_if<Segment>(&primitive)) {
        return PointSegmentDistance(p, s->a, s->b);
    }
    if (const auto* arc = std::get_if<Arc>(&primitive)) {
        return PointArcDistance(p, *arc);
    }
    // A quad is filled, so any point inside it is at distance zero; outside, the nearest edge
    // decides.
    const auto polygon = QuadPolygon(std::get<Quad>(primitive));
    if (PointInPolygon(p, polygon)) {
        return 0.0;
    }
    double best = std::numeric_limits<double>::infinity();
    ForEachEdge(polygon,
                [&](Vec2 a, Vec2 b) { best = std::min(best, PointSegmentDistance(p, a, b)); });
    return best;
}

bool Meets(const Primitive& primitive, const Segment& segment) {
    if (const auto* s = std::get_if<Segment>(&primitive)) {
        return SegmentsMeet(s->a, s->b, segment.a, segment.b);
    }
    if (const auto* arc = std::get_if<Arc>(&primitive)) {
        return ArcMeetsSegment(*arc, segment.a, segment.b);
    }
    const auto polygon = QuadPolygon(std::get<Quad>(primitive));
    // An end inside the filled quad is enough; this also catches a segment wholly inside, which
    // meets no edge.
    if (PointInPolygon(segment.a, polygon) || PointInPolygon(segment.b, polygon)) {
        return true;
    }
    bool met = false;
    ForEachEdge(polygon,
                [&](Vec2 a, Vec2 b) { met = met || SegmentsMeet(a, b, segment.a, segment.b); });
    return met;
}

// Points within tolerance of an edge count as inside before any parity is taken.
bool PointInPolygon(Vec2 p, const std::vector<Vec2>& polygon) {
    if (polygon.empty()) {
        return false;
    }
    bool onBoundary = false;
    double magnitude = Magnitude(p);
    for (Vec2 v : polygon) {
        magnitude = std::max(magnitude, Magnitude(v));
    }
    const double eps = Tolerance(magnitude);
    ForEachEdge(polygon, [&](Vec2 a, Vec2 b) {
        onBoundary = onBoundary || PointSegmentDistance(p, a, b) <= eps;
    });
    if (onBoundary) {
        return true;
    }
    bool inside = false;
    ForEachEdge(polygon, [&](Vec2 a, Vec2 b) {
        // Ray casting toward +x. The half-open test counts a vertex on the ray once and skips
        // horizontal edges, which also keeps b.y − a.y nonzero in the division.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > p.x) {
                inside = !inside;
            }
        }
    });
    return inside;
}

bool InsidePolygon(const Primitive& primitive, const std::vector<Vec2>& polygon) {
    bool crossed = false;
    if (const auto* s = std::get_if<Segment>(&primitive)) {
        // Both ends inside and no edge properly crossing the segment; touching an edge or a vertex
        // keeps it inside.
        if (!PointInPolygon(s->a, polygon) || !PointInPolygon(s->b, polygon)) {
            return false;
        }
        ForEachEdge(polygon,
                    [&](Vec2 a, Vec2 b) { crossed = crossed || ProperlyCross(a, b, s->a, s->b); });
        return !crossed;
    }
    if (const auto* arc = std::get_if<Arc>(&primitive)) {
        // Tests the start, end and middle of the arc, then refuses any edge that crosses the arc
        // transversally inside its span.
        if (!PointInPolygon(arc->PointAt(arc->start), polygon) ||
            !PointInPolygon(arc->PointAt(arc->start + arc->sweep), polygon) ||
            !PointInPolygon(arc->PointAt(arc->start + arc->sweep / 2.0), polygon)) {
            return false;
        }
        ForEachEdge(polygon,
                    [&](Vec2 a, Vec2 b) { crossed = crossed || ArcProperlyCrosses(*arc, a, b); });
        return !crossed;
    }
    const auto quad = QuadPolygon(std::get<Quad>(primitive));
    for (Vec2 c : quad) {
        if (!PointInPolygon(c, polygon)) {
            return false;
        }
    }
    ForEachEdge(quad, [&](Vec2 qa, Vec2 qb) {
        ForEachEdge(polygon,
                    [&](Vec2 a, Vec2 b) { crossed = crossed || ProperlyCross(a, b, qa, qb); });
    });
    return !crossed;
}

// Three ways to touch: the primitive's first point is inside the polygon, which covers a primitive
// wholly inside; a filled quad holds the polygon's first vertex, which covers a polygon wholly
// inside the quad; or a polygon edge meets the primitive.
bool TouchesPolygon(const Primitive& primitive, const std::vector<Vec2>& polygon) {
    Vec2 first;
    if (const auto* s = std::get_if<Segment>(&primitive)) {
        first = s->a;
    } else if (const auto* arc = std::get_if<Arc>(&primitive)) {
        first = arc->PointAt(arc->start);
    } else {
        const Quad& quad = std::get<Quad>(primitive);
        first = quad.corners[0];
        if (!polygon.empty() && PointInPolygon(polygon[0], QuadPolygon(quad))) {
            return true;
        }
    }
    if (PointInPolygon(first, polygon)) {
        return true;
    }
    bool met = false;
    ForEachEdge(polygon, [&](Vec2 a, Vec2 b) { met = met || Meets(primitive, Segment{a, b}); });
    return met;
}

// The corners run counter-clockwise from the lower-left corner, whichever two opposite corners are
// given.
std::vector<Vec2> RectanglePolygon(Vec2 corner1, Vec2 corner2) {
    const Box2 box = Box2::Of(corner1, corner2);
    return {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
}

cad::Point3 Xform::Apply(const cad::Point3& p) const {
    return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, sz * p.z + tz};
}

// A rotation with uniform scale has the matrix [[a, −c], [c, a]], so a = d and b = −c. The
// mirrored form [[a, c], [c, −a]] has a = −d and b = c. The tolerance is relative to the largest
// coefficient.
bool Xform::IsSimilarity() const {
    const double eps = 1e-9 * std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    if (Mirrors()) {
        return std::fabs(a + d) <= eps && std::fabs(b - c) <= eps;
    }
    return std::fabs(a - d) <= eps && std::fabs(b + c) <= eps;
}

// For a similarity the determinant is ±s², so its square root is the scale.
double Xform::UniformScale() const {
    return std::sqrt(std::fabs(Det()));
}

// The direction of (a, c), the image of the x axis.
double Xform::RotationAngle() const {
    return std::atan2(c, a);
}

Xform Xform::Translation(const cad::Point3& delta) {
    Xform x;
    x.tx = delta.x;
    x.ty = delta.y;
    x.tz = delta.z;
    return x;
}

Xform Xform::Rotation(Vec2 base, double angle) {
    Xform x;
    // Most references and texts are not turned; a zero angle keeps its sign in the sine.
    const double cs = angle == 0.0 ? 1.0 : std::cos(angle);
    const double sn = angle == 0.0 ? angle : std::sin(angle);
    x.a = cs;
    x.b = -sn;
    x.c = sn;
    x.d = cs;
    // Maps p to R·p + (base − R·base), so base stays fixed. For π/2 about (1, 0): tx = 1 and ty =
    // −1, and (1, 0) maps to itself.
    x.tx = base.x - (cs * base.x - sn * base.y);
    x.ty = base.y - (sn * base.x + cs * base.y);
    return x;
}

Xform Xform::Scaling(double sx, double sy, double szz) {
    Xform x;
    x.a = sx;
    x.d = sy;
    x.sz = szz;
    return x;
}

// The inner translation is carried through outer's linear part before outer's own translation is
// added; z composes the same way.
Xform Compose(const Xform& o, const Xform& i) {
    Xform r;
    r.a = o.a * i.a + o.b * i.c;
    r.b = o.a * i.b + o.b * i.d;
    r.c = o.c * i.a + o.d * i.c;
    r.d = o.c * i.b + o.d * i.d;
    r.tx = o.a * i.tx + o.b * i.ty + o.tx;
    r.ty = o.c * i.tx + o.d * i.ty + o.ty;
    r.sz = o.sz * i.sz;
    r.tz = o.sz * i.tz + o.tz;
    return r;
}

// A normal of (0, 0, −1) is not default; only a positive z with no x or y is.
bool IsDefaultNormal(const cad::Point3& n) {
    return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0.0;
}

Xform OcsToWorld(const cad::Point3& normal, double elevation) {
    Xform x;
    const double len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // A zero-length normal is also treated as the default.
    if (IsDefaultNormal(normal) || len == 0.0) {
        x.tz = 0.0;
        return x;
    }
    const cad::Point3 n{normal.x / len, normal.y / len, normal.z / len};
    const auto cross = [](const cad::Point3& u, const cad::Point3& v) {
        return cad::Point3{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    };
    const auto unit = [](cad::Point3 v) {
        const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return cad::Point3{v.x / l, v.y / l, v.z / l};
    };
    // The arbitrary axis algorithm of the DXF reference.
    const cad::Point3 ax = (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0)
                               ? unit(cross({0.0, 1.0, 0.0}, n))
                               : unit(cross({0.0, 0.0, 1.0}, n));
    // Normalising n × ax gives the unit y axis that completes the frame.
    const cad::Point3 ay = unit(cross(n, ax));
    // The plan components of the OCS x and y axes form the columns of the linear part. The
    // elevation moves the plane along the normal, and z keeps only n.z as its scale.
    x.a = ax.x;
    x.b = ay.x;
    x.c = ax.y;
    x.d = ay.y;
    x.tx = elevation * n.x;
    x.ty = elevation * n.y;
    x.sz = n.z;
    return x;
}

void AppendTransformed(const Primitive& primitive, const Xform& xf, std::vector<Primitive>& out) {
    if (const auto* s = std::get_if<Segment>(&primitive)) {
        out.push_back(Segment{xf.Apply(s->a), xf.Apply(s->b)});
    } else if (const auto* q = std::get_if<Quad>(&primitive)) {
        Quad mapped;
        for (std::size_t i = 0; i < 4; ++i) {
            mapped.corners[i] = xf.Apply(q->corners[i]);
        }
        out.push_back(mapped);
    } else {
        const Arc& arc = std::get<Arc>(primitive);
        if (xf.IsSimilarity()) {
            const double phi = xf.RotationAngle();
            // A mirror reverses direction, so the new counter-clockwise start is the image of the
            // old end. For a flip in y (φ = 0), an arc from 0 over π/2 starts at −π/2, which
            // normalises to 3π/2.
            const double start = xf.Mirrors() ? phi - arc.start - arc.sweep : arc.start + phi;
            out.push_back(Arc{xf.Apply(arc.center), arc.radius * xf.UniformScale(),
                              NormalizeAngle(start), arc.sweep});
            return;
        }
        // Chords at 64 per whole turn, with at least 8: a sweep of π gives 32, and π/4 gives 8.
        const int pieces = std::max(8, static_cast<int>(std::ceil(arc.sweep / (2.0 * kPi) * 64.0)));
        Vec2 previous = xf.Apply(arc.PointAt(arc.start));
        for (int k = 1; k <= pieces; ++k) {
            const Vec2 next = xf.Apply(arc.PointAt(arc.start + arc.sweep * k / pieces));
            out.push_back(Segment{previous, next});
            previous = next;
        }
    }
}

}  // namespace host
