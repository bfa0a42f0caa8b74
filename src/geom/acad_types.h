// Points, segments and triangles of the plane geometry, in extended precision.
#pragma once

namespace geom {

// A drawing point; geometry works in (x, y), z is carried along.
struct TAcadPoint {
    long double x = 0.0L;
    long double y = 0.0L;
    long double z = 0.0L;
    friend bool operator==(const TAcadPoint&, const TAcadPoint&) = default;
};

struct TAcadLine {
    TAcadPoint st;
    TAcadPoint ed;
    friend bool operator==(const TAcadLine&, const TAcadLine&) = default;
};

struct TAcadTriangle {
    TAcadPoint p1;
    TAcadPoint p2;
    TAcadPoint p3;
    friend bool operator==(const TAcadTriangle&, const TAcadTriangle&) = default;
};

}  // namespace geom
