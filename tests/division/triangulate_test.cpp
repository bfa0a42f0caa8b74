// Tests of the ear cutting: worked polygons, the plane tests, and the indexed engine against
// the plain one.
#include "division/triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "division/triangulate_detail.h"
#include "support/row_name.h"

namespace geom {
void PrintTo(const TAcadPoint& p, std::ostream* os) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.17Lg, %.17Lg, %.17Lg)", p.x, p.y, p.z);
    *os << text;
}
void PrintTo(const TAcadLine& l, std::ostream* os) {
    PrintTo(l.st, os);
    *os << "->";
    PrintTo(l.ed, os);
}
void PrintTo(const TAcadTriangle& t, std::ostream* os) {
    *os << "[";
    PrintTo(t.p1, os);
    PrintTo(t.p2, os);
    PrintTo(t.p3, os);
    *os << "]";
}
}  // namespace geom

namespace division {
namespace {

using geom::TAcadLine;
using geom::TAcadPoint;
using geom::TAcadTriangle;

TAcadPoint P(long double x, long double y, long double z = 0) {
    return {x, y, z};
}

struct Outcome {
    bool ok = false;
    long long passes = 0;
    std::vector<TAcadLine> diagonals;
    std::vector<TAcadTriangle> triangles;
};

// kClearRays is the indexed engine with its indexes of clear rays from the first inside test,
// where on small input it would walk every ray.
enum class Engine { kPublic, kPlain, kClearRays };

// Table rows print as their names in failure messages.
template <class Row>
    requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

Outcome Divide(Engine engine, const std::vector<TAcadPoint>& polygon, double viewSize) {
    Outcome out;
    const DiagonalSink sink = [&](const TAcadPoint& from, const TAcadPoint& to) {
        out.diagonals.push_back({from, to});
    };
    Triangulation t;
    if (engine == Engine::kPublic) {
        t = TriangulatePolygon(polygon, static_cast<int>(polygon.size()), viewSize, sink);
    } else if (engine == Engine::kPlain ||
               !detail::TriangulateIndexed(polygon, viewSize, sink, t, true)) {
        t = detail::TriangulatePlain(polygon, viewSize, sink);
    }
    out.ok = t.ok;
    out.passes = t.passes;
    out.triangles = t.triangles;
    return out;
}

// ---- Worked polygons -------------------------------------------------------------------------

struct WorkedCase {
    const char* name;
    std::vector<TAcadPoint> polygon;
    double viewSize;
    bool ok;
    long long passes;
    std::vector<TAcadLine> diagonals;
    std::vector<TAcadTriangle> triangles;  // checked only when ok
};

const std::vector<TAcadPoint> kLShape = {P(0, 0),   P(20, 0),  P(20, 10),
                                         P(10, 10), P(10, 20), P(0, 20)};

const WorkedCase kWorkedCases[] = {
    {"Triangle", {P(0, 0), P(10, 0), P(0, 10)}, 100, true, 0, {}, {{P(0, 0), P(10, 0), P(0, 10)}}},
    {"SquareCounterClockwise",
     {P(0, 0), P(10, 0), P(10, 10), P(0, 10)},
     100,
     true,
     1,
     {{P(0, 10), P(10, 0)}},
     {{P(0, 10), P(0, 0), P(10, 0)}, {P(10, 0), P(10, 10), P(0, 10)}}},
    {"SquareClockwise",
     {P(0, 0), P(0, 10), P(10, 10), P(10, 0)},
     100,
     true,
     1,
     {{P(10, 0), P(0, 10)}},
     {{P(10, 0), P(0, 0), P(0, 10)}, {P(0, 10), P(10, 10), P(10, 0)}}},
    // The first tip, (0,0), fails: the diagonal's midpoint is the reflex vertex.
    {"LShape",
     kLShape,
     100,
     true,
     5,
     {{P(0, 0), P(20, 10)}, {P(10, 10), P(0, 20)}, {P(0, 0), P(10, 10)}},
     {{P(0, 0), P(20, 0), P(20, 10)},
      {P(10, 10), P(10, 20), P(0, 20)},
      {P(0, 0), P(0, 20), P(10, 10)},
      {P(0, 0), P(20, 10), P(10, 10)}}},
    // A ray of 5 ends below the boundary above the midpoints: good diagonals are refused.
    {"LShapeShortRay", kLShape, 0.5, false, 24, {{P(0, 0), P(20, 10)}, {P(10, 10), P(0, 20)}}, {}},
    {"TwoVertices", {P(0, 0), P(10, 0)}, 100, false, 8, {}, {}},
    {"OneVertex", {P(3, 4)}, 100, false, 4, {}, {}},
    {"NoVertex", {}, 100, false, 0, {}, {}},
    {"SelfIntersectingQuadrilateral",
     {P(0, 0), P(10, 10), P(10, 0), P(0, 10)},
     100,
     false,
     16,
     {},
     {}},
};

class WorkedPolygon : public testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedPolygon, GivesTheWorkedResultInBothEngines) {
    const WorkedCase& c = GetParam();
    for (const Engine engine : {Engine::kPublic, Engine::kPlain, Engine::kClearRays}) {
        SCOPED_TRACE(engine == Engine::kPublic  ? "public"
                     : engine == Engine::kPlain ? "plain"
                                                : "clear rays");
        const Outcome out = Divide(engine, c.polygon, c.viewSize);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.passes, c.passes);
        EXPECT_EQ(out.diagonals, c.diagonals);
        if (c.ok) {
            EXPECT_EQ(out.triangles, c.triangles);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Triangulate, WorkedPolygon, testing::ValuesIn(kWorkedCases),
                         korvo::testing::RowName());

TEST(TriangulatePolygon, ReadsOnlyTheFirstNVertVertices) {
    const std::vector<TAcadPoint> padded = {P(0, 0),  P(10, 0),  P(10, 10),
                                            P(0, 10), P(99, 99), P(-5, 40)};
    const Triangulation t = TriangulatePolygon(padded, 4, 100);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.triangles, (std::vector<TAcadTriangle>{{P(0, 10), P(0, 0), P(10, 0)},
                                                       {P(10, 0), P(10, 10), P(0, 10)}}));
    // A count past the end is taken as the list's length, never read beyond it.
    EXPECT_EQ(TriangulatePolygon(std::span(padded).first(4), 9, 100).triangles, t.triangles);
    const Triangulation none = TriangulatePolygon(padded, -3, 100);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.passes, 0);
}

