// Plane geometry on drawing points: distances, directions, intersections, triangle helpers.
#pragma once

#include <numbers>
#include <span>

#include "geom/acad_types.h"

namespace geom {

inline constexpr long double kPi = std::numbers::pi_v<long double>;

// Absolute tolerances in drawing units.
inline constexpr long double kCoordTolerance = 1e-5L;      // coordinate differences and lengths
inline constexpr long double kParallelTolerance = 1e-12L;  // parallel test, segment parameters

// Only x and y enter any computation; each routine says whose z its result carries.
// Arguments typed double are rounded to double on the way in, as callers pass them.

// The point `distance` away from p in direction `angle` (radians); carries p.z. The four axis
// directions move along the axis exactly; a negative distance moves backwards.
TAcadPoint PolarPoint(TAcadPoint p, double angle, double distance);

// Plan distance.
long double PointDistance(TAcadPoint a, TAcadPoint b);

// Direction from `from` to `to` in [0, 2*pi), counter-clockwise from +x. A coordinate difference
// below 1e-5 snaps the direction onto an axis; coincident points give 3*pi/2.
long double PointAngle(TAcadPoint from, TAcadPoint to);

// Crossing of the lines p1-p2 and p3-p4 into x (carrying p1.z). False for parallel lines, and
// with segmentsOnly for a crossing off either segment; a crossing exactly at p1 or p3 is off the
// segments, one exactly at p2 or p4 is on them. x is untouched when the result is false.
bool IntersectLines(TAcadPoint p1, TAcadPoint p2, TAcadPoint p3, TAcadPoint p4, bool segmentsOnly,
                    TAcadPoint& x);

// Triangle area from its sides by the half-perimeter formula; 0 when they form no triangle.
double AreaFromSides(double a, double b, double c);

// Foot of the perpendicular from p onto the line a-b into foot (carrying p.z). False when a and
// b coincide (foot untouched), and with onSegment when the foot is off the segment (foot set).
bool PerpendicularFoot(TAcadPoint p, TAcadPoint a, TAcadPoint b, bool onSegment, TAcadPoint& foot);

// True when |ax| + |xb| exceeds |ab| by less than 1e-5.
bool IsOnSegment(TAcadPoint x, TAcadPoint a, TAcadPoint b);

// x and y each differ by less than tol (strictly); z is ignored.
bool SamePoint(TAcadPoint a, TAcadPoint b, double tol);

// Unsigned angle at vertex between the rays to p1 and p2, in [0, pi].
double VertexAngle(TAcadPoint p1, TAcadPoint vertex, TAcadPoint p2);

// Apex of a triangle on the base a->b with side sideA from a and sideB from b. Returns 2 with
// apex1 left of a->b and apex2 right of it (both carrying a.z); 1 for a flat triangle, 0 for no
// triangle (outputs untouched). A squared area of 1e-5 or less counts as no triangle.
int ApexFromSides(TAcadPoint a, TAcadPoint b, TAcadPoint& apex1, double sideA, double sideB,
                  TAcadPoint& apex2);

// Meeting point of the angle bisectors, where number marks go; carries p1.z. For three points
// on one line, which have no incentre, the centroid of the three.
TAcadPoint Incenter(TAcadPoint p1, TAcadPoint p2, TAcadPoint p3);

TAcadPoint MidPoint(TAcadPoint a, TAcadPoint b);

// Splits t into its longest side as base (ties to the earlier of 1-2, 2-3, 3-1; vertex order
// kept), the opposite apex and the foot of the height on the base line (carrying baseSt.z).
// A zero-length base leaves foot as passed.
void BaseAndHeight(TAcadTriangle t, TAcadPoint& baseSt, TAcadPoint& baseEd, TAcadPoint& apex,
                   TAcadPoint& foot);

// Whether one of the first `count` entries of lines joins a and b, in either direction, each
// end matched by SamePoint with tol. Never reads past the end of lines.
bool HasSegment(TAcadPoint a, TAcadPoint b, std::span<const TAcadLine> lines, int count,
                double tol);

}  // namespace geom
