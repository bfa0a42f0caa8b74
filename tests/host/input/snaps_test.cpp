// Object snaps: each kind on a small drawing, their order, the running modes, and that only a
// clicked point is snapped.
#include "host/input/snaps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/embedded_host.h"
#include "support/row_name.h"

namespace host {
namespace {

using korvo::testing::EmbeddedHost;

// A line from (0,0) to (80,0) crossed by one at x = 60; a circle about (200,0) of radius 20; an
// arc about (300,0) of radius 10 from 0° to 90°; a polyline from (0,100) to (20,100) bulging
// down round (10,100); a line on a layer that is off; a point at (100,50); a text from (150,50).
struct SnapDrawing : EmbeddedHost {
    SnapDrawing() {
        AddLine(0, 0, 80, 0);
        AddLine(60, -50, 60, 50);
        Add(CircleData{{200, 0, 0}, 20});
        Add(ArcData{{300, 0, 0}, 10, 0.0, kPi / 2.0});
        LwPolylineData bulged;
        bulged.vertices = {{0, 100, 1.0}, {20, 100, 0.0}};
        Add(bulged);
        LayerDef off;
        off.name = "Off";
        off.color = -7;
        drawing->AddLayer(off);
        Add(LineData{{0, -30, 0}, {10, -30, 0}}, "Off");
        Add(PointData{{100, 50, 0}});
        TextData text;
        text.text = "ABCD";
        text.insertion = {150, 50, 0};
        text.height = 5;
        Add(text);
    }
};

struct SnapRow {
    std::string name;
    Vec2 cursor;
    int modes;
    std::optional<Vec2> base;
    std::optional<Vec2> point;  // none: no snap
    SnapKind kind = SnapKind::Nearest;
};

class FindSnapTest : public ::testing::TestWithParam<SnapRow> {};

// One drawing unit a pixel: the aperture of 10 pixels is 10 units.
TEST_P(FindSnapTest, FindsThePoint) {
    const SnapRow& row = GetParam();
    SnapDrawing f;
    const auto base =
        row.base ? std::optional<Point3>(Point3{row.base->x, row.base->y, 0}) : std::nullopt;
    const auto snap = FindSnap(*f.drawing, {row.cursor.x, row.cursor.y, 0}, 1.0, row.modes, base);
    ASSERT_EQ(snap.has_value(), row.point.has_value());
    if (snap) {
        EXPECT_NEAR(snap->point.x, row.point->x, 1e-9);
        EXPECT_NEAR(snap->point.y, row.point->y, 1e-9);
        EXPECT_EQ(snap->kind, row.kind);
    }
}

const double kArcMid = 10.0 * std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Kinds, FindSnapTest,
    ::testing::Values(
        SnapRow{"endpoint", {3, 4}, kSnapEndpoint, {}, Vec2{0, 0}, SnapKind::Endpoint},
        SnapRow{"midpoint", {43, 3}, kSnapMidpoint, {}, Vec2{40, 0}, SnapKind::Midpoint},
        SnapRow{
            "intersection", {63, 4}, kSnapIntersection, {}, Vec2{60, 0}, SnapKind::Intersection},
        // A centre is found from its curve, or by pointing at it.
        SnapRow{
            "centre_from_the_circle", {221, 3}, kSnapCenter, {}, Vec2{200, 0}, SnapKind::Center},
        SnapRow{"centre_pointed_at", {202, 1}, kSnapCenter, {}, Vec2{200, 0}, SnapKind::Center},
        SnapRow{"centre_of_a_polyline_bulge",
                {10, 89},
                kSnapCenter,
                {},
                Vec2{10, 100},
                SnapKind::Center},
        SnapRow{"node", {103, 52}, kSnapNode, {}, Vec2{100, 50}, SnapKind::Node},
        SnapRow{"point_entity_is_only_a_node", {103, 52}, kSnapEndpoint | kSnapNearest, {}, {}},
        // Over the text, its insertion point is taken even outside the aperture.
        SnapRow{
            "text_insertion", {160, 53}, kSnapInsertion, {}, Vec2{150, 50}, SnapKind::Insertion},
        SnapRow{"quadrant", {219, 5}, kSnapQuadrant, {}, Vec2{220, 0}, SnapKind::Quadrant},
        SnapRow{"arc_end", {301, 11}, kSnapEndpoint, {}, Vec2{300, 10}, SnapKind::Endpoint},
        SnapRow{"arc_mid",
                {308, 8},
                kSnapMidpoint,
                {},
                Vec2{300 + kArcMid, kArcMid},
                SnapKind::Midpoint},
        // The foot may lie outside the aperture while the line is under the cursor.
        SnapRow{"perpendicular_on_a_line",
                {20, 3},
                kSnapPerpendicular,
                Vec2{30, 40},
                Vec2{30, 0},
                SnapKind::Perpendicular},
        SnapRow{"perpendicular_on_a_circle",
                {181, 6},
                kSnapPerpendicular,
                Vec2{100, 0},
                Vec2{180, 0},
                SnapKind::Perpendicular},
        SnapRow{"perpendicular_needs_a_base_point", {20, 3}, kSnapPerpendicular, {}, {}},
        SnapRow{"nearest_on_a_line", {33, 4}, kSnapNearest, {}, Vec2{33, 0}, SnapKind::Nearest},
        SnapRow{"nearest_on_an_arc",
                {300 + 1.2 * kArcMid, 1.2 * kArcMid},
                kSnapNearest,
                {},
                Vec2{300 + kArcMid, kArcMid},
                SnapKind::Nearest},
        // Points in the aperture come before the nearest point, the closer first.
        SnapRow{"endpoint_before_nearest",
                {5, 2},
                kSnapEndpoint | kSnapNearest,
                {},
                Vec2{0, 0},
                SnapKind::Endpoint},
        SnapRow{"closer_end_before_centre",
                {3, 96},
                kSnapEndpoint | kSnapCenter,
                {},
                Vec2{0, 100},
                SnapKind::Endpoint},
        SnapRow{"closer_centre_before_end",
                {7, 98},
                kSnapEndpoint | kSnapCenter,
                {},
                Vec2{10, 100},
                SnapKind::Center},
        SnapRow{"nearest_when_nothing_else", {33, 4}, 4133 | kSnapNearest, {}, Vec2{33, 0}},
        SnapRow{"nothing_in_the_aperture", {500, 500}, 0xFFF, {}, {}},
        SnapRow{"layer_off_is_not_snapped", {1, -29}, kSnapEndpoint, {}, {}},
        SnapRow{"no_modes", {3, 4}, 0, {}, {}},
        SnapRow{"suppressed", {3, 4}, kSnapSuppressed | kSnapEndpoint, {}, {}}),
    korvo::testing::RowName{});

struct ClickRow {
    std::string name;
    bool clicked;
    int osmode;
    Point3 expected;
};

class ClickSnapTest : public ::testing::TestWithParam<ClickRow> {};

// A new drawing's view: 297 units over 800 pixels, the aperture about 3.7 units.
TEST_P(ClickSnapTest, OnlyAClickWithRunningSnapsIsMoved) {
    const ClickRow& row = GetParam();
    EmbeddedHost f;
    f.AddLine(0, 0, 10, 0);
    f.drawing->SetVariable("OSMODE", row.osmode);
    f.input->Push(PointAnswer{{1, 1, 0}, row.clicked});
    EXPECT_EQ(f.doc().Utility()->GetPoint(std::nullopt, "点: "), row.expected);
    EXPECT_EQ(ToPoint(f.drawing->GetVariable("LASTPOINT")), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ClickSnapTest,
    ::testing::Values(ClickRow{"click", true, kSnapEndpoint, {0, 0, 0}},
                      ClickRow{"scripted_point_is_exact", false, kSnapEndpoint, {1, 1, 0}},
                      ClickRow{"osmode_off", true, 0, {1, 1, 0}},
                      ClickRow{"f3_suppressed", true, kSnapEndpoint | kSnapSuppressed, {1, 1, 0}}),
    korvo::testing::RowName{});

// The rubber band's start is the base point of a command's perpendicular snap.
TEST(ClickSnap, LineDrawsPerpendicularFromItsLastPoint) {
    EmbeddedHost f;
    f.AddLine(0, 0, 10, 0);
    f.drawing->SetVariable("OSMODE", kSnapPerpendicular);
    f.input->Point(5, 5);
    f.input->Push(PointAnswer{{3, 0.5, 0}, true});
    f.input->Text("");
    f.doc().SendCommand("_LINE\r");
    const auto& line = std::get<LineData>(f.drawing->Get(f.drawing->LastEntity()).geometry);
    EXPECT_EQ(line.start, (Point3{5, 5, 0}));
    EXPECT_EQ(line.end, (Point3{5, 0, 0}));
}

// BOUNDARY's internal point must stay inside the area it names.
TEST(ClickSnap, APromptWithoutSnapsTakesTheClickAsIs) {
    EmbeddedHost f;
    f.AddLine(0, 0, 10, 0);
    f.drawing->SetVariable("OSMODE", kSnapEndpoint);
    f.input->Push(PointAnswer{{1, 1, 0}, true});
    const InputAnswer answer =
        f.editor().Ask({RequestKind::Point, "内側の点を指定: ", std::nullopt, /*snaps=*/false});
    EXPECT_EQ(answer, InputAnswer(PointAnswer{{1, 1, 0}, true}));
}

TEST(ClickSnap, F3TogglesTheSuppressionAndKeepsTheModes) {
    EmbeddedHost f;
    f.drawing->SetVariable("OSMODE", kSnapEndpoint | kSnapNearest);
    ToggleRunningSnaps(*f.drawing);
    EXPECT_EQ(RunningSnapModes(*f.drawing), 0);
    ToggleRunningSnaps(*f.drawing);
    EXPECT_EQ(RunningSnapModes(*f.drawing), kSnapEndpoint | kSnapNearest);
}

}  // namespace
}  // namespace host