// Coordinates beyond what the indexed engine takes go to the plain one, with the same result.
TEST(TriangulatePolygon, DividesTheSameFarFromTheOrigin) {
    for (const long double offset : {0.0L, -35000.0L, 1e6L, 1e13L}) {
        SCOPED_TRACE(static_cast<double>(offset));
        std::vector<TAcadPoint> lShape;
        for (const TAcadPoint& p : kLShape) {
            lShape.push_back(P(p.x + offset, p.y + offset));
        }
        const Outcome out = Divide(Engine::kPublic, lShape, 100);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.passes, 5);
        ASSERT_EQ(out.triangles.size(), 4u);
        EXPECT_EQ(out.triangles[3], (TAcadTriangle{lShape[0], lShape[2], lShape[3]}));
    }
}

TEST(TriangulatePolygon, CarriesEachVertexZIntoItsTriangles) {
    const std::vector<TAcadPoint> square = {P(0, 0, 1), P(10, 0, 2), P(10, 10, 3), P(0, 10, 4)};
    const Triangulation t = TriangulatePolygon(square, 4, 100);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.triangles, (std::vector<TAcadTriangle>{{square[3], square[0], square[1]},
                                                       {square[1], square[2], square[3]}}));
}

TEST(TriangulatePolygon, StopsWhenTheDiagonalSinkThrows) {
    std::vector<TAcadLine> drawn;
    const DiagonalSink sink = [&](const TAcadPoint& from, const TAcadPoint& to) {
        if (drawn.size() == 1) {
            throw std::runtime_error("line refused");
        }
        drawn.push_back({from, to});
    };
    EXPECT_THROW(TriangulatePolygon(kLShape, 6, 100, sink), std::runtime_error);
    EXPECT_EQ(drawn, (std::vector<TAcadLine>{{P(0, 0), P(20, 10)}}));
}

