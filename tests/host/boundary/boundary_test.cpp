// The boundary finder on awkward geometry, its cache, and BOUNDARY on the embedded host.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/automation/automation_host.h"
#include "host/boundary/plan_segments.h"
#include "host/boundary/region_finder.h"
#include "host/input/user_input.h"
#include "host/model/drawing.h"

namespace host::boundary {
namespace {

using Points = std::vector<Vec2>;

// A drawing built in code.
struct Sketch {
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

Points VerticesOf(const LwPolylineData& polyline) {
    Points points;
    for (const LwVertex& v : polyline.vertices) {
        points.push_back({v.x, v.y});
    }
    return points;
}

// The same closed ring within 1e-9, starting anywhere but running the same way.
::testing::AssertionResult SameRing(const Points& found, const Points& expected) {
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

const Points kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

const RegionCase kRegionCases[] = {
    {"SquareOfFourLines", [](Sketch& s) { s.Box(0, 0, 10, 10); }, {5, 5}, kSquare},
    {"LinesDrawnEitherWay",
     [](Sketch& s) {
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
         s.Line(10, 0, 10, 10);
     },
     {15, 5},
     Points{{10, 0}, {20, 0}, {20, 10}, {10, 10}}},
    {"TJunctionDrawnAHairShort",
     [](Sketch& s) {
         s.Box(0, 0, 20, 10);
         s.Line(10, 1e-10, 10, 10 - 1e-10);
     },
     {5, 5},
     Points{{0, 0}, {10, 1e-10}, {10, 10 - 1e-10}, {0, 10}}},
    {"CornersMissingByAHair",
     [](Sketch& s) {
         s.Line(0, 0, 10, 0);
         s.Line(10 + 2e-10, 1e-10, 10, 10);
         s.Line(10, 10 + 1e-10, 0, 10);
         s.Line(-1e-10, 10, 0, 0);
     },
     {5, 5},
     kSquare},
    {"CrossingLinesCloseAHash",
     [](Sketch& s) {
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
         s.Line(6, 5, 10, 5);
     },
     {2, 2},
     kSquare},
    {"SidesInCollinearPiecesKeepOnlyCorners",
     [](Sketch& s) {
         s.Line(0, 0, 5, 0);
         s.Line(5, 0, 10, 0);
         s.Line(10, 0, 10, 4);
         s.Line(10, 4, 10, 10);
         s.Line(10, 10, 0, 10);
         s.Line(0, 10, 0, 0);
     },
     {5, 5},
     kSquare},
    {"ClosedPolylineWithABulgeTakesTheChord",
     [](Sketch& s) {
         s.Polyline({{0, 0, 1.0}, {10, 0}, {10, 10}, {0, 10}}, true);
     },
     {5, 5},
     kSquare},
    {"OpenPolylineClosedByALine",
     [](Sketch& s) {
         s.Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
         s.Line(0, 10, 0, 0);
     },
     {5, 5},
     kSquare},
    {"LinesOnAnOffLayerBoundNothing",
     [](Sketch& s) {
         s.Box(0, 0, 20, 10);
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

TEST(Boundary, CircleComesAsChordsAroundItsCentre) {
    Sketch sketch;
    sketch.Add(CircleData{{100, 50, 0}, 5});
    RegionBoundaryFinder finder;
    const auto found = Find(finder, *sketch.drawing, {101, 51});
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), static_cast<std::size_t>(kChordsPerTurn));
    for (const Vec2& v : *found) {
        EXPECT_NEAR(std::hypot(v.x - 100, v.y - 50), 5.0, 1e-9);
    }
}

TEST(Boundary, ArcClosedByItsChordLine) {
    Sketch sketch;
    sketch.Add(ArcData{{0, 0, 0}, 10, 0.0, 3.14159265358979323846});  // upper half
    sketch.Line(-10, 0, 10, 0);
    RegionBoundaryFinder finder;
    const auto found = Find(finder, *sketch.drawing, {0, 5});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), static_cast<std::size_t>(kChordsPerTurn / 2 + 1));
    EXPECT_EQ(found->front().y, 0.0);
}

// Every lot of a block of lots, each lot drawn as its own closed polyline (so neighbours overlap
// along their shared sides) with ends off by less than the snapping distance, is found whole.
TEST(Boundary, EveryLotOfAParcelBlock) {
    Sketch sketch;
    const double jitter[] = {0.0, 3e-11, -2e-11, 1e-11};
    int k = 0;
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
    EXPECT_EQ(*street, (Points{{990, 1990}, {1085, 1990}, {1085, 2090}, {990, 2090}}));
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
            sketch.Box(x, y, x + 25, y + 20);
            // The second lot's bottom side in two pieces, the shared side drawn again.
            sketch.Line(x + 25, y, x + 40, y);
            sketch.Line(x + 40, y, x + 50, y);
            sketch.Line(x + 50, y, x + 50, y + 20);
            sketch.Line(x + 50, y + 20, x + 25, y + 20);
            sketch.Line(x + 25, y + 20, x + 25, y);
        }
    }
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
                EXPECT_EQ(Find(finder, *sketch.drawing, {x + 5, y + 5}),
                          (Points{{x, y}, {x + 25, y}, {x + 25, y + 20}, {x, y + 20}}))
                    << bx << "," << by << "," << lot;
            }
        }
    }
    // Between two blocks the street edges close a small square at the junction.
    EXPECT_EQ(Find(finder, *sketch.drawing, {55, 25}),
              (Points{{50, 20}, {60, 20}, {60, 60}, {50, 60}}));
    EXPECT_EQ(finder.Builds(), 1);
}

