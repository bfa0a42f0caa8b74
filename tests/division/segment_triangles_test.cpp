// The triangles of selected segments: the worked cases, and the hashed search against the plain
// triple loop on random soups whose ends miss each other by about the tolerance.
#include "division/segment_triangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "division/entity_store.h"
#include "geom/geometry.h"

namespace division {
namespace {

using geom::TAcadLine;
using geom::TAcadPoint;
using geom::TAcadTriangle;
using Segments = std::vector<TAcadLine>;
using Triangles = std::vector<TAcadTriangle>;

// Every triple i < j < k in order: i and j meet at an end (plan distance below the tolerance,
// the last matching pair of ends deciding the corners), and k joins their other ends (x and y
// each within the tolerance). The search must give exactly this.
Triangles TripleLoop(const Segments& segments) {
    Triangles found;
    const int n = static_cast<int>(segments.size());
    for (int i = 0; i <= n - 3; ++i) {
        const TAcadPoint p = segments[i].st;
        const TAcadPoint q = segments[i].ed;
        for (int j = i + 1; j <= n - 2; ++j) {
            const TAcadPoint d = segments[j].st;
            const TAcadPoint c = segments[j].ed;
            bool match = false;
            TAcadTriangle t;
            if (geom::PointDistance(p, d) < 0.001) {
                match = true;
                t = {p, q, c};
            }
            if (geom::PointDistance(p, c) < 0.001) {
                match = true;
                t = {p, q, d};
            }
            if (geom::PointDistance(q, d) < 0.001) {
                match = true;
                t = {q, p, c};
            }
            if (geom::PointDistance(q, c) < 0.001) {
                match = true;
                t = {q, p, d};
            }
            if (!match) {
                continue;
            }
            for (int k = j + 1; k <= n - 1; ++k) {
                const TAcadPoint s = segments[k].st;
                const TAcadPoint e = segments[k].ed;
                if ((geom::SamePoint(t.p2, s, 0.001) && geom::SamePoint(t.p3, e, 0.001)) ||
                    (geom::SamePoint(t.p2, e, 0.001) && geom::SamePoint(t.p3, s, 0.001))) {
                    found.push_back(t);
                }
            }
        }
    }
    return found;
}

const TAcadPoint A{0, 0, 0}, B{10, 0, 0}, C{10, 10, 0}, D{0, 10, 0};

// The segments of a polyline as the store explodes it.
Segments PolylineSegments(const std::vector<double>& coordinates, bool closed) {
    EntityStore store;
    store.AddPolyline(0, closed, coordinates);
    ExplodePolylines(store);
    Segments segments;
    for (const TAcadLineBlk& line : store.lines) {
        segments.push_back({line.st, line.ed});
    }
    return segments;
}

struct TriangleCase {
    const char* name;
    Segments segments;
    Triangles expected;
};

const TriangleCase kCases[] = {
    {"ThreeLinesMeetingAtTheSecondsStart", {{A, B}, {B, C}, {A, C}}, {{B, A, C}}},
    {"ClosedPolylineOfThreeVertices",
     PolylineSegments({0, 0, 4, 0, 0, 3}, true),
     {{{4, 0, 0}, {0, 0, 0}, {0, 3, 0}}}},
    {"OpenPolylineOfThreeVerticesClosesNothing", PolylineSegments({0, 0, 4, 0, 0, 3}, false), {}},
    {"SquareDividedByOneDiagonal",
     {{A, B}, {B, C}, {C, D}, {D, A}, {A, C}},
     {{B, A, C}, {D, C, A}}},
    {"SquareWithBothDiagonalsGivesFourOverlappingTriangles",
     {{A, B}, {B, C}, {C, D}, {D, A}, {A, C}, {B, D}},
     {{B, A, C}, {A, B, D}, {C, B, D}, {D, C, A}}},
    {"SideOfTwoCollinearPiecesIsNotFound", {{A, B}, {B, {5, 5, 0}}, {{5, 5, 0}, C}, {C, A}}, {}},
    {"DuplicatedSegmentCountsTwice", {{A, B}, {B, C}, {A, C}, {C, A}}, {{B, A, C}, {B, A, C}}},
    {"ClosingEndsOffBy0_0009InXAndYStillMeet",
     {{A, B}, {B, C}, {{0.0009, 0.0009, 0}, {10.0009, 9.9991, 0}}},
     {{B, A, C}}},
    {"ClosingEndsOffBy0_001DoNotMeet", {{A, B}, {B, C}, {{0.001, 0, 0}, C}}, {}},
    {"FirstPairOffBy0_0009InXAndYDoesNotMeet", {{A, B}, {{10.0009, 0.0009, 0}, C}, {A, C}}, {}},
    {"FirstPairWithinThePlanDistanceMeets",
     {{A, B}, {{10.0007, 0.0007, 0}, C}, {A, C}},
     {{B, A, C}}},
    {"FewerThanThreeSegments", {{A, B}, {B, C}}, {}},
};

class SegmentTriangles : public ::testing::TestWithParam<TriangleCase> {};

TEST_P(SegmentTriangles, FindsTheTrianglesInTripleOrder) {
    const TriangleCase& c = GetParam();
    EXPECT_EQ(TripleLoop(c.segments), c.expected) << "the reference itself";
    EXPECT_EQ(FindSegmentTriangles(c.segments), c.expected);
}

INSTANTIATE_TEST_SUITE_P(GroupSelection, SegmentTriangles, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Ends on a small lattice, each moved by an offset around the tolerance, joined at random: many
// triangles, many near misses in both tests, duplicates and reversed segments.
Segments Soup(unsigned seed, int count, double spacing, double originX) {
    std::mt19937 rng(seed);
    const double offsets[] = {0,       0.0004,  -0.0004, 0.0007, -0.0007, 0.0009,
                              -0.0009, 0.00099, 0.001,   -0.001, 0.0011,  0.0005};
    std::uniform_int_distribution<int> lattice(0, 3);
    std::uniform_int_distribution<int> offset(0, std::size(offsets) - 1);
    std::uniform_int_distribution<int> coin(0, 4);
    const auto point = [&] {
        return TAcadPoint{
            originX + lattice(rng) * spacing + (coin(rng) == 0 ? offsets[offset(rng)] : 0),
            lattice(rng) * spacing + (coin(rng) == 0 ? offsets[offset(rng)] : 0), 0};
    };
    Segments segments;
    for (int i = 0; i < count; ++i) {
        segments.push_back({point(), point()});
        if (coin(rng) == 0 && i > 0) {
            const TAcadLine again = segments[rng() % segments.size()];
            segments.push_back(again);  // a duplicate, as selected twice
        }
    }
    return segments;
}

TEST(GroupSelection, HashedSearchMatchesTheTripleLoopOnRandomSoups) {
    std::size_t total = 0;
    for (unsigned seed = 1; seed <= 50; ++seed) {
        // Lattices near the tolerance and on the cells' width (64 tolerances) too.
        const double spacing = seed > 40 ? 0.064 : seed % 2 == 0 ? 1.0 : 0.0015;
        const double originX = seed % 4 == 1 ? -35000.0 : 0.0;
        const Segments segments = Soup(seed, 40 + static_cast<int>(seed) * 2, spacing, originX);
        const Triangles expected = TripleLoop(segments);
        total += expected.size();
        ASSERT_EQ(FindSegmentTriangles(segments), expected) << "seed " << seed;
    }
    EXPECT_GT(total, 1000u);  // the soups do exercise the search
}

// Soups in two places at once: far apart (cell numbers too wide for a few radix passes, or
// clamped), across the largest coordinate compared first in double precision, and with ends that
// are not finite. The second soup's ends are moved by about the tolerance plus or minus the
// double-precision margin, where only the extended test can decide.
struct PlaceCase {
    const char* name;
    double firstX;
    double secondX;
    long double nudge;
};

const PlaceCase kPlaces[] = {
    {"TwoTownsFarApart", -1.0e12, 1.0e12, 0},
    {"BeyondTheCellLimit", -1.0e17, 1.0e17, 0},
    {"AcrossTheDoubleFilterLimit", 1073741823.99, 1073741824.0, 0},
    {"JustOutsideTheTolerance", 0, 500, 0.0010005L},
    {"JustInsideTheTolerance", 0, 500, 0.0009995L},
    {"ClearlyInsideTheTolerance", 0, 500, 0.000997L},
    {"ClearlyOutsideTheTolerance", 0, 500, 0.0010025L},
    {"JustInsideTheToleranceFarOut", 1.0e9, 1.0e9 + 500, 0.0009995L},
};

class SegmentTrianglesPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SegmentTrianglesPlaces, MatchTheTripleLoop) {
    const PlaceCase& c = GetParam();
    for (unsigned seed = 1; seed <= 4; ++seed) {
        Segments segments = Soup(seed, 60, seed % 2 == 0 ? 1.0 : 0.0015, c.firstX);
        const Segments second = Soup(seed + 100, 60, seed % 2 == 0 ? 1.0 : 0.0015, c.secondX);
        for (std::size_t s = 0; s < second.size(); ++s) {
            TAcadLine line = second[s];
            if (s % 3 == 0) {
                line.st.x += c.nudge;
                line.ed.y -= c.nudge;
            }
            segments.push_back(line);
        }
        segments.push_back({{std::nan(""), 0, 0}, segments[0].ed});
        segments.push_back({segments[1].st, {0, HUGE_VAL, 0}});
        segments.push_back(segments[0]);
        segments.push_back(segments[2]);
        const Triangles expected = TripleLoop(segments);
        EXPECT_FALSE(expected.empty());
        ASSERT_EQ(FindSegmentTriangles(segments), expected) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(GroupSelection, SegmentTrianglesPlaces, ::testing::ValuesIn(kPlaces),
                         [](const auto& row) { return std::string(row.param.name); });

// The store's polylines become line records after the lines, polyline by polyline in selection
// order, each in vertex order with a closed one's closing segment last.
TEST(EntityStore, ExplodesPolylinesAfterTheLines) {
    EntityStore store;
    store.AddLine({1, 2, 3}, {4, 5, 6});
    store.AddPolyline(1, true, {0, 0, 1, 0, 1, 1});
    store.AddPolyline(2, false, {5, 5, 6, 6, 7});  // the odd last number is no vertex
    ExplodePolylines(store);

    ASSERT_EQ(store.lines.size(), 1u + 3u + 1u);
    EXPECT_FALSE(store.lines[0].lwpflag);
    EXPECT_EQ(store.lines[0].st, (TAcadPoint{1, 2, 3}));
    const std::vector<TAcadLine> expected = {{{0, 0, 0}, {1, 0, 0}},
                                             {{1, 0, 0}, {1, 1, 0}},
                                             {{1, 1, 0}, {0, 0, 0}},
                                             {{5, 5, 0}, {6, 6, 0}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(store.lines[i + 1].lwpflag);
        EXPECT_EQ(store.lines[i + 1].st, expected[i].st) << i;
        EXPECT_EQ(store.lines[i + 1].ed, expected[i].ed) << i;
    }
    EXPECT_EQ(store.polylines.size(), 2u);  // headers and vertices stay
    EXPECT_EQ(store.vertices.size(), 5u);
    EXPECT_EQ(store.polylines[0].code70, 1);
    EXPECT_EQ(store.polylines[1].code70, 0);
}

TEST(EntityStore, PolylinesWithoutVerticesGiveNoSegment) {
    EntityStore store;
    store.AddPolyline(0, true, {});
    store.AddPolyline(1, false, {3, 4});
    store.AddPolyline(2, true, {3, 4});  // one vertex, closed: a segment of no length
    ExplodePolylines(store);
    ASSERT_EQ(store.lines.size(), 1u);
    EXPECT_EQ(store.lines[0].st, store.lines[0].ed);
}

}  // namespace
}  // namespace division