// ---- Plane tests -----------------------------------------------------------------------------

const std::vector<TAcadPoint> kSquare = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};

struct InsideCase {
    const char* name;
    std::vector<TAcadPoint> polygon;
    TAcadPoint p;
    double rayLength;
    bool inside;
};

const InsideCase kInsideCases[] = {
    {"Centre", kSquare, P(5, 5), 1000, true},
    {"Beside", kSquare, P(15, 5), 1000, false},
    {"Above", kSquare, P(5, 15), 1000, false},
    {"RayTooShort", kSquare, P(5, 5), 4, false},
    {"RayDownwards", kSquare, P(5, 5), -1000, true},
    // The ray meets the edge into the apex at its end and the edge out of it not at all.
    {"RayThroughApex", {P(0, 0), P(10, 0), P(5, 10)}, P(5, 5), 1000, true},
    // Through the reflex vertex of the L: the half crossing there rounds up to one.
    {"RayThroughReflexVertex", kLShape, P(10, 5), 1000, true},
    {"OnReflexVertex", kLShape, P(10, 10), 1000, false},
    // A crossing within the tolerance of an edge end counts half, which rounds up.
    {"NearEdgeEnd", kSquare, P(9.9995L, 5), 1000, true},
    // Two half crossings near one corner make one whole crossing, though the point is outside.
    {"TwoHalvesMakeOne", {P(0, 5), P(10, 0), P(10, 10)}, P(0.0004L, 4), 1000, true},
};

class InsideTest : public testing::TestWithParam<InsideCase> {};

TEST_P(InsideTest, CountsRayCrossings) {
    const InsideCase& c = GetParam();
    EXPECT_EQ(PointInPolygon(c.p, c.polygon, static_cast<int>(c.polygon.size()), c.rayLength),
              c.inside);
}

INSTANTIATE_TEST_SUITE_P(PointInPolygon, InsideTest, testing::ValuesIn(kInsideCases),
                         korvo::testing::RowName());

TEST(PointInPolygon, SeesOnlyTheFirstNEntries) {
    // The first three entries of the square form a triangle that leaves (2, 8) outside.
    EXPECT_TRUE(PointInPolygon(P(2, 8), kSquare, 4, 1000));
    EXPECT_FALSE(PointInPolygon(P(2, 8), kSquare, 3, 1000));
}

struct CrossCase {
    const char* name;
    TAcadPoint a, b;
    bool crosses;
};

// Against the L shape (0,0) (20,0) (20,10) (10,10) (10,20) (0,20).
const CrossCase kCrossCases[] = {
    {"Inside", P(2, 2), P(8, 8), false},
    {"AcrossAnEdge", P(15, 5), P(15, 15), true},
    {"ThroughAVertex", P(0, 20), P(20, 0), true},
    {"TouchingAtItsOwnEnds", P(0, 0), P(10, 10), false},
    {"DiagonalBetweenVertices", P(0, 0), P(20, 10), false},
    {"AlongAnEdgeIsParallel", P(0, 5), P(0, 15), false},
    {"EndingWithinToleranceOfAnEdge", P(5, 5), P(20.0005L, 5), false},
    {"EndingJustPastAnEdge", P(5, 5), P(20.002L, 5), true},
};

class CrossTest : public testing::TestWithParam<CrossCase> {};

TEST_P(CrossTest, SeesCrossingsAwayFromItsEnds) {
    const CrossCase& c = GetParam();
    EXPECT_EQ(SegmentCrossesPolygon(c.a, c.b, kLShape, 6), c.crosses);
}

INSTANTIATE_TEST_SUITE_P(SegmentCrossesPolygon, CrossTest, testing::ValuesIn(kCrossCases),
                         korvo::testing::RowName());

struct DiagonalCase {
    const char* name;
    TAcadPoint a, c;
    double viewSize;
    bool valid;
};

const DiagonalCase kDiagonalCases[] = {
    {"Inside", P(0, 0), P(20, 10), 100, true},
    {"MidpointOnReflexVertex", P(0, 20), P(20, 0), 100, false},
    {"Outside", P(20, 10), P(10, 20), 100, false},
    {"FullRay", P(0, 0), P(10, 10), 100, true},
    {"RayTooShort", P(0, 0), P(10, 10), 0.5, false},
    // A ray of 5 from (10, 5) just reaches the reflex vertex.
    {"RayJustLongEnough", P(0, 0), P(20, 10), 0.5, true},
};

