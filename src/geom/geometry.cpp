// Plane geometry on drawing points, computed in extended precision.
#include "geom/geometry.h"

#include <algorithm>
#include <cmath>

namespace geom {

namespace {

// Where a value is stored as double before a threshold sees it, the rounding is part of the rule.
double ToDouble(long double v) {
    return static_cast<double>(v);
}

}  // namespace

TAcadPoint PolarPoint(TAcadPoint p, double angle, double distance) {
    const long double d = distance;
    // Axis directions are compared as the doubles callers pass, so PointAngle's snapped results
    // (plus or minus pi/2) move exactly along the axis, free of cos/sin residue.
    if (angle == 0.0) {
        return {p.x + d, p.y, p.z};
    }
    if (angle == ToDouble(kPi / 2)) {
        return {p.x, p.y + d, p.z};
    }
    if (angle == ToDouble(kPi)) {
        return {p.x - d, p.y, p.z};
    }
    if (angle == ToDouble(3 * kPi / 2)) {
        return {p.x, p.y - d, p.z};
    }
    const long double a = angle;
    return {p.x + d * std::cos(a), p.y + d * std::sin(a), p.z};
}

long double PointDistance(TAcadPoint a, TAcadPoint b) {
    const long double dy = a.y - b.y;
    const long double dx = a.x - b.x;
    return std::sqrt(dy * dy + dx * dx);
}

long double PointAngle(TAcadPoint from, TAcadPoint to) {
    const long double dx = to.x - from.x;
    const long double dy = to.y - from.y;
    // Snapping on the coordinate differences keeps nearly axis-parallel sides exactly on the axis
    // however long they are; it also gives coincident points a defined direction.
    if (std::fabs(dx) < kCoordTolerance) {
        return to.y > from.y ? kPi / 2 : 3 * kPi / 2;
    }
    if (std::fabs(dy) < kCoordTolerance) {
        return to.x > from.x ? 0.0L : kPi;
    }
    const long double r = std::fabs(std::atan(dy / dx));
    if (dx >= 0 && dy >= 0) {
        return r;
    }
    if (dx < 0 && dy >= 0) {
        return kPi - r;
    }
    if (dx < 0) {
        return kPi + r;
    }
    return 2 * kPi - r;
}

bool IntersectLines(TAcadPoint p1, TAcadPoint p2, TAcadPoint p3, TAcadPoint p4, bool segmentsOnly,
                    TAcadPoint& x) {
    const long double den = (p4.x - p3.x) * (p2.y - p1.y) - (p2.x - p1.x) * (p4.y - p3.y);
    if (std::fabs(den) <= kParallelTolerance) {
        return false;
    }
    const long double t = ((p3.y - p1.y) * (p4.x - p3.x) - (p3.x - p1.x) * (p4.y - p3.y)) / den;
    const long double u = ((p3.y - p1.y) * (p2.x - p1.x) - (p3.x - p1.x) * (p2.y - p1.y)) / den;
    // The lower bound excludes the start points (two sides leaving one vertex do not cross);
    // the upper bound is exact, so sides meeting at their end points do.
    if (segmentsOnly && (u < kParallelTolerance || u > 1 || t < kParallelTolerance || t > 1)) {
        return false;
    }
    x = {p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y), p1.z};
    return true;
}

double AreaFromSides(double a, double b, double c) {
    const long double s = ToDouble((static_cast<long double>(a) + b + c) / 2);
    const double q = ToDouble((s - a) * s * (s - b) * (s - c));
    return q > 0 ? ToDouble(std::sqrt(static_cast<long double>(q))) : 0.0;
}

bool PerpendicularFoot(TAcadPoint p, TAcadPoint a, TAcadPoint b, bool onSegment, TAcadPoint& foot) {
    const TAcadPoint q = PolarPoint(p, ToDouble(PointAngle(a, b) + kPi / 2), 1000);
    if (!IntersectLines(p, q, a, b, false, foot)) {
        return false;
    }
    return !onSegment || IsOnSegment(foot, a, b);
}

bool IsOnSegment(TAcadPoint x, TAcadPoint a, TAcadPoint b) {
    return std::fabs((PointDistance(a, b) - PointDistance(x, a)) - PointDistance(x, b)) <
           kCoordTolerance;
}

