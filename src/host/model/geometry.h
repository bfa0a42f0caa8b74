// Plan geometry of the selection engine: vectors, boxes, drawable primitives, their tests and the
// affine transforms of moving, rotating and inserting.
#pragma once

#include <array>
#include <limits>
#include <variant>
#include <vector>

#include "cad/automation.h"

namespace host {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, double s) {
    return {a.x * s, a.y * s};
}
inline double Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline double Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
double Length(Vec2 v);
inline Vec2 Plan(const cad::Point3& p) {
    return {p.x, p.y};
}

// An axis-aligned box; empty until a point is added.
struct Box2 {
    Vec2 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    Vec2 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

    bool IsEmpty() const { return min.x > max.x || min.y > max.y; }
    void Add(Vec2 p);
    void Add(const Box2& other);
    bool Intersects(const Box2& other) const;
    bool Contains(Vec2 p) const;
    static Box2 Of(Vec2 a, Vec2 b);
};

struct Segment {
    Vec2 a;
    Vec2 b;
};
// A counter-clockwise arc from start over sweep radians, 0 < sweep <= 2π (2π: a whole circle).
struct Arc {
    Vec2 center;
    double radius = 0.0;
    double start = 0.0;
    double sweep = 0.0;
    Vec2 PointAt(double angle) const;
};
// A filled convex quadrilateral (a text box, an arrow head); corners in order, either way round.
struct Quad {
    std::array<Vec2, 4> corners;
};
using Primitive = std::variant<Segment, Arc, Quad>;

Box2 BoundsOf(const Primitive& primitive);
double DistanceTo(const Primitive& primitive, Vec2 p);
// Fence: the primitive meets the segment (touching counts).
bool Meets(const Primitive& primitive, const Segment& segment);
// Window: the primitive lies wholly inside the closed polygon (its boundary counts as inside).
bool InsidePolygon(const Primitive& primitive, const std::vector<Vec2>& polygon);
// Crossing: some part of the primitive is inside the polygon or on its boundary.
bool TouchesPolygon(const Primitive& primitive, const std::vector<Vec2>& polygon);
bool PointInPolygon(Vec2 p, const std::vector<Vec2>& polygon);
std::vector<Vec2> RectanglePolygon(Vec2 corner1, Vec2 corner2);

// x' = a x + b y + tx, y' = c x + d y + ty, z' = sz z + tz.
struct Xform {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;
    double sz = 1.0, tz = 0.0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    cad::Point3 Apply(const cad::Point3& p) const;
    double Det() const { return a * d - b * c; }
    bool Mirrors() const { return Det() < 0.0; }
    // A rotation with a uniform scale, possibly mirrored: circles stay circles.
    bool IsSimilarity() const;
    double UniformScale() const;
    // The angle the x axis is turned by.
    double RotationAngle() const;

    static Xform Translation(const cad::Point3& delta);
    static Xform Rotation(Vec2 base, double angle);
    static Xform Scaling(double sx, double sy, double sz);
};
// outer after inner.
Xform Compose(const Xform& outer, const Xform& inner);

// The plan projection of an object coordinate system (arbitrary axis algorithm) at an elevation:
// maps an entity's OCS (x, y) to world (x, y). Identity for the normal (0, 0, 1).
Xform OcsToWorld(const cad::Point3& normal, double elevation);
bool IsDefaultNormal(const cad::Point3& normal);

// Maps an arc through a transform: an arc again for a similarity, else chords appended to out.
void AppendTransformed(const Primitive& primitive, const Xform& xform, std::vector<Primitive>& out);

constexpr double kPi = 3.14159265358979323846;
double NormalizeAngle(double radians);  // into [0, 2π)

}  // namespace host