class DiagonalTest : public testing::TestWithParam<DiagonalCase> {};

TEST_P(DiagonalTest, NeedsItsMidpointInsideAndNoCrossing) {
    const DiagonalCase& c = GetParam();
    EXPECT_EQ(IsValidDiagonal(c.a, c.c, kLShape, 6, kLShape, 6, c.viewSize), c.valid);
}

INSTANTIATE_TEST_SUITE_P(IsValidDiagonal, DiagonalTest, testing::ValuesIn(kDiagonalCases),
                         korvo::testing::RowName());

TEST(IsValidDiagonal, ChecksTheWorkingPolygonToo) {
    // Inside the L, but the working polygon has already lost (0,0): the midpoint is outside it.
    const std::vector<TAcadPoint> working = {P(20, 0), P(20, 10), P(10, 10), P(10, 20), P(0, 20)};
    EXPECT_TRUE(IsValidDiagonal(P(0, 0), P(20, 10), kLShape, 6, kLShape, 6, 100));
    EXPECT_FALSE(IsValidDiagonal(P(0, 0), P(20, 10), working, 5, kLShape, 6, 100));
}

// ---- Lists -----------------------------------------------------------------------------------

struct CyclicCase {
    const char* name;
    int i, n;
    TAcadPoint expected;
};

const std::vector<TAcadPoint> kList = {P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(4, 0)};

const CyclicCase kCyclicCases[] = {
    {"InRange", 2, 5, P(2, 0)},     {"MinusOne", -1, 5, P(4, 0)},
    {"MinusSeven", -7, 5, P(3, 0)}, {"N", 5, 5, P(0, 0)},
    {"Beyond", 13, 5, P(3, 0)},     {"WithinFirstThree", 4, 3, P(1, 0)},
    {"Empty", 1, 0, P(0, 0)},       {"CountPastTheEnd", 6, 9, P(1, 0)},
};

class CyclicTest : public testing::TestWithParam<CyclicCase> {};

