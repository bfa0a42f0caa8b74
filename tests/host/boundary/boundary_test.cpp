// The boundary finder on awkward geometry, its cache, and BOUNDARY on the embedded host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/automation/automation_host.h"
#include "host/boundary/plan_segments.h"
#include "host/boundary/region_finder.h"
#include "host/dxf_mapping/drawing_file.h"
#include "host/input/user_input.h"
#include "host/model/drawing.h"
#include "support/dxf_text.h"

namespace host::boundary {
namespace {

using Points = std::vector<Vec2>;

// A drawing built in code.
struct Sketch {
    // Each Sketch owns a fresh drawing; entities go to model space, on layer "0" unless another
    // layer is named.
    std::shared_ptr<Drawing> drawing = std::make_shared<Drawing>();

    ObjectId Add(Geometry geometry, const std::string& layer = "0") {
        Entity entity;
        entity.layer = layer;
        entity.geometry = std::move(geometry);
        return drawing->AddEntity(drawing->ModelSpace(), std::move(entity));
    }
    void Line(double x1, double y1, double x2, double y2, const std::string& layer = "0") {
        Add(LineData{{x1, y1, 0}, {x2, y2, 0}}, layer);
    }
    // A third number in a vertex is the bulge of the segment leaving it, as AreaOf reads it.
    void Polyline(const std::vector<LwVertex>& vertices, bool closed) {
        LwPolylineData polyline;
        polyline.vertices = vertices;
        polyline.closed = closed;
        Add(polyline);
    }
    // The outline of a box as four lines, counter-clockwise from (x0, y0).
    void Box(double x0, double y0, double x1, double y1) {
        Line(x0, y0, x1, y0);
        Line(x1, y0, x1, y1);
        Line(x1, y1, x0, y1);
        Line(x0, y1, x0, y0);
    }
};

// Keeps only the positions, dropping bulges.
Points VerticesOf(const LwPolylineData& polyline) {
    Points points;
    for (const LwVertex& v : polyline.vertices) {
        points.push_back({v.x, v.y});
    }
    return points;
}

// The same closed ring within 1e-9, starting anywhere but running the same way.
::testing::AssertionResult SameRing(const Points& found, const Points& expected) {
    // Tries every rotation of found against expected. A reversed ring or one of another size
    // fails, and the failure lists the found vertices.
    if (found.size() == expected.size()) {
        for (std::size_t shift = 0; shift < found.size(); ++shift) {
            bool same = true;
            for (std::size_t i = 0; i < found.size() && same; ++i) {
                const Vec2 f = found[(i + shift) % found.size()];
                same =
                    std::abs(f.x - expected[i].x) <= 1e-9 && std::abs(f.y - expected[i].y) <= 1e-9;
            }
            if (same) {
                return ::testing::AssertionSuccess();
            }
        }
    }
    auto failure = ::testing::AssertionFailure() << "found";
    for (const Vec2& v : found) {
        failure << " (" << v.x << ", " << v.y << ")";
    }
    return failure;
}

// An empty result gives nullopt. Otherwise there must be exactly one closed polyline with every
// bulge 0, since these cases are straight-edged.
std::optional<Points> Find(RegionBoundaryFinder& finder, const Drawing& drawing, Vec2 pick) {
    const auto found = finder.FindBoundaries(drawing, {pick.x, pick.y, 0}, BoundaryOptions{});
    if (found.empty()) {
        return std::nullopt;
    }
    EXPECT_EQ(found.size(), 1u);
    EXPECT_TRUE(found.front().closed);
    for (const LwVertex& v : found.front().vertices) {
        EXPECT_EQ(v.bulge, 0.0);
    }
    return VerticesOf(found.front());
}

struct RegionCase {
    const char* name;
    std::function<void(Sketch&)> draw;
    Vec2 pick;
    std::optional<Points> boundary;  // counter-clockwise from the lowest, then leftmost, vertex
};

// Expected ring for the 0..10 square, starting at its lowest, leftmost corner (0,0).
const Points kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

const RegionCase kRegionCases[] = {
    {"SquareOfFourLines", [](Sketch& s) { s.Box(0, 0, 10, 10); }, {5, 5}, kSquare},
    {"LinesDrawnEitherWay",
     [](Sketch& s) {
         // Each side runs against the direction Box draws it, so the direction of a line must not
         // matter.
         s.Line(10, 0, 0, 0);
         s.Line(10, 10, 10, 0);
         s.Line(0, 10, 10, 10);
         s.Line(0, 0, 0, 10);
     },
     {1, 9},
     kSquare},
    {"TriangleOfThreeLines",
     [](Sketch& s) {
         s.Line(0, 0, 4, 0);
         s.Line(4, 0, 0, 3);
         s.Line(0, 3, 0, 0);
     },
     {1, 1},
     Points{{0, 0}, {4, 0}, {0, 3}}},
    {"PickOutsideEveryClosedRegion", [](Sketch& s) { s.Box(0, 0, 10, 10); }, {15, 5}, std::nullopt},
    {"OpenOutlineBoundsNothing",
     [](Sketch& s) {
         s.Line(0, 0, 10, 0);
         s.Line(10, 0, 10, 10);
         s.Line(10, 10, 0, 10);
     },
     {5, 5},
     std::nullopt},
    {"OverlappingCollinearSegments",
     [](Sketch& s) {
         // The bottom side is two lines overlapping from 3 to 7; the overlap must leave no extra
         // vertices.
         s.Line(0, 0, 7, 0);
         s.Line(3, 0, 10, 0);
         s.Line(10, 0, 10, 10);
         s.Line(10, 10, 0, 10);
         s.Line(0, 10, 0, 0);
         s.Line(2, 10, 8, 10);  // a duplicate stretch lying on the top side
     },
     {5, 5},
     kSquare},
    {"DanglingSpurInside",
     [](Sketch& s) {
         s.Box(0, 0, 10, 10);
         s.Line(10, 5, 4, 5);  // from the right side into the region, ending there
         s.Line(4, 5, 4, 7);   // and on, a dangling chain
     },
     {2, 2},
     kSquare},
    {"SegmentFloatingInside",
     [](Sketch& s) {
         s.Box(0, 0, 10, 10);
         // A segment touching nothing inside the region must not change the ring.
         s.Line(3, 5, 7, 5);
     },
     {5, 6},
     kSquare},
    {"SegmentCrossingOutOfTheRegion",
     [](Sketch& s) {
         s.Box(0, 0, 10, 10);
         s.Line(5, 5, 15, 5);  // crosses the right side, ends inside and outside
     },
     {2, 2},
     kSquare},
    {"TJunctionSplitsARoom",
     [](Sketch& s) {
         s.Box(0, 0, 20, 10);
         // The divider meets the box at both ends and splits it; the pick at (15,5) finds the
         // right room.
         s.Line(10, 0, 10, 10);
     },
     {15, 5},
     Points{{10, 0}, {20, 0}, {20, 10}, {10, 10}}},
    {"TJunctionDrawnAHairShort",
     [](Sketch& s) {
         s.Box(0, 0, 20, 10);
         // The divider stops 1e-10 short of both sides yet still closes the left room; the check's
         // 1e-9 tolerance covers the gap.
         s.Line(10, 1e-10, 10, 10 - 1e-10);
     },
     {5, 5},
     Points{{0, 0}, {10, 1e-10}, {10, 10 - 1e-10}, {0, 10}}},
    {"CornersMissingByAHair",
     [](Sketch& s) {
         s.Line(0, 0, 10, 0);
         // Ends miss each other by up to 2e-10 and must still join into the square.
         s.Line(10 + 2e-10, 1e-10, 10, 10);
         s.Line(10, 10 + 1e-10, 0, 10);
         s.Line(-1e-10, 10, 0, 0);
     },
     {5, 5},
     kSquare},
    {"CrossingLinesCloseAHash",
     [](Sketch& s) {
         // Four lines with no shared ends; only their crossings bound the middle cell.
         s.Line(-1, 3, 11, 3);
         s.Line(-1, 7, 11, 7);
         s.Line(3, -1, 3, 11);
         s.Line(7, -1, 7, 11);
     },
     {5, 5},
     Points{{3, 3}, {7, 3}, {7, 7}, {3, 7}}},
    {"IslandIsLeftOut",
     [](Sketch& s) {
         s.Box(0, 0, 10, 10);
         // The inner box is a hole, and the outer ring is returned alone.
         s.Box(4, 4, 6, 6);
     },
     {2, 2},
     kSquare},
    {"PickInsideTheIsland",
     [](Sketch& s) {
         s.Box(0, 0, 10, 10);
         s.Box(4, 4, 6, 6);
     },
     {5, 5},
     Points{{4, 4}, {6, 4}, {6, 6}, {4, 6}}},
    {"IslandTouchingTheOutlineAtAPoint",
     [](Sketch& s) {
         s.Box(0, 0, 10, 10);
         // A diamond whose lowest corner touches the bottom side at (5,0); a pick outside it
         // returns only the square.
         s.Line(5, 0, 7, 2);
         s.Line(7, 2, 5, 4);
         s.Line(5, 4, 3, 2);
         s.Line(3, 2, 5, 0);
     },
     {1, 8},
     kSquare},
    {"IslandJoinedByABridge",
     [](Sketch& s) {
         s.Box(0, 0, 10, 10);
         s.Box(4, 4, 6, 6);
         // The bridge ties the island to the outline; the result is still the plain square, with
         // nothing running along the bridge.
         s.Line(6, 5, 10, 5);
     },
     {2, 2},
     kSquare},
    {"SidesInCollinearPiecesKeepOnlyCorners",
     [](Sketch& s) {
         // Collinear pieces merge, so the joints at (5,0) and (10,4) are not vertices.
         s.Line(0, 0, 5, 0);
         s.Line(5, 0, 10, 0);
         s.Line(10, 0, 10, 4);
         s.Line(10, 4, 10, 10);
         s.Line(10, 10, 0, 10);
         s.Line(0, 10, 0, 0);
     },
     {5, 5},
     kSquare},
    {"OpenPolylineClosedByALine",
     [](Sketch& s) {
         // An open polyline joined by a line must close the square.
         s.Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
         s.Line(0, 10, 0, 0);
     },
     {5, 5},
     kSquare},
    {"LinesOnAnOffLayerBoundNothing",
     [](Sketch& s) {
         s.Box(0, 0, 20, 10);
         // A negative colour marks the layer off; its line is skipped, so the room is not split.
         s.drawing->AddLayer(LayerDef{.name = "HIDDEN", .color = -7});
         s.Line(10, 0, 10, 10, "HIDDEN");
     },
     {5, 5},
     Points{{0, 0}, {20, 0}, {20, 10}, {0, 10}}},
    {"SurveyedCoordinates",
     [](Sketch& s) { s.Box(-35000.125, 12000.5, -34990.125, 12010.5); },
     {-34995, 12005},
     Points{{-35000.125, 12000.5},
            {-34990.125, 12000.5},
            {-34990.125, 12010.5},
            {-35000.125, 12010.5}}},
};

class Region : public ::testing::TestWithParam<RegionCase> {};

// Compares vertex by vertex in order, so the start vertex and direction must follow the rule
// stated on boundary.
TEST_P(Region, FindsTheOuterBoundaryAroundThePick) {
    Sketch sketch;
    GetParam().draw(sketch);
    RegionBoundaryFinder finder;
    const std::optional<Points> found = Find(finder, *sketch.drawing, GetParam().pick);
    ASSERT_EQ(found.has_value(), GetParam().boundary.has_value());
    if (!found) {
        return;
    }
    const Points& expected = *GetParam().boundary;
    ASSERT_EQ(found->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR((*found)[i].x, expected[i].x, 1e-9) << "vertex " << i;
        EXPECT_NEAR((*found)[i].y, expected[i].y, 1e-9) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Boundary, Region, ::testing::ValuesIn(kRegionCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Area of a closed polyline with its bulges: the chord polygon plus each arc's circular segment.
double AreaOf(const LwPolylineData& polyline) {
    // Shoelace sum over the chords plus, for each bulge, a circular segment: sweep =
    // 4·atan|bulge|, radius = chord/(2·sin(sweep/2)), segment = r²/2·(sweep − sin sweep), signed
    // like the bulge. Example: bulge 1 on a chord of 10 gives sweep π, radius 5 and segment 12.5π.
    const auto& v = polyline.vertices;
    double area = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const LwVertex& p = v[i];
        const LwVertex& q = v[(i + 1) % v.size()];
        area += (p.x * q.y - q.x * p.y) / 2.0;
        if (p.bulge != 0.0) {
            const double sweep = 4.0 * std::atan(std::fabs(p.bulge));
            const double chord = std::hypot(q.x - p.x, q.y - p.y);
            const double radius = chord / (2.0 * std::sin(sweep / 2.0));
            area += std::copysign(radius * radius / 2.0 * (sweep - std::sin(sweep)), p.bulge);
        }
    }
    return area;
}

// A drawing read from DXF records in its ENTITIES section (and blocks before it).
std::shared_ptr<Drawing> FromDxf(const std::string& blocks, const std::string& entities) {
    using korvo::testing::Dxf;
    // Puts a BLOCKS section first when blocks are given, then ENTITIES and EOF, and parses the
    // text into a drawing.
    std::string text;
    if (!blocks.empty()) {
        text += Dxf({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks + Dxf({{0, "ENDSEC"}});
    }
    text += Dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + Dxf({{0, "ENDSEC"}, {0, "EOF"}});
    return dxf_mapping::DrawingFile::Parse(text).SharedDrawing();
}

// Three sides of the square 0..10 as lines; the curve under test closes the left side.
const std::string kThreeSides = korvo::testing::Dxf({{0, "LINE"},
                                                     {10, "0"},
                                                     {20, "0"},
                                                     {11, "10"},
                                                     {21, "0"},
                                                     {0, "LINE"},
                                                     {10, "10"},
                                                     {20, "0"},
                                                     {11, "10"},
                                                     {21, "10"},
                                                     {0, "LINE"},
                                                     {10, "10"},
                                                     {20, "10"},
                                                     {11, "0"},
                                                     {21, "10"}});

struct CurveCase {
    const char* name;
    std::function<std::shared_ptr<Drawing>()> draw;
    Vec2 pick;
    // Expected vertex count of the single polyline found.
    std::size_t vertices;
    // How many of those vertices carry a nonzero bulge.
    std::size_t bulged;
    double area;
    // Allowed difference between AreaOf and area; it is wider where curves come back as chords.
    double areaTolerance;
};

// The spline row's parabola bulges 2.5 left of a side 10 long, adding 2/3·10·2.5. The block row is
// a triangle with legs 10 and a half circle on its hypotenuse, 50 + 25π; inserted at scale 2, that
// becomes 200 + 100π. The pick (96,104), taken back through the 90° turn and scale 2, lands at
// (2,2) inside the block's triangle.
const CurveCase kCurveCases[] = {
    {"Lines",
     [] {
         Sketch s;
         s.Box(0, 0, 10, 10);
         return s.drawing;
     },
     {5, 5},
     4,
     0,
     100.0,
     1e-9},
    {"BulgedLightweightPolyline",
     [] {
         Sketch s;
         // Bulge 1 on (10,10) turns the top side into a half circle over its chord of 10, adding
         // 12.5π.
         s.Polyline({{0, 0}, {10, 0}, {10, 10, 1.0}, {0, 10}}, true);  // half circle on top
         return s.drawing;
     },
     {5, 12},
     4,
     1,
     100.0 + kPi * 25 / 2,
     1e-9},
    {"ArcClosingARectangle",
     [] {
         Sketch s;
         s.Line(0, 0, 10, 0);
         s.Line(10, 0, 10, 10);
         s.Line(10, 10, 0, 10);
         // An arc of radius 5 about (0,5), running from π/2 to 3π/2, closes the left side with an
         // outward half circle.
         s.Add(ArcData{{0, 5, 0}, 5, kPi / 2, 3 * kPi / 2});
         return s.drawing;
     },
     {5, 5},
     4,
     1,
     100.0 + kPi * 25 / 2,
     1e-9},
    {"HalfDiskOfArcAndLine",
     [] {
         Sketch s;
         s.Add(ArcData{{0, 0, 0}, 10, 0.0, kPi});
         s.Line(-10, 0, 10, 0);
         return s.drawing;
     },
     {0, 5},
     2,
     1,
     kPi * 50,
     1e-9},
    // The line meets the circle between two chords' ends: the corners are on the circle.
    {"LineCuttingACircle",
     [] {
         Sketch s;
         s.Add(CircleData{{0, 0, 0}, 10});
         // The piece right of x 3 has area 100·acos(0.3) − 3·√91, the segment cut at distance 3
         // from the centre of a circle of radius 10.
         s.Line(3, -20, 3, 20);
         return s.drawing;
     },
     {8, 0},
     2,
     1,
     100 * std::acos(0.3) - 3 * std::sqrt(91.0),
     1e-9},
    {"TwoCirclesOverlapping",
     [] {
         Sketch s;
         s.Add(CircleData{{0, 0, 0}, 10});
         // The centres are 12 apart, so the lens is twice the segment cut at distance 6:
         // 100·acos(0.6) − 6·8.
         s.Add(CircleData{{12, 0, 0}, 10});
         return s.drawing;
     },
     {6, 0},
     2,
     2,
     2 * (100 * std::acos(0.6) - 6 * 8),
     1e-9},
    {"Circle",
     [] {
         Sketch s;
         // A lone circle comes back as two bulged halves.
         s.Add(CircleData{{100, 50, 0}, 5});
         return s.drawing;
     },
     {101, 51},
     2,
     2,
     kPi * 25,
     1e-9},
    {"OldStylePolylineWithABulge",
     [] {
         using korvo::testing::Dxf;
         // An old-style POLYLINE with closed flag 70 = 1 and bulge 1 (group 42) on its third
         // vertex, the same shape as the lightweight row.
         return FromDxf(
             "", Dxf({{0, "POLYLINE"}, {8, "0"},      {66, "1"},     {10, "0"},  {20, "0"},
                      {30, "0"},       {70, "1"},     {0, "VERTEX"}, {8, "0"},   {10, "0"},
                      {20, "0"},       {0, "VERTEX"}, {8, "0"},      {10, "10"}, {20, "0"},
                      {0, "VERTEX"},   {8, "0"},      {10, "10"},    {20, "10"}, {42, "1"},
                      {0, "VERTEX"},   {8, "0"},      {10, "0"},     {20, "10"}, {0, "SEQEND"},
                      {8, "0"}}));
     },
     {5, 12},
     4,
     1,
     100.0 + kPi * 25 / 2,
     1e-9},
    {"Ellipse",
     [] {
         using korvo::testing::Dxf;
         // A full ellipse with major axis end (20,0) and ratio 0.5, so semi-axes 20 and 10 and
         // area 200π. It comes back as kChordsPerTurn chords, hence the 0.2% tolerance.
         return FromDxf("", Dxf({{0, "ELLIPSE"},
                                 {100, "AcDbEntity"},
                                 {8, "0"},
                                 {100, "AcDbEllipse"},
                                 {10, "0"},
                                 {20, "0"},
                                 {30, "0"},
                                 {11, "20"},
                                 {21, "0"},
                                 {31, "0"},
                                 {40, "0.5"},
                                 {41, "0"},
                                 {42, "6.283185307179586"}}));
     },
     {1, 1},
     static_cast<std::size_t>(kChordsPerTurn),
     0,
     kPi * 200,
     kPi * 200 * 0.002},
    {"SplineClosingARectangle",
     [] {
         using korvo::testing::Dxf;
         // A quadratic from (0,10) out to the left and back to (0,0): a parabola 2.5 deep.
         return FromDxf(
             "",
             kThreeSides + Dxf({{0, "SPLINE"}, {100, "AcDbEntity"}, {8, "0"},  {100, "AcDbSpline"},
                                {70, "8"},     {71, "2"},           {72, "6"}, {73, "3"},
                                {74, "0"},     {40, "0"},           {40, "0"}, {40, "0"},
                                {40, "1"},     {40, "1"},           {40, "1"}, {10, "0"},
                                {20, "10"},    {10, "-5"},          {20, "5"}, {10, "0"},
                                {20, "0"}}));
     },
     {5, 5},
     4 + 23,
     0,
     100.0 + 2.0 / 3.0 * 10 * 2.5,
     0.05},
    {"BlockReferencePieces",
     [] {
         using korvo::testing::Dxf;
         // A block of two lines and a half circle, inserted twice as large and turned.
         return FromDxf(Dxf({{0, "BLOCK"},
                             {8, "0"},
                             {2, "CAP"},
                             {70, "0"},
                             {10, "0"},
                             {20, "0"},
                             {0, "LINE"},
                             {8, "0"},
                             {10, "0"},
                             {20, "0"},
                             {11, "10"},
                             {21, "0"},
                             {0, "LINE"},
                             {8, "0"},
                             {10, "0"},
                             {20, "0"},
                             {11, "0"},
                             {21, "10"},
                             {0, "ARC"},
                             {8, "0"},
                             {10, "5"},
                             {20, "5"},
                             {40, "7.0710678118654755"},
                             {50, "-45"},
                             {51, "135"},
                             {0, "ENDBLK"},
                             {8, "0"}}),
                        Dxf({{0, "INSERT"},
                             {8, "0"},
                             {2, "CAP"},
                             {10, "100"},
                             {20, "100"},
                             {41, "2"},
                             {42, "2"},
                             {50, "90"}}));
     },
     {96, 104},
     3,
     1,
     200.0 + kPi * 100,
     1e-6},
};

class CurveKind : public ::testing::TestWithParam<CurveCase> {};

// Each arc or bulge on the region's edge is one bulged segment; other curves come as chords.
TEST_P(CurveKind, BoundsTheRegionWithOneSegmentPerArc) {
    const CurveCase& c = GetParam();
    const std::shared_ptr<Drawing> drawing = c.draw();
    RegionBoundaryFinder finder;
    const auto found = finder.FindBoundaries(*drawing, {c.pick.x, c.pick.y, 0}, BoundaryOptions{});
    ASSERT_EQ(found.size(), 1u);
    const LwPolylineData& polyline = found.front();
    EXPECT_TRUE(polyline.closed);
    EXPECT_EQ(polyline.vertices.size(), c.vertices);
    // Counts the vertices whose outgoing segment is an arc.
    const auto bulged = std::count_if(polyline.vertices.begin(), polyline.vertices.end(),
                                      [](const LwVertex& v) { return v.bulge != 0.0; });
    EXPECT_EQ(static_cast<std::size_t>(bulged), c.bulged);
    EXPECT_NEAR(AreaOf(polyline), c.area, c.areaTolerance);
}

INSTANTIATE_TEST_SUITE_P(Boundary, CurveKind, ::testing::ValuesIn(kCurveCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Every lot of a block of lots, each lot drawn as its own closed polyline (so neighbours overlap
// along their shared sides) with ends off by less than the snapping distance, is found whole.
TEST(Boundary, EveryLotOfAParcelBlock) {
    Sketch sketch;
    // Offsets of up to 3e-11, applied to every corner coordinate, so neighbouring lots' shared
    // sides differ slightly and overlap.
    const double jitter[] = {0.0, 3e-11, -2e-11, 1e-11};
    int k = 0;
    // k counts calls across all lots, so successive coordinates take successive offsets.
    const auto j = [&] { return jitter[k++ % 4]; };
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 6; ++col) {
            const double x = 1000.0 + col * 12.5;
            const double y = 2000.0 + row * 20.0;
            sketch.Polyline({{x + j(), y + j()},
                             {x + 12.5 + j(), y + j()},
                             {x + 12.5 + j(), y + 20 + j()},
                             {x + j(), y + 20 + j()}},
                            true);
        }
    }
    sketch.Box(990, 1990, 1085, 2090);  // the street's outer edge
    RegionBoundaryFinder finder;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 6; ++col) {
            const double x = 1000.0 + col * 12.5;
            const double y = 2000.0 + row * 20.0;
            // Picks (3,7) from each lot's lower left corner, well inside it.
            const auto found = Find(finder, *sketch.drawing, {x + 3, y + 7});
            ASSERT_TRUE(found.has_value()) << row << "," << col;
            // The jitter decides which corner is lowest; the order is counter-clockwise.
            EXPECT_TRUE(SameRing(*found, {{x, y}, {x + 12.5, y}, {x + 12.5, y + 20}, {x, y + 20}}))
                << row << "," << col;
        }
    }
    // The street: the frame around the block, without the block.
    const auto street = Find(finder, *sketch.drawing, {995, 1995});
    ASSERT_TRUE(street.has_value());
    // Exact equality holds because the frame is not jittered; the lots form a hole and are left
    // out.
    EXPECT_EQ(*street, (Points{{990, 1990}, {1085, 1990}, {1085, 2090}, {990, 2090}}));
    // All 25 queries share one build, as the drawing did not change between them.
    EXPECT_EQ(finder.Builds(), 1);
}

// Street edges drawn as long lines over the lots' outer sides, crossing each other at the
// junctions and running on into the next street, with lot sides broken into collinear pieces:
// every lot still comes back as its four corners.
TEST(Boundary, LotsUnderOverlappingStreetEdges) {
    Sketch sketch;
    constexpr int kBlocks = 3;
    constexpr double kPitch = 60.0;  // two lots of 25 by 20 a block, streets of 10
    for (int bx = 0; bx < kBlocks; ++bx) {
        for (int by = 0; by < kBlocks; ++by) {
            const double x = bx * kPitch;
            const double y = by * kPitch;
            // The first lot; the lines below draw the second lot beside it.
            sketch.Box(x, y, x + 25, y + 20);
            // The second lot's bottom side in two pieces, the shared side drawn again.
            sketch.Line(x + 25, y, x + 40, y);
            sketch.Line(x + 40, y, x + 50, y);
            sketch.Line(x + 50, y, x + 50, y + 20);
            sketch.Line(x + 50, y + 20, x + 25, y + 20);
            sketch.Line(x + 25, y + 20, x + 25, y);
        }
    }
    // Street edges along both sides of each block in each direction, each running from -10 to 180
    // across every junction.
    for (int b = 0; b < kBlocks; ++b) {
        sketch.Line(-10, b * kPitch, kBlocks * kPitch, b * kPitch);
        sketch.Line(-10, b * kPitch + 20, kBlocks * kPitch, b * kPitch + 20);
        sketch.Line(b * kPitch, -10, b * kPitch, kBlocks * kPitch);
        sketch.Line(b * kPitch + 50, -10, b * kPitch + 50, kBlocks * kPitch);
    }
    sketch.Box(-10, -10, kBlocks * kPitch, kBlocks * kPitch);
    RegionBoundaryFinder finder;
    for (int bx = 0; bx < kBlocks; ++bx) {
        for (int by = 0; by < kBlocks; ++by) {
            for (int lot = 0; lot < 2; ++lot) {
                const double x = bx * kPitch + lot * 25;
                const double y = by * kPitch;
                // Each lot must come back with exactly its own four corners.
                EXPECT_EQ(Find(finder, *sketch.drawing, {x + 5, y + 5}),
                          (Points{{x, y}, {x + 25, y}, {x + 25, y + 20}, {x, y + 20}}))
                    << bx << "," << by << "," << lot;
            }
        }
    }
    // Between two blocks the street edges close a small square at the junction.
    EXPECT_EQ(Find(finder, *sketch.drawing, {55, 25}),
              (Points{{50, 20}, {60, 20}, {60, 60}, {50, 60}}));
    // One build serves all 19 queries.
    EXPECT_EQ(finder.Builds(), 1);
}

TEST(Boundary, CachesPerDrawingStateAndRebuildsAfterAChange) {
    Sketch sketch;
    sketch.Box(0, 0, 20, 10);
    RegionBoundaryFinder finder;
    EXPECT_EQ(Find(finder, *sketch.drawing, {5, 5})->size(), 4u);
    EXPECT_EQ(Find(finder, *sketch.drawing, {15, 5})->size(), 4u);
    // Two picks in the same box share a single build.
    EXPECT_EQ(finder.Builds(), 1);

    sketch.drawing->SetVariable("LASTPOINT", Point3{1, 2, 0});  // no geometry: cache stays
    EXPECT_EQ(Find(finder, *sketch.drawing, {5, 5})->size(), 4u);
    EXPECT_EQ(finder.Builds(), 1);

    // Adding geometry forces a rebuild, and the pick then finds the right room only.
    sketch.Line(10, 0, 10, 10);
    EXPECT_EQ(Find(finder, *sketch.drawing, {15, 5}),
              (Points{{10, 0}, {20, 0}, {20, 10}, {10, 10}}));
    EXPECT_EQ(finder.Builds(), 2);

    // Turning the divider's layer off is no geometry change, yet it changes the region.
    sketch.drawing->AddLayer("WALLS");
    const ObjectId wall = sketch.drawing->Block(sketch.drawing->ModelSpace()).entities.back();
    // On a layer that is on, the divider still splits the room.
    sketch.drawing->Modify(wall, [](Entity& e) { e.layer = "WALLS"; });
    EXPECT_EQ(Find(finder, *sketch.drawing, {15, 5})->size(), 4u);
    // Turning the layer off changes no geometry, yet the next pick finds the whole box.
    sketch.drawing->ModifyLayer("WALLS", [](LayerDef& layer) { layer.color = -7; });
    EXPECT_EQ(Find(finder, *sketch.drawing, {15, 5}), (Points{{0, 0}, {20, 0}, {20, 10}, {0, 10}}));

    // With the divider erased, the pick returns the whole box, starting at x 0.
    sketch.drawing->Erase(wall);
    EXPECT_EQ(Find(finder, *sketch.drawing, {15, 5})->front().x, 0.0);
}

TEST(Boundary, DiagnosticsCountDanglesAndCutEdges) {
    Sketch sketch;
    sketch.Box(0, 0, 10, 10);
    sketch.Box(4, 4, 6, 6);
    sketch.Line(6, 5, 10, 5);  // bridge
    sketch.Line(0, 5, 2, 5);   // spur
    RegionBoundaryFinder finder;
    // ArrangementOf exposes the built arrangement for diagnostics. The test expects one dangle,
    // one cut edge and two faces.
    const auto arrangement = finder.ArrangementOf(*sketch.drawing);
    EXPECT_EQ(arrangement->Diagnostics().dangles, 1);
    EXPECT_EQ(arrangement->Diagnostics().cutEdges, 1);
    EXPECT_EQ(arrangement->Faces().size(), 2u);
}

// BOUNDARY as the palette sends it, on the host with the finder installed.
struct HostRun {
    std::shared_ptr<Drawing> drawing = std::make_shared<Drawing>();
    std::shared_ptr<ScriptedInput> input = std::make_shared<ScriptedInput>();
    std::shared_ptr<HostApplication> app = MakeEmbeddedHost(drawing, input);
    // The finder is installed into the document's editor, so BOUNDARY sent to the host runs
    // through it.
    std::shared_ptr<RegionBoundaryFinder> finder = InstallBoundaryFinder(app->Document()->editor());

    void Line(double x1, double y1, double x2, double y2) {
        Entity entity;
        entity.geometry = LineData{{x1, y1, 0}, {x2, y2, 0}};
        drawing->AddEntity(drawing->ModelSpace(), std::move(entity));
    }
};

TEST(BoundaryCommand, AddsTheRegionAsTheLastEntityOnTheCurrentLayer) {
    HostRun run;
    run.Line(0, 0, 10, 0);
    run.Line(10, 0, 10, 10);
    run.Line(10, 10, 0, 10);
    run.Line(0, 10, 0, 0);
    run.drawing->AddLayer("PLOT");
    run.drawing->SetVariable("CLAYER", std::string("PLOT"));
    // The command, its options, the typed pick point and the closing returns arrive as one string.
    run.app->ActiveDocument()->SendCommand("_-BOUNDARY A O P \r5.0000,5.0000\r\r");

    // After the command the host is idle and has used up all scripted input.
    EXPECT_TRUE(run.app->GetAcadState().IsQuiescent);
    EXPECT_EQ(run.input->Pending(), 0u);
    const Entity& last = run.drawing->Get(run.drawing->LastEntity());
    // The new polyline is the last entity and sits on the current layer, PLOT.
    EXPECT_EQ(last.layer, "PLOT");
    const auto* polyline = std::get_if<LwPolylineData>(&last.geometry);
    ASSERT_NE(polyline, nullptr);
    EXPECT_TRUE(polyline->closed);
    EXPECT_EQ(VerticesOf(*polyline), kSquare);
    // Four lines plus the one new polyline.
    EXPECT_EQ(run.drawing->Block(run.drawing->ModelSpace()).entities.size(), 5u);
}

TEST(BoundaryCommand, PickOutsideAddsNothing) {
    HostRun run;
    run.Line(0, 0, 10, 0);
    run.Line(10, 0, 0, 10);
    run.Line(0, 10, 0, 0);
    // Remembered so that a pick outside can be shown to add nothing.
    const ObjectId before = run.drawing->LastEntity();
    run.app->ActiveDocument()->SendCommand("_-BOUNDARY A O P \r20.0000,20.0000\r\r");
    EXPECT_EQ(run.drawing->LastEntity(), before);
    // The first message written is the host's no-boundary message.
    EXPECT_EQ(run.input->Messages().front(), "閉じた境界が見つかりません。");
}

}  // namespace
}  // namespace host::boundary
