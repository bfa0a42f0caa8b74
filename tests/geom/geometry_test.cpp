// Tests of the plane geometry routines.
#include "geom/geometry.h"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/row_name.h"

namespace geom {

// Readable failure output; the raw bytes would include the padding of long double.
void PrintTo(const TAcadPoint& p, std::ostream* os) {
    *os << std::setprecision(21) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

namespace {

// z defaults to 0 so planar rows stay short.
TAcadPoint P(long double x, long double y, long double z = 0) {
    return {x, y, z};
}

// A value no routine computes, to see whether an output was written.
const TAcadPoint kUntouched = P(-777, -777, -777);

// x and y are compared as double within tol, but z must match exactly: rows expect z carried over
// from an input, e.g. InteriorCrossing expects p1's 4.
void ExpectNear(TAcadPoint actual, TAcadPoint expected, long double tol) {
    EXPECT_NEAR(static_cast<double>(actual.x), static_cast<double>(expected.x), tol);
    EXPECT_NEAR(static_cast<double>(actual.y), static_cast<double>(expected.y), tol);
    EXPECT_EQ(actual.z, expected.z);
}

// ---- PointAngle

struct AngleRow {
    std::string name;
    TAcadPoint from, to;
    long double expected;
    // Snapped results are compared with EXPECT_EQ, so they must be the kPi-based constant itself,
    // not a close value.
    bool exact;  // snapped results are the exact extended axis values
};

class PointAngleTest : public testing::TestWithParam<AngleRow> {};

TEST_P(PointAngleTest, Direction) {
    const AngleRow& r = GetParam();
    const long double a = PointAngle(r.from, r.to);
    if (r.exact) {
        EXPECT_EQ(a, r.expected);
    } else {
        EXPECT_NEAR(static_cast<double>(a), static_cast<double>(r.expected), 1e-15);
    }
}

// Snapping follows the absolute coordinate difference, not the slope: dx = 0.000009 snaps over a
// length of 5 or 1e6, while dx of exactly 1e-5 or dy = 2e-5 does not. Angles here run
// counterclockwise from +x and are non-negative, so (1,-1) gives 7π/4, a near-horizontal rightward
// line snaps to 0, and coincident points give 3π/2.
INSTANTIATE_TEST_SUITE_P(
    Rows, PointAngleTest,
    testing::Values(
        AngleRow{"LongNearlyVerticalDownSnaps", P(0, 0), P(0.000009L, -5), 3 * kPi / 2, true},
        AngleRow{"NearlyVerticalUpSnaps", P(2, 2), P(2.000009L, 1e6L), kPi / 2, true},
        AngleRow{"CoincidentPointsPointDown", P(3, 4), P(3, 4), 3 * kPi / 2, true},
        AngleRow{"NearlyHorizontalLeftSnaps", P(0, 0), P(-3, 0.000001L), kPi, true},
        AngleRow{"LongNearlyHorizontalRightSnaps", P(0, 0), P(1e6L, -0.000009L), 0, true},
        AngleRow{"FirstQuadrant", P(0, 0), P(1, 1), kPi / 4, false},
        AngleRow{"SecondQuadrant", P(0, 0), P(-1, 1), 3 * kPi / 4, false},
        AngleRow{"ThirdQuadrant", P(0, 0), P(-1, -1), 5 * kPi / 4, false},
        AngleRow{"FourthQuadrant", P(0, 0), P(1, -1), 7 * kPi / 4, false},
        AngleRow{"AwayFromOrigin", P(10, 10), P(10 + std::sqrt(3.0L), 11), kPi / 6, false},
        // A difference of exactly the tolerance is not snapped.
        AngleRow{"DifferenceAtToleranceIsNotSnapped", P(0, 0), P(1e-5L, 5),
                 kPi / 2 - std::atan(1e-5L / 5), false},
        AngleRow{"SmallButNotSnappedSlope", P(0, 0), P(1, 2e-5L), std::atan(2e-5L), false}),
    korvo::testing::RowName());

// ---- PolarPoint

struct PolarRow {
    std::string name;
    TAcadPoint from;
    // Angle and distance are double while points are long double, as callers pass them.
    double angle, distance;
    TAcadPoint expected;
    bool exact;
};

class PolarPointTest : public testing::TestWithParam<PolarRow> {};

TEST_P(PolarPointTest, Point) {
    const PolarRow& r = GetParam();
    const TAcadPoint q = PolarPoint(r.from, r.angle, r.distance);
    if (r.exact) {
        EXPECT_EQ(q, r.expected);
    } else {
        ExpectNear(q, r.expected, 1e-15);
    }
}

// The angles callers pass: extended directions rounded to double.
const double kUp = static_cast<double>(kPi / 2);
// These doubles are not exactly π or 3π/2, so their cosine or sine is not exactly zero, yet the
// exact rows require PolarPoint to land on the axis, e.g. (1,2,7) up by 3 must give exactly
// (1,5,7).
const double kLeft = static_cast<double>(kPi);
const double kDown = static_cast<double>(kPi + kPi / 2);

// A negative distance moves backwards along the direction: (1,2) up by -0.5 gives (1,1.5). The
// start's z is kept in every row.
INSTANTIATE_TEST_SUITE_P(
    Rows, PolarPointTest,
    testing::Values(PolarRow{"UpIsExact", P(1, 2, 7), kUp, 3, P(1, 5, 7), true},
                    PolarRow{"RightIsExact", P(1, 2, 7), 0.0, 3, P(4, 2, 7), true},
                    PolarRow{"LeftIsExact", P(1, 2, 7), kLeft, 3, P(-2, 2, 7), true},
                    PolarRow{"DownIsExact", P(1, 2, 7), kDown, 3, P(1, -1, 7), true},
                    PolarRow{"NegativeDistanceMovesBack", P(1, 2, 7), 0.0, -3, P(-2, 2, 7), true},
                    PolarRow{"NegativeDistanceUp", P(1, 2), kUp, -0.5, P(1, 1.5L), true},
                    PolarRow{"Diagonal", P(1, 2, 7), static_cast<double>(kPi / 4), std::sqrt(2.0),
                             P(2, 3, 7), false}),
    korvo::testing::RowName());

TEST(PolarPoint, SquareToSnappedDirectionMovesAlongAxis) {
    // Leftward direction plus a quarter turn, as the perpendicular helpers build it.
    const long double left = PointAngle(P(5, 0), P(0, 0.000001L));
    // The leftward angle snaps to π because dy is 1e-6, below the 1e-5 tolerance; π plus a quarter
    // turn, rounded to double, must still move exactly down, from (1,1) by 1000 to (1,-999).
    const TAcadPoint q = PolarPoint(P(1, 1), static_cast<double>(left + kPi / 2), 1000);
    EXPECT_EQ(q, P(1, -999));
}

// ---- IntersectLines

struct IntersectRow {
    std::string name;
    TAcadPoint p1, p2, p3, p4;
    // segmentsOnly limits crossings to the two segments; otherwise the infinite lines are used.
    bool segmentsOnly;
    bool found;
    TAcadPoint expected;
};

class IntersectLinesTest : public testing::TestWithParam<IntersectRow> {};

TEST_P(IntersectLinesTest, Crossing) {
    const IntersectRow& r = GetParam();
    // Preset to kUntouched so rows returning false also show that x was not written.
    TAcadPoint x = kUntouched;
    EXPECT_EQ(IntersectLines(r.p1, r.p2, r.p3, r.p4, r.segmentsOnly, x), r.found);
    if (r.found) {
        ExpectNear(x, r.expected, 1e-15);
    } else {
        EXPECT_EQ(x, kUntouched);
    }
}

// On segments, a crossing at either segment's start point is rejected and one at its end point
// accepted. The result takes p1's z (4 and 2 in the rows that set it), and parallel, collinear or
// degenerate input returns false. The lines y = x and x = -2 meet at (-2,-2), behind both starts.
INSTANTIATE_TEST_SUITE_P(
    Rows, IntersectLinesTest,
    testing::Values(
        IntersectRow{
            "SegmentsSharingStartDoNotCross", P(0, 0), P(2, 0), P(0, 0), P(1, 1), true, false, {}},
        IntersectRow{"SegmentsSharingEndCross", P(0, 0), P(2, 0), P(1, 1), P(2, 0), true, true,
                     P(2, 0)},
        IntersectRow{
            "CrossingAtFirstStartIsOff", P(0, 0), P(2, 0), P(0, -1), P(0, 1), true, false, {}},
        IntersectRow{"CrossingAtFirstEndIsOn", P(0, 0), P(2, 0), P(2, -1), P(2, 1), true, true,
                     P(2, 0)},
        IntersectRow{
            "CrossingAtSecondStartIsOff", P(0, -1), P(0, 1), P(0, 0), P(2, 0), true, false, {}},
        IntersectRow{"CrossingAtSecondEndIsOn", P(0, -1), P(0, 1), P(2, 0), P(0, 0), true, true,
                     P(0, 0)},
        IntersectRow{"InteriorCrossing", P(0, 0, 4), P(2, 2, 9), P(0, 2), P(2, 0), true, true,
                     P(1, 1, 4)},
        IntersectRow{
            "CrossingBeyondSegmentsIsOff", P(0, 0), P(1, 0), P(3, -1), P(3, 1), true, false, {}},
        IntersectRow{"LinesCrossBeyondSegments", P(0, 0, 2), P(1, 0), P(3, -1), P(3, 1), false,
                     true, P(3, 0, 2)},
        IntersectRow{"LinesCrossBehindStart", P(0, 0), P(1, 1), P(-2, 0), P(-2, 1), false, true,
                     P(-2, -2)},
        IntersectRow{"ParallelLines", P(0, 0), P(1, 0), P(0, 1), P(5, 1), false, false, {}},
        IntersectRow{"ParallelSegments", P(0, 0), P(1, 1), P(1, 0), P(2, 1), true, false, {}},
        IntersectRow{"CollinearLines", P(0, 0), P(1, 0), P(2, 0), P(3, 0), false, false, {}},
        IntersectRow{"DegenerateLine", P(1, 1), P(1, 1), P(0, 0), P(3, 3), false, false, {}}),
    korvo::testing::RowName());

// ---- AreaFromSides

struct AreaRow {
    std::string name;
    double a, b, c;
    double expected;
};

class AreaFromSidesTest : public testing::TestWithParam<AreaRow> {};

TEST_P(AreaFromSidesTest, Area) {
    const AreaRow& r = GetParam();
    // EXPECT_DOUBLE_EQ allows a few units in the last place, not an absolute tolerance.
    EXPECT_DOUBLE_EQ(AreaFromSides(r.a, r.b, r.c), r.expected);
}

// Impossible sides (1,2,3 with a flat triangle, or 1,1,5 with a side longer than the other two
// together) yield 0, not NaN; 3,4,5 gives 6 and three sides of 2 give √3.
INSTANTIATE_TEST_SUITE_P(
    Rows, AreaFromSidesTest,
    testing::Values(AreaRow{"RightTriangle", 3, 4, 5, 6},
                    AreaRow{"Equilateral", 2, 2, 2, std::sqrt(3.0)},
                    AreaRow{"Surveyed", 1000.4, 2000.4, 2500.4, 950'582.3399832362},
                    AreaRow{"FlatIsZero", 1, 2, 3, 0}, AreaRow{"TooLongSideIsZero", 1, 1, 5, 0},
                    AreaRow{"AllZero", 0, 0, 0, 0}),
    korvo::testing::RowName());

// ---- PerpendicularFoot

struct FootRow {
    std::string name;
    TAcadPoint p, a, b;
    bool onSegment;
    // result is the return value; written says whether foot was assigned, which is separate, since
    // BeyondSegmentEnd returns false yet still writes the foot.
    bool result;
    bool written;
    TAcadPoint expected;
};

class PerpendicularFootTest : public testing::TestWithParam<FootRow> {};

TEST_P(PerpendicularFootTest, Foot) {
    const FootRow& r = GetParam();
    TAcadPoint foot = kUntouched;
    EXPECT_EQ(PerpendicularFoot(r.p, r.a, r.b, r.onSegment, foot), r.result);
    if (r.written) {
        ExpectNear(foot, r.expected, 1e-12);
    } else {
        EXPECT_EQ(foot, kUntouched);
    }
}

// The foot takes p's z, 9 in the first row, not the segment's. A foot exactly at a segment end
// counts as on the segment, and coincident a and b return false without writing.
INSTANTIATE_TEST_SUITE_P(
    Rows, PerpendicularFootTest,
    testing::Values(
        FootRow{"OnHorizontalSegment", P(1, 1, 9), P(0, 0, 3), P(2, 0), true, true, true,
                P(1, 0, 9)},
        FootRow{"OnSlantedSegment", P(0, 2), P(0, 0), P(2, 2), true, true, true, P(1, 1)},
        FootRow{"OnVerticalSegmentGoingDown", P(-4, 1), P(3, 5), P(3, -5), true, true, true,
                P(3, 1)},
        FootRow{"BeyondSegmentEnd", P(5, 1), P(0, 0), P(2, 0), true, false, true, P(5, 0)},
        FootRow{"BeyondSegmentOnLine", P(5, 1), P(0, 0), P(2, 0), false, true, true, P(5, 0)},
        FootRow{"AtSegmentEnd", P(2, 7), P(0, 0), P(2, 0), true, true, true, P(2, 0)},
        FootRow{"CoincidentLinePoints", P(5, 1), P(1, 1), P(1, 1), false, false, false, {}}),
    korvo::testing::RowName());

// ---- IsOnSegment, SamePoint

struct OnSegmentRow {
    std::string name;
    TAcadPoint x;
    bool expected;
};

class IsOnSegmentTest : public testing::TestWithParam<OnSegmentRow> {};

// Every row tests against the fixed segment from (0,0) to (2,0).
TEST_P(IsOnSegmentTest, OnSegment) {
    EXPECT_EQ(IsOnSegment(GetParam().x, P(0, 0), P(2, 0)), GetParam().expected);
}

// 0.01 off the middle lengthens the path by about 1e-4 and 0.002 beyond an end lengthens it by
// 0.002; both are rejected.
INSTANTIATE_TEST_SUITE_P(Rows, IsOnSegmentTest,
                         testing::Values(OnSegmentRow{"Inside", P(0.5L, 0), true},
                                         OnSegmentRow{"AtEnd", P(2, 0), true},
                                         // 1 mm off the middle lengthens the detour by only 1e-6.
                                         OnSegmentRow{"SlightlyOffLine", P(1, 0.001L), true},
                                         OnSegmentRow{"OffLine", P(1, 0.01L), false},
                                         OnSegmentRow{"BeyondEnd", P(2.001L, 0), false},
                                         OnSegmentRow{"BeforeStart", P(-0.001L, 0), false}),
                         korvo::testing::RowName());

TEST(SamePoint, ToleranceIsStrictAndZIgnored) {
    // Each coordinate is compared on its own: 0.0009 apart in x and y is about 0.00127 in
    // straight-line distance, yet counts as the same point, and a z difference of 50 is ignored.
    EXPECT_TRUE(SamePoint(P(1, 1, 0), P(1.0009L, 0.9991L, 50), 0.001));
    // A difference of exactly 0.5 with tolerance 0.5 is not the same point, in either x or y.
    EXPECT_FALSE(SamePoint(P(0, 0), P(0.5L, 0), 0.5));
    EXPECT_FALSE(SamePoint(P(0, 0), P(0, -0.5L), 0.5));
    EXPECT_FALSE(SamePoint(P(0, 0), P(0.002L, 0), 0.001));
}

// ---- VertexAngle

struct VertexRow {
    std::string name;
    TAcadPoint p1, v, p2;
    double expected;
};

class VertexAngleTest : public testing::TestWithParam<VertexRow> {};

TEST_P(VertexAngleTest, Angle) {
    const VertexRow& r = GetParam();
    EXPECT_NEAR(VertexAngle(r.p1, r.v, r.p2), r.expected, 1e-15);
    // Swapping p1 and p2 must not change the angle.
    EXPECT_NEAR(VertexAngle(r.p2, r.v, r.p1), r.expected, 1e-15);
}

const double kRight = static_cast<double>(kPi / 2);

// Results lie between 0 and π: a straight vertex gives π, one ray gives 0, and rays at π/4 and
// 7π/4 across the 0/2π seam give π/2, not 3π/2. In ObtuseAcrossSeam the rays sit at 3π/4 and just
// below 2π, giving 3π/4 + atan(1e-3).
INSTANTIATE_TEST_SUITE_P(
    Rows, VertexAngleTest,
    testing::Values(VertexRow{"Straight", P(-1, 0), P(0, 0), P(1, 0), static_cast<double>(kPi)},
                    VertexRow{"StraightVertical", P(5, 9), P(5, 4), P(5, -1),
                              static_cast<double>(kPi)},
                    VertexRow{"RightAboveSeam", P(0, 1), P(0, 0), P(1, 0), kRight},
                    VertexRow{"RightBelowSeam", P(1, 0), P(0, 0), P(0, -1), kRight},
                    VertexRow{"RightAcrossSeam", P(1, 1), P(0, 0), P(1, -1), kRight},
                    VertexRow{"Acute", P(2, 0), P(1, 1), P(0, 0), kRight},
                    VertexRow{"SameRay", P(1, 1), P(0, 0), P(2, 2), 0},
                    VertexRow{"ObtuseAcrossSeam", P(-1, 1), P(0, 0), P(1, -1e-3L),
                              static_cast<double>(3 * kPi / 4 + std::atan(1e-3L))}),
    korvo::testing::RowName());

// ---- ApexFromSides

struct ApexRow {
    std::string name;
    TAcadPoint a, b;
    double sideA, sideB;
    // Number of apexes found: 0, 1 or 2.
    int result;
    TAcadPoint apex1, apex2;  // when result is 2
    // Whether apex1 must match exactly or only within 1e-12.
    bool exact1;
};

class ApexFromSidesTest : public testing::TestWithParam<ApexRow> {};

TEST_P(ApexFromSidesTest, Apex) {
    const ApexRow& r = GetParam();
    TAcadPoint apex1 = kUntouched;
    TAcadPoint apex2 = kUntouched;
    // ASSERT so that a wrong count stops before the outputs are checked.
    ASSERT_EQ(ApexFromSides(r.a, r.b, apex1, r.sideA, r.sideB, apex2), r.result);
    // With a result of 0 or 1 neither output is written; the Flat row returns 1 yet leaves both
    // untouched.
    if (r.result != 2) {
        EXPECT_EQ(apex1, kUntouched);
        EXPECT_EQ(apex2, kUntouched);
        return;
    }
    if (r.exact1) {
        EXPECT_EQ(apex1, r.apex1);
    } else {
        ExpectNear(apex1, r.apex1, 1e-12);
    }
    ExpectNear(apex2, r.apex2, 1e-12);
    // Each apex must lie sideA from a and sideB from b.
    for (const TAcadPoint& apex : {apex1, apex2}) {
        EXPECT_NEAR(static_cast<double>(PointDistance(r.a, apex)), r.sideA, 1e-12);
        EXPECT_NEAR(static_cast<double>(PointDistance(r.b, apex)), r.sideB, 1e-12);
    }
}

// apex1 lies to the left of the direction from a to b ((0,3) for a base along +x, (0,-2) for a
// base along -x), and apexes take a's z. Sides 1 and 3 on a base of 4 just close, giving one apex;
// 0.500004 over a base of 1 gives a height of about 0.002 and also returns 1, while 0.50001 gives
// about 0.0032 and returns 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApexFromSidesTest,
    testing::Values(
        ApexRow{"RightAngleAtStart", P(0, 0), P(4, 0), 3, 5, 2, P(0, 3), P(0, -3), true},
        ApexRow{"VerticalBase", P(0, 0, 6), P(0, 4), 3, 5, 2, P(-3, 0, 6), P(3, 0, 6), true},
        ApexRow{"LeftwardBase", P(4, 1), P(0, 1), 5, 3, 2, P(0, -2), P(0, 4), false},
        ApexRow{"Isosceles", P(1, 1, 2), P(7, 1), 5, 5, 2, P(4, 5, 2), P(4, -3, 2), false},
        ApexRow{"Flat", P(0, 0), P(4, 0), 1, 3, 1, {}, {}, false},
        ApexRow{
            "NearlyFlatWithinTolerance", P(0, 0), P(1, 0), 0.500004, 0.500004, 1, {}, {}, false},
        // Area about 0.0016: real, but below the squared-area threshold.
        ApexRow{"TinyTriangleIsRejected", P(0, 0), P(1, 0), 0.50001, 0.50001, 0, {}, {}, false},
        ApexRow{"SidesTooShort", P(0, 0), P(4, 0), 1, 1, 0, {}, {}, false},
        ApexRow{"SideTooLong", P(0, 0), P(4, 0), 1, 9, 0, {}, {}, false}),
    korvo::testing::RowName());

// ---- Incenter

// The incentre as the side-weighted mean of the vertices.
TAcadPoint WeightedIncenter(TAcadPoint p1, TAcadPoint p2, TAcadPoint p3) {
    // Each vertex is weighted by the side opposite it: for (0,0),(4,0),(0,3) the weights 5, 3 and
    // 4 over 12 give (1,1).
    const long double w1 = PointDistance(p2, p3);
    const long double w2 = PointDistance(p3, p1);
    const long double w3 = PointDistance(p1, p2);
    const long double sum = w1 + w2 + w3;
    return {(w1 * p1.x + w2 * p2.x + w3 * p3.x) / sum, (w1 * p1.y + w2 * p2.y + w3 * p3.y) / sum,
            p1.z};
}

struct IncenterRow {
    std::string name;
    TAcadPoint p1, p2, p3;
};

class IncenterTest : public testing::TestWithParam<IncenterRow> {};

TEST_P(IncenterTest, MeetsBisectors) {
    const IncenterRow& r = GetParam();
    // Compared within 1e-9 against the weighted mean, which reaches the same point by another
    // formula.
    ExpectNear(Incenter(r.p1, r.p2, r.p3), WeightedIncenter(r.p1, r.p2, r.p3), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IncenterTest,
    testing::Values(IncenterRow{"RightTriangle", P(0, 0, 5), P(4, 0), P(0, 3)},
                    // Directions from p1 straddle the 0/2pi seam, so the mean points outwards.
                    IncenterRow{"StraddlesSeamAtFirst", P(0, 0, 1), P(4, -1), P(4, 3)},
                    IncenterRow{"StraddlesSeamAtThird", P(10, 2), P(0, 0), P(0, 5)},
                    IncenterRow{"Clockwise", P(0, 0), P(0, 3), P(4, 0)},
                    IncenterRow{"FarFromOrigin", P(10000.25L, 20000.5L, 12),
                                P(10030.75L, 20004.125L), P(10011, 20041.5L)},
                    IncenterRow{"Obtuse", P(0, 0), P(10, 0), P(-3, 1)}),
    korvo::testing::RowName());

// Points on one axis line make the bisectors exactly parallel.
TEST(Incenter, ParallelBisectorsGiveTheCentroid) {
    // Points on the x axis at 0, 3 and 6 give their mean (3,0) with p1's z of 4; on x = 1 the mean
    // of y values 0, 3 and 9 is 4.
    EXPECT_EQ(Incenter(P(0, 0, 4), P(3, 0, 8), P(6, 0, 9)), P(3, 0, 4));
    EXPECT_EQ(Incenter(P(1, 0), P(1, 3), P(1, 9)), P(1, 4));
}

// ---- BaseAndHeight

struct BaseRow {
    std::string name;
    TAcadTriangle t;
    TAcadPoint baseSt, baseEd, apex;
    bool footWritten;
    TAcadPoint foot;
};

class BaseAndHeightTest : public testing::TestWithParam<BaseRow> {};

TEST_P(BaseAndHeightTest, Split) {
    const BaseRow& r = GetParam();
    // The outputs are not preset because every row expects them written; only foot is preset, for
    // the zero-base row.
    TAcadPoint baseSt, baseEd, apex;
    TAcadPoint foot = kUntouched;
    BaseAndHeight(r.t, baseSt, baseEd, apex, foot);
    EXPECT_EQ(baseSt, r.baseSt);
    EXPECT_EQ(baseEd, r.baseEd);
    EXPECT_EQ(apex, r.apex);
    if (r.footWritten) {
        ExpectNear(foot, r.foot, 1e-12);
    } else {
        EXPECT_EQ(foot, kUntouched);
    }
}

const long double kRoot3 = std::sqrt(3.0L);

// The longest side becomes the base, a tie goes to the earlier side, and the opposite vertex is
// the apex; sides are p1p2, p2p3, p3p1. In the second row √2, 5 and 5 give the base (4,3)→(0,0),
// and projecting (3,4) onto it gives 24/25 of (4,3), i.e. (3.84,2.88). The foot takes baseSt's z,
// and a zero-length base leaves the foot unwritten.
INSTANTIATE_TEST_SUITE_P(
    Rows, BaseAndHeightTest,
    testing::Values(
        BaseRow{"EquilateralTakesFirstSide",
                {P(0, 0, 1), P(2, 0, 2), P(1, kRoot3, 3)},
                P(0, 0, 1),
                P(2, 0, 2),
                P(1, kRoot3, 3),
                true,
                P(1, 0, 1)},
        BaseRow{"TieOfSecondAndThirdTakesSecond",
                {P(3, 4), P(4, 3), P(0, 0, 5)},
                P(4, 3),
                P(0, 0, 5),
                P(3, 4),
                true,
                P(3.84L, 2.88L)},
        BaseRow{"TieOfFirstAndSecondTakesFirst",
                {P(3, 4), P(0, 0), P(4, 3)},
                P(3, 4),
                P(0, 0),
                P(4, 3),
                true,
                P(2.88L, 3.84L)},
        BaseRow{"TieOfFirstAndThirdTakesFirst",
                {P(0, 0), P(3, 4), P(4, 3)},
                P(0, 0),
                P(3, 4),
                P(4, 3),
                true,
                P(2.88L, 3.84L)},
        BaseRow{"ThirdSideLongestKeepsOrder",
                {P(0, 0, 7), P(1, 2), P(4, 0, 8)},
                P(4, 0, 8),
                P(0, 0, 7),
                P(1, 2),
                true,
                P(1, 0, 8)},
        BaseRow{
            "SlantedBase", {P(0, 4), P(0, 0), P(4, 4)}, P(0, 0), P(4, 4), P(0, 4), true, P(2, 2)},
        BaseRow{"ZeroBaseLeavesFoot",
                {P(1, 1), P(1, 1), P(1, 1)},
                P(1, 1),
                P(1, 1),
                P(1, 1),
                false,
                {}}),
    korvo::testing::RowName());

// ---- HasSegment

TEST(HasSegment, MatchesEitherDirectionWithinTheCount) {
    const std::vector<TAcadLine> lines = {
        {P(0, 0), P(10, 0)},
        {P(10, 0), P(10, 10)},
        {P(5, 5, 3), P(0, 10)},
    };
    const double tol = 0.001;
    EXPECT_TRUE(HasSegment(P(0, 0), P(10, 0), lines, 3, tol));
    // Reversed ends match, each within 0.0009 of the stored points.
    EXPECT_TRUE(HasSegment(P(10, 10), P(10.0009L, 0.0009L), lines, 3, tol));  // reversed
    // The z values differ by 4, yet the segment matches, so only x and y are compared.
    EXPECT_TRUE(HasSegment(P(0, 10), P(5, 5, -1), lines, 3, tol));
    EXPECT_FALSE(HasSegment(P(0, 10), P(5, 5), lines, 2, tol));       // beyond the count
    EXPECT_FALSE(HasSegment(P(0, 0), P(10, 10), lines, 3, tol));      // ends of different lines
    // A difference of exactly 0.001 equals the tolerance and does not match.
    EXPECT_FALSE(HasSegment(P(0, 0), P(10.001L, 0), lines, 3, tol));  // strict tolerance
    EXPECT_FALSE(HasSegment(P(0, 0), P(10, 0), lines, 0, tol));
    // A zero or negative count searches no lines.
    EXPECT_FALSE(HasSegment(P(0, 0), P(10, 0), lines, -1, tol));
    EXPECT_TRUE(HasSegment(P(0, 10), P(5, 5), lines, 99, tol));  // a count past the end is safe
    EXPECT_FALSE(HasSegment(P(0, 0), P(10, 0), {}, 5, tol));
}

}  // namespace
}  // namespace geom