TEST_P(CyclicTest, TakesTheIndexModuloN) {
    const CyclicCase& c = GetParam();
    EXPECT_EQ(CyclicVertex(kList, c.i, c.n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(CyclicVertex, CyclicTest, testing::ValuesIn(kCyclicCases),
                         korvo::testing::RowName());

struct MatchCase {
    const char* name;
    TAcadPoint p;
    int n;
    bool found;
    std::vector<TAcadPoint> afterRemoval;
};

// Entries 1 and 3 are one point for the tolerance.
const std::vector<TAcadPoint> kMatchList = {P(0, 0), P(5, 5), P(9, 9), P(5.0009L, 4.9991L),
                                            P(7, 7)};

const MatchCase kMatchCases[] = {
    {"Exact", P(9, 9), 5, true, {P(0, 0), P(5, 5), P(5.0009L, 4.9991L), P(7, 7)}},
    {"FirstOfTwoNearOnes",
     P(5.0009L, 4.9991L),
     5,
     true,
     {P(0, 0), P(9, 9), P(5.0009L, 4.9991L), P(7, 7)}},
    {"WithinTolerance",
     P(7.0009L, 6.9991L),
     5,
     true,
     {P(0, 0), P(5, 5), P(9, 9), P(5.0009L, 4.9991L)}},
    {"JustWithinTolerance",
     P(0.000999L, 0),
     5,
     true,
     {P(5, 5), P(9, 9), P(5.0009L, 4.9991L), P(7, 7)}},
    {"ToleranceIsStrict", P(0.001L, 0), 5, false, kMatchList},
    {"OnlyInXIsNoMatch", P(7, 8), 5, false, kMatchList},
    {"BeyondTheFirstN", P(7, 7), 4, false, {P(0, 0), P(5, 5), P(9, 9), P(5.0009L, 4.9991L)}},
};

class MatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, MatchesByCoordinates) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(PointInList(c.p, kMatchList, c.n), c.found);
    std::vector<TAcadPoint> list = kMatchList;
    const int n = RemovePoint(c.p, list, c.n);
    EXPECT_EQ(n, c.found ? c.n - 1 : c.n);
    EXPECT_EQ(std::vector<TAcadPoint>(list.begin(), list.begin() + n), c.afterRemoval);
}

INSTANTIATE_TEST_SUITE_P(PointInListAndRemovePoint, MatchTest, testing::ValuesIn(kMatchCases),
                         korvo::testing::RowName());

// ---- The indexed engine against the plain one ------------------------------------------------

// Polygons of kinds that stress where the engines could part: outlines a ray passes through
// vertices of, collinear runs, vertices doubled within the tolerance, near-vertical noise,
// short rays and self-intersecting input.
enum class Shape {
    kWobble,
    kStar,
    kEvenStar,
    kGridStar,
    kNoisyGridStar,
    kDoubledStar,
    kScribble,
    kGridScribble,
    kSkyline,
    kComb,
    kTiltedComb,
    kSpiral,
    kCollinearBox
};

struct DifferentialCase {
    const char* name;
    Shape shape;
    int minVertices, maxVertices;
    double viewSizeFactor;  // times the radius
    int seeds;
    int minComplete;  // divisions that must succeed, so that the row tests more than failures
};

// A row of n / 2 - 1 columns of random whole heights on a common base: axis-parallel edges,
// runs of collinear vertices, and rays through vertices everywhere.
std::vector<TAcadPoint> Skyline(int n, std::mt19937& rng) {
    std::uniform_int_distribution<int> height(1, 5);
    const int columns = std::max(1, n / 2 - 1);
    std::vector<TAcadPoint> polygon = {P(0, 0), P(2 * columns, 0)};
    for (int i = columns - 1; i >= 0; --i) {
        const int h = height(rng);
        polygon.push_back(P(2 * (i + 1), h));
        polygon.push_back(P(2 * i, h));
    }
    return polygon;
}

// Teeth 1 wide and 10 long, 1 apart, on a back 3 deep, along the axes or tilted and rounded to
// the thousandth as surveyed points are: long runs of parallel edges far apart, the diagonals
// closing the gaps along the tips' line.
std::vector<TAcadPoint> Comb(int n, bool tilted, std::mt19937& rng) {
    const double tilt = tilted ? 0.2 + std::uniform_real_distribution<double>(0, 1)(rng) : 0;
    std::vector<TAcadPoint> polygon;
    const auto at = [&](double x, double y) {
        const auto round = [&](double v) { return tilted ? std::round(v * 1000) / 1000 : v; };
        polygon.push_back(P(round(x * std::cos(tilt) - y * std::sin(tilt)),
                            round(x * std::sin(tilt) + y * std::cos(tilt))));
    };
    const int teeth = std::max(1, (n - 2) / 4);
    for (int i = 0; i < teeth; ++i) {
        at(2.0 * i, 0);
        at(2.0 * i, 10);
        at(2.0 * i + 1, 10);
        at(2.0 * i + 1, 0);
    }
    at(2.0 * teeth - 1, -3);
    at(0, -3);
    return polygon;
}

// A band 2 wide winding three times, out along one side and back along the other.
std::vector<TAcadPoint> Spiral(int n) {
    const int half = std::max(3, n / 2);
    const double length = 3 * 2 * std::numbers::pi;
    std::vector<TAcadPoint> polygon;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < half; ++i) {
            const double t = length * (side == 0 ? i : half - 1 - i) / (half - 1);
            const double r = 5 + 5 * t / (2 * std::numbers::pi) + (side == 0 ? 0 : 2);
            polygon.push_back(P(std::round(r * std::cos(t) * 1000) / 1000,
                                std::round(r * std::sin(t) * 1000) / 1000));
        }
    }
    return polygon;
}