bool SamePoint(TAcadPoint a, TAcadPoint b, double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

double VertexAngle(TAcadPoint p1, TAcadPoint vertex, TAcadPoint p2) {
    const double d = ToDouble(std::fabs(PointAngle(vertex, p1) - PointAngle(vertex, p2)));
    return d > kPi ? ToDouble(2 * kPi - d) : d;
}

int ApexFromSides(TAcadPoint a, TAcadPoint b, TAcadPoint& apex1, double sideA, double sideB,
                  TAcadPoint& apex2) {
    const long double sa = sideA;
    const long double sb = sideB;
    const long double c = ToDouble(PointDistance(a, b));
    const long double s = ToDouble((c + sa + sb) / 2);
    // q is the squared area, so the threshold rejects triangles below about 0.00316 square units.
    const long double q = (s - c) * s * (s - sa) * (s - sb);
    if (q <= kCoordTolerance) {
        return std::fabs(c - (sa + sb)) < kCoordTolerance ? 1 : 0;
    }
    const long double phi = ToDouble(PointAngle(a, b));
    // Clamped because rounding can push a needle-thin triangle's cosine just past 1.
    const long double cosA = (sa * sa + c * c - sb * sb) / (2 * sa * c);
    const long double theta = ToDouble(std::acos(std::clamp(cosA, -1.0L, 1.0L)));
    apex1 = PolarPoint(a, ToDouble(phi + theta), sideA);
    apex2 = PolarPoint(a, ToDouble(phi - theta), sideA);
    return 2;
}

TAcadPoint Incenter(TAcadPoint p1, TAcadPoint p2, TAcadPoint p3) {
    // The mean of two directions is the inner bisector or its opposite across the 0/2pi seam;
    // both lie on the same line, which is all the intersection needs.
    const double m1 = ToDouble((PointAngle(p1, p2) + PointAngle(p1, p3)) / 2);
    const double m3 = ToDouble((PointAngle(p3, p1) + PointAngle(p3, p2)) / 2);
    const TAcadPoint q1 = PolarPoint(p1, m1, 100);
    const TAcadPoint q3 = PolarPoint(p3, m3, 100);
    TAcadPoint center;
    if (IntersectLines(p1, q1, p3, q3, false, center)) {
        return center;
    }
    return {(p1.x + p2.x + p3.x) / 3, (p1.y + p2.y + p3.y) / 3, p1.z};
}

TAcadPoint MidPoint(TAcadPoint a, TAcadPoint b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

void BaseAndHeight(TAcadTriangle t, TAcadPoint& baseSt, TAcadPoint& baseEd, TAcadPoint& apex,
                   TAcadPoint& foot) {
    const double l12 = ToDouble(PointDistance(t.p1, t.p2));
    const double l23 = ToDouble(PointDistance(t.p2, t.p3));
    const double l31 = ToDouble(PointDistance(t.p3, t.p1));
    if (l12 >= l23 && l12 >= l31) {
        baseSt = t.p1;
        baseEd = t.p2;
        apex = t.p3;
    } else if (l23 >= l31 && l23 >= l12) {
        baseSt = t.p2;
        baseEd = t.p3;
        apex = t.p1;
    } else {
        baseSt = t.p3;
        baseEd = t.p1;
        apex = t.p2;
    }
    const TAcadPoint q = PolarPoint(apex, ToDouble(PointAngle(baseSt, baseEd) + kPi / 2), 100);
    IntersectLines(baseSt, baseEd, apex, q, false, foot);
}

bool HasSegment(TAcadPoint a, TAcadPoint b, std::span<const TAcadLine> lines, int count,
                double tol) {
    const std::size_t n = count > 0 ? std::min(lines.size(), static_cast<std::size_t>(count)) : 0;
    for (const TAcadLine& line : lines.first(n)) {
        if ((SamePoint(a, line.st, tol) && SamePoint(b, line.ed, tol)) ||
            (SamePoint(a, line.ed, tol) && SamePoint(b, line.st, tol))) {
            return true;
        }
    }
    return false;
}

}  // namespace geom