TEST(Boundary, CachesPerDrawingStateAndRebuildsAfterAChange) {
    Sketch sketch;
    sketch.Box(0, 0, 20, 10);
    RegionBoundaryFinder finder;
    EXPECT_EQ(Find(finder, *sketch.drawing, {5, 5})->size(), 4u);
    EXPECT_EQ(Find(finder, *sketch.drawing, {15, 5})->size(), 4u);
    EXPECT_EQ(finder.Builds(), 1);

    sketch.drawing->SetVariable("LASTPOINT", Point3{1, 2, 0});  // no geometry: cache stays
    EXPECT_EQ(Find(finder, *sketch.drawing, {5, 5})->size(), 4u);
    EXPECT_EQ(finder.Builds(), 1);

    sketch.Line(10, 0, 10, 10);
    EXPECT_EQ(Find(finder, *sketch.drawing, {15, 5}),
              (Points{{10, 0}, {20, 0}, {20, 10}, {10, 10}}));
    EXPECT_EQ(finder.Builds(), 2);

    // Turning the divider's layer off is no geometry change, yet it changes the region.
    sketch.drawing->AddLayer("WALLS");
    const ObjectId wall = sketch.drawing->Block(sketch.drawing->ModelSpace()).entities.back();
    sketch.drawing->Modify(wall, [](Entity& e) { e.layer = "WALLS"; });
    EXPECT_EQ(Find(finder, *sketch.drawing, {15, 5})->size(), 4u);
    sketch.drawing->ModifyLayer("WALLS", [](LayerDef& layer) { layer.color = -7; });
    EXPECT_EQ(Find(finder, *sketch.drawing, {15, 5}), (Points{{0, 0}, {20, 0}, {20, 10}, {0, 10}}));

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
    run.app->ActiveDocument()->SendCommand("_-BOUNDARY A O P \r5.0000,5.0000\r\r");

    EXPECT_TRUE(run.app->GetAcadState().IsQuiescent);
    EXPECT_EQ(run.input->Pending(), 0u);
    const Entity& last = run.drawing->Get(run.drawing->LastEntity());
    EXPECT_EQ(last.layer, "PLOT");
    const auto* polyline = std::get_if<LwPolylineData>(&last.geometry);
    ASSERT_NE(polyline, nullptr);
    EXPECT_TRUE(polyline->closed);
    EXPECT_EQ(VerticesOf(*polyline), kSquare);
    EXPECT_EQ(run.drawing->Block(run.drawing->ModelSpace()).entities.size(), 5u);
}

TEST(BoundaryCommand, PickOutsideAddsNothing) {
    HostRun run;
    run.Line(0, 0, 10, 0);
    run.Line(10, 0, 0, 10);
    run.Line(0, 10, 0, 0);
    const ObjectId before = run.drawing->LastEntity();
    run.app->ActiveDocument()->SendCommand("_-BOUNDARY A O P \r20.0000,20.0000\r\r");
    EXPECT_EQ(run.drawing->LastEntity(), before);
    EXPECT_EQ(run.input->Messages().front(), "Valid hatch boundary not found.");
}

}  // namespace
}  // namespace host::boundary