// A square with its vertices along the sides, 1 apart, and one vertex inside as a notch: every
// diagonal along a side is collinear with a run of edges.
std::vector<TAcadPoint> CollinearBox(int n) {
    const int perSide = std::max(2, n / 4);
    std::vector<TAcadPoint> polygon;
    for (int i = 0; i < perSide; ++i) {
        polygon.push_back(P(i, 0));
    }
    for (int i = 0; i < perSide; ++i) {
        polygon.push_back(P(perSide, i));
    }
    for (int i = 0; i < perSide; ++i) {
        polygon.push_back(P(perSide - i, perSide));
    }
    for (int i = 0; i < perSide - 1; ++i) {
        polygon.push_back(P(0, perSide - i));
    }
    polygon.push_back(P(perSide / 2.0, perSide / 3.0));
    return polygon;
}

std::vector<TAcadPoint> MakePolygon(Shape shape, int n, std::mt19937& rng) {
    switch (shape) {
        case Shape::kSkyline:
            return Skyline(n, rng);
        case Shape::kComb:
        case Shape::kTiltedComb:
            return Comb(n, shape == Shape::kTiltedComb, rng);
        case Shape::kSpiral:
            return Spiral(n);
        case Shape::kCollinearBox:
            return CollinearBox(n);
        default:
            break;
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double radius = 50;
    const double phase = unit(rng) * 6;
    std::vector<double> angles(n);
    for (double& a : angles) {
        a = unit(rng) * 2 * std::numbers::pi;
    }
    std::sort(angles.begin(), angles.end());
    if (shape == Shape::kEvenStar) {
        for (int i = 0; i < n; ++i) {
            angles[i] = 2 * std::numbers::pi * i / n;
        }
    }
    const auto snap = [](long double v) { return std::round(v / 5) * 5; };
    std::vector<TAcadPoint> polygon;
    for (const double angle : angles) {
        const double r = shape == Shape::kWobble ? radius * (1 + 0.3 * std::sin(3 * angle + phase) +
                                                             0.1 * std::sin(5 * angle + phase))
                                                 : radius * (0.35 + 0.65 * unit(rng));
        // z differs from vertex to vertex, to see it carried along.
        TAcadPoint p = P(r * std::cos(angle), r * std::sin(angle), unit(rng));
        if (shape == Shape::kGridStar || shape == Shape::kNoisyGridStar) {
            p.x = snap(p.x);
            p.y = snap(p.y);
        }
        if (shape == Shape::kEvenStar) {
            p.x = std::round(p.x * 1000) / 1000;
            p.y = std::round(p.y * 1000) / 1000;
        }
        if (shape == Shape::kNoisyGridStar) {
            p.x += (unit(rng) - 0.5) * 1e-11;
            p.y += (unit(rng) - 0.5) * 1e-11;
        }
        if (shape == Shape::kScribble) {
            p = P((unit(rng) - 0.5) * 2 * radius, (unit(rng) - 0.5) * 2 * radius);
        }
        if (shape == Shape::kGridScribble) {
            p = P(std::floor(unit(rng) * 6) * 10, std::floor(unit(rng) * 6) * 10);
        }
        polygon.push_back(p);
        if (shape == Shape::kDoubledStar && unit(rng) < 0.3) {
            polygon.push_back(P(p.x + 0.0008L * (unit(rng) - 0.5), p.y + 0.0008L * unit(rng)));
        }
    }
    return polygon;
}

const DifferentialCase kDifferentialCases[] = {
    {"Star", Shape::kStar, 4, 40, 2.0, 150, 100},
    {"StarShortRay", Shape::kStar, 4, 40, 0.08, 60, 5},
    {"GridStar", Shape::kGridStar, 4, 60, 2.0, 150, 15},
    {"NoisyGridStar", Shape::kNoisyGridStar, 4, 60, 2.0, 150, 15},
    {"DoubledStar", Shape::kDoubledStar, 4, 30, 2.0, 100, 10},
    {"Scribble", Shape::kScribble, 4, 12, 2.0, 100, 5},
    {"GridScribble", Shape::kGridScribble, 4, 12, 2.0, 100, 5},
    // Edges crossing each other by the dozen over every stretch of x.
    {"LargeScribble", Shape::kScribble, 30, 80, 2.0, 30, 0},
    {"Skyline", Shape::kSkyline, 6, 60, 2.0, 100, 10},
    {"Wobble", Shape::kWobble, 20, 80, 2.0, 40, 40},
    {"LargeWobble", Shape::kWobble, 300, 400, 2.0, 2, 2},
    {"LargeStar", Shape::kStar, 300, 400, 2.0, 2, 0},
    {"LargeGridStar", Shape::kGridStar, 300, 400, 2.0, 2, 0},
    // Spikes at even angles, rounded as surveyed points are: upward rays from the diagonals
    // cross hundreds of them.
    {"EvenStar", Shape::kEvenStar, 4, 60, 2.0, 100, 20},
    {"LargeEvenStar", Shape::kEvenStar, 500, 600, 2.0, 1, 0},
    {"Comb", Shape::kComb, 6, 200, 2.0, 20, 3},
    {"TiltedComb", Shape::kTiltedComb, 6, 200, 2.0, 20, 1},
    // Fans of long diagonals beside parallel ones far along the same lines.
    {"LargeComb", Shape::kComb, 300, 600, 2.0, 2, 0},
    {"LargeTiltedComb", Shape::kTiltedComb, 300, 600, 2.0, 3, 0},
    // A back and diagonals long enough to be kept apart from the grid's cells.
    {"LongComb", Shape::kComb, 1500, 1600, 2.0, 1, 0},
    {"Spiral", Shape::kSpiral, 20, 300, 2.0, 10, 8},
    {"CollinearBox", Shape::kCollinearBox, 8, 200, 2.0, 20, 0},
};

class EngineAgreement : public testing::TestWithParam<DifferentialCase> {};

TEST_P(EngineAgreement, IndexedEngineMatchesPlainExactly) {
    const DifferentialCase& c = GetParam();
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> size(c.minVertices, c.maxVertices);
    int complete = 0;
    for (int seed = 0; seed < c.seeds; ++seed) {
        const std::vector<TAcadPoint> polygon = MakePolygon(c.shape, size(rng), rng);
        const double viewSize = 50 * c.viewSizeFactor;
        const Outcome plain = Divide(Engine::kPlain, polygon, viewSize);
        for (const Engine engine : {Engine::kPublic, Engine::kClearRays}) {
            const Outcome indexed = Divide(engine, polygon, viewSize);
            SCOPED_TRACE(testing::Message()
                         << "seed " << seed << ", " << polygon.size() << " vertices"
                         << (engine == Engine::kClearRays ? ", clear rays" : ""));
            ASSERT_EQ(indexed.ok, plain.ok);
            ASSERT_EQ(indexed.passes, plain.passes);
            ASSERT_EQ(indexed.diagonals, plain.diagonals);
            ASSERT_EQ(indexed.triangles, plain.triangles);
        }
        complete += plain.ok;
    }
    EXPECT_GE(complete, c.minComplete);
}

INSTANTIATE_TEST_SUITE_P(Triangulate, EngineAgreement, testing::ValuesIn(kDifferentialCases),
                         korvo::testing::RowName());

TEST(TriangulatePolygon, CompleteDivisionHasNVertMinusTwoTrianglesCoveringTheArea) {
    std::mt19937 rng(7);
    for (int seed = 0; seed < 40; ++seed) {
        const std::vector<TAcadPoint> polygon = MakePolygon(Shape::kStar, 30, rng);
        int diagonals = 0;
        const Triangulation t = TriangulatePolygon(
            polygon, 30, 100, [&](const TAcadPoint&, const TAcadPoint&) { ++diagonals; });
        if (!t.ok) {
            continue;
        }
        EXPECT_EQ(t.triangles.size(), 28u);
        EXPECT_EQ(diagonals, 27);
        const auto cross = [](TAcadPoint a, TAcadPoint b, TAcadPoint c) {
            return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        };
        long double shoelace = 0, sum = 0;
        for (int i = 0; i < 30; ++i) {
            shoelace += cross(P(0, 0), polygon[i], polygon[(i + 1) % 30]);
        }
        for (const TAcadTriangle& tri : t.triangles) {
            sum += std::fabs(cross(tri.p1, tri.p2, tri.p3));
        }
        EXPECT_NEAR(static_cast<double>(sum), std::fabs(static_cast<double>(shoelace)), 1e-6);
    }
}

}  // namespace
}  // namespace division
