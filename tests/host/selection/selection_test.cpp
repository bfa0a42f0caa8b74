// The selection engine: crossing windows on rotated texts, fences, windows, picks, the last
// entity and filters.
#include "host/selection/selection.h"

#include <gtest/gtest.h>

#include "support/row_name.h"

#include <cmath>

#include "host/model/text_extents.h"
#include "support/embedded_host.h"

namespace host {
namespace {

using korvo::testing::EmbeddedHost;

// Builds a filter of one group code 0 (the entity type name) whose value is the given wildcard
// pattern, as tested in wildcard_test.
cad::GroupData TypeFilter(const char* pattern) {
    return {{0}, {std::string(pattern)}};
}

// Gives a height-1 text with its rotation in radians, anchored at (x, y) for whichever alignment
// is given.
TextData Text(const char* string, int alignment, double x, double y, double rotation) {
    TextData text;
    text.text = string;
    text.height = 1.0;
    text.rotation = rotation;
    text.insertion = {x, y, 0.0};
    SetAlignmentKeepingPlace(text, alignment);
    // The alignment call may move these points, so both are put back on (x, y) before PlaceText
    // lays the text out around them.
    text.alignment = {x, y, 0.0};
    text.insertion = {x, y, 0.0};
    PlaceText(text);
    return text;
}

// One window row: the text and its alignment code, its turn in degrees, two opposite window
// corners in either order, and whether the text is expected to be taken.
struct TextWindowCase {
    const char* name;
    const char* text;
    int alignment;
    double rotationDegrees;
    Vec2 corner1;
    Vec2 corner2;
    bool selected;
};

class CrossingTextTest : public ::testing::TestWithParam<TextWindowCase> {};

// One text at (5, 0) (bottom-centre texts) or (0, 0) (left texts), height 1.
TEST_P(CrossingTextTest, CrossingWindow) {
    const TextWindowCase& c = GetParam();
    EmbeddedHost f;
    // Alignment 0 texts start at the origin; the others sit with their anchor at x 5, which is
    // where the row corners in kTextWindows are measured from.
    const double x = c.alignment == 0 ? 0.0 : 5.0;
    // Degrees to radians: a row's 90 becomes kPi / 2.
    const ObjectId id = f.Add(Text(c.text, c.alignment, x, 0.0, c.rotationDegrees * kPi / 180.0));
    // The TEXT filter matters in the bent cases, where only the one text must be judged.
    const auto selected =
        SelectCrossing(*f.drawing, {c.corner1.x, c.corner1.y, 0.0}, {c.corner2.x, c.corner2.y, 0.0},
                       EntityFilter(TypeFilter("TEXT")));
    // A hit must give exactly that id; a miss must give an empty result, not just a result without
    // it.
    EXPECT_EQ(selected, c.selected ? std::vector<ObjectId>{id} : std::vector<ObjectId>{});
}

// "10.00" is 3 units wide: bottom-centred at (5, 0) it spans x 3.5..6.5, y 0..1.
const TextWindowCase kTextWindows[] = {
    {"LabelAboveItsSide", "10.00", 13, 0, {4, 0.1}, {6, 0.5}, true},
    {"WindowBelowTheBaseline", "10.00", 13, 0, {4, -0.5}, {6, -0.1}, false},
    {"WindowPastTheEnd", "10.00", 13, 0, {6.6, 0}, {8, 1}, false},
    {"WindowOverTheEnd", "10.00", 13, 0, {6.4, 0.2}, {8, 0.3}, true},
    {"WindowInsideTheText", "10.00", 13, 0, {4.9, 0.4}, {5.1, 0.6}, true},
    {"UpwardLabelLeftOfItsSide", "10.00", 13, 90, {4.2, 1.0}, {4.8, 1.2}, true},
    {"UpwardLabelNotRightOfItsSide", "10.00", 13, 90, {5.1, -1}, {6, 1}, false},
    // Turned 45°, the box covers only part of its axis-aligned bounds.
    {"TurnedBoxHit", "10.00", 0, 45, {1.0, 1.2}, {1.2, 1.4}, true},
    {"TurnedBoxMissInsideBounds", "10.00", 0, 45, {1.6, 0.2}, {1.9, 0.5}, false},
    // Full-width characters are wider: "番号" reaches x 2, "10" only 1.2.
    {"FullWidthReachesFurther", "番号", 0, 0, {1.8, 0.2}, {1.9, 0.3}, true},
    {"HalfWidthStopsShort", "10", 0, 0, {1.8, 0.2}, {1.9, 0.3}, false},
};

INSTANTIATE_TEST_SUITE_P(Texts, CrossingTextTest, ::testing::ValuesIn(kTextWindows),
                         korvo::testing::RowName());

// Lines at y 0 and 5, a polyline from (0, 10) to (10, 10) bulging up to (5, 15), a circle at
// (20, 0) radius 2 and the text "AB" at (20, 10).
EmbeddedHost FenceDrawing() {
    EmbeddedHost f;
    f.AddLine(0, 0, 10, 0);
    f.AddLine(0, 5, 10, 5);
    LwPolylineData arc;
    // A bulge of magnitude 1 makes a half circle over the 10-unit chord: radius 5 about (5, 10),
    // so its top is (5, 15) and the chord itself at y 10 is not part of the entity.
    arc.vertices = {{0, 10, -1.0}, {10, 10}};
    f.Add(arc);
    // The circle spans x 18 to 22, so windows or fences that stay within 2 of (20, 0) lie inside
    // it without meeting its curve.
    f.Add(CircleData{{20, 0, 0}, 2.0});
    f.Add(Text("AB", 0, 20, 10, 0));
    return f;
}

// One fence row: the fence's points, an optional type pattern, and how many entities it should
// take.
struct FenceCase {
    const char* name;
    std::vector<Point3> fence;
    const char* filter;  // nullptr: none
    std::size_t count;
};

class FenceTest : public ::testing::TestWithParam<FenceCase> {};

TEST_P(FenceTest, Count) {
    const FenceCase& c = GetParam();
    EmbeddedHost f = FenceDrawing();
    // A default EntityFilter takes every entity type.
    const EntityFilter filter = c.filter ? EntityFilter(TypeFilter(c.filter)) : EntityFilter();
    EXPECT_EQ(SelectFence(*f.drawing, c.fence, filter).size(), c.count);
}

// Worked through, the vertical fence at x 5 from y -1 to 20 meets the lines at y 0 and 5 and the
// arc at (5, 15): 3. "LINE" drops the polyline, and "*LINE" takes it back. From 14.5 to 16 it
// meets only the arc top. From 11 to 14 it lies under the arc, meeting nothing. The probe from 1e6
// down to -0.1 passes both lines, but stopping at 0.1 it never reaches y 0.
const FenceCase kFences[] = {
    {"AcrossEverythingAtFive", {{5, -1, 0}, {5, 20, 0}}, nullptr, 3},
    {"OnlyLines", {{5, -1, 0}, {5, 20, 0}}, "LINE", 2},
    {"StarLineTakesThePolyline", {{5, -1, 0}, {5, 20, 0}}, "*LINE", 3},
    {"TheBulgeNotItsChord", {{5, 14.5, 0}, {5, 16, 0}}, nullptr, 1},
    {"InsideTheBulgeMissesIt", {{5, 11, 0}, {5, 14, 0}}, nullptr, 0},
    {"InsideTheCircleMissesIt", {{19.5, 0, 0}, {20.5, 0, 0}}, nullptr, 0},
    {"ThroughTheCircle", {{17, 0, 0}, {23, 0, 0}}, nullptr, 1},
    {"BentFenceThroughTheText", {{19, 12, 0}, {21, 12, 0}, {21, 10.5, 0}}, nullptr, 1},
    {"TouchingALineEnd", {{10, 0, 0}, {11, 1, 0}}, nullptr, 1},
    {"ParallelBetweenLines", {{0, 2, 0}, {10, 2, 0}}, nullptr, 0},
    // The base-line tool's probe: far away down to just past a line.
    {"FarProbeJustPastALine", {{5, 1e6, 0}, {5, -0.1, 0}}, "LINE", 2},
    {"FarProbeStoppingShort", {{5, 1e6, 0}, {5, 0.1, 0}}, "LINE", 1},
};

INSTANTIATE_TEST_SUITE_P(Fences, FenceTest, ::testing::ValuesIn(kFences),
                         korvo::testing::RowName());

// A fence of fewer than two points is refused rather than taking nothing.
TEST(Fence, NeedsTwoPoints) {
    EmbeddedHost f = FenceDrawing();
    EXPECT_THROW(SelectFence(*f.drawing, {{0, 0, 0}}, EntityFilter()), cad::AutomationError);
}

TEST(Window, TakesOnlyWhatLiesWhollyInside) {
    EmbeddedHost f = FenceDrawing();
    // The two lines were added first, so they carry ids 1 and 2. The polyline, the circle and the
    // text all reach past this window.
    const auto inside = SelectWindow(*f.drawing, {-1, -1, 0}, {11, 6, 0}, EntityFilter());
    EXPECT_EQ(inside, (std::vector<ObjectId>{1, 2}));
    // The polyline's bulge reaches y 15: a window up to 14 does not hold it.
    EXPECT_EQ(SelectWindow(*f.drawing, {-1, 9, 0}, {11, 14, 0}, EntityFilter()).size(), 0u);
    // A top of 15.5 clears the arc's top at 15, so the whole polyline now lies inside.
    EXPECT_EQ(SelectWindow(*f.drawing, {-1, 9, 0}, {11, 15.5, 0}, EntityFilter()).size(), 1u);
}

// A rectangular window takes the same entities as the same rectangle given as a polygon, which
// always takes the general test: lines and texts near, on and across its sides, ends on its
// corners, huge and tiny windows.
TEST(Window, RectangleAgreesWithTheSamePolygon) {
    EmbeddedHost f;
    // Each coordinate lies on a side, just inside it, just outside it by 1e-10, or at the middle.
    // This puts line ends and text corners on, near and across the square's sides.
    const double edges[] = {0.0, 10.0, 1e-10, 10.0 - 1e-10, -1e-10, 10.0 + 1e-10, 5.0};
    for (const double x1 : edges) {
        for (const double y1 : edges) {
            f.AddLine(x1, y1, 5.0, 5.0);
            f.AddLine(x1, y1, 10.0 - y1, x1);
            f.Add(Text("12.5", 0, x1, y1, 0.3));
        }
    }
    // Crosses the whole square and both of its sides at y 5, with both ends outside.
    f.AddLine(-5.0, 5.0, 15.0, 5.0);
    // Reversed corners, a zero-width window, and windows near the largest double check that the
    // rectangle's own test agrees even where its arithmetic is at its limits.
    const struct {
        Vec2 corner1, corner2;
    } windows[] = {{{0, 0}, {10, 10}},
                   {{10, 10}, {0, 0}},
                   {{-1e-10, 0}, {10, 10 + 1e-10}},
                   {{0, 0}, {0, 10}},
                   {{0, 0}, {10, 2}},
                   {{-1e299, -1e299}, {1e299, 1e299}},
                   {{-1.7e308, -1}, {1.7e308, 11}},
                   {{1, 1}, {9, 9}}};
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.corner1.x << ' ' << w.corner1.y << ' ' << w.corner2.x
                                        << ' ' << w.corner2.y);
        // The corners are taken in order around the rectangle, so polygon[0] and polygon[2] are
        // the opposite corners the window call needs.
        const std::vector<Point3> polygon = {{w.corner1.x, w.corner1.y, 0.0},
                                             {w.corner2.x, w.corner1.y, 0.0},
                                             {w.corner2.x, w.corner2.y, 0.0},
                                             {w.corner1.x, w.corner2.y, 0.0}};
        // The results are compared as vectors, so the order must match as well as the members.
        EXPECT_EQ(SelectWindow(*f.drawing, polygon[0], polygon[2], EntityFilter()),
                  SelectWindowPolygon(*f.drawing, polygon, EntityFilter()));
    }
}

TEST(Crossing, AWindowInsideACircleDoesNotTakeIt) {
    EmbeddedHost f = FenceDrawing();
    EXPECT_TRUE(
        SelectCrossing(*f.drawing, {19.5, -0.5, 0}, {20.5, 0.5, 0}, EntityFilter()).empty());
    // This square straddles x 22, the circle's right edge, so it crosses the curve.
    EXPECT_EQ(SelectCrossing(*f.drawing, {21.5, -0.5, 0}, {22.5, 0.5, 0}, EntityFilter()).size(),
              1u);
}

TEST(Crossing, TakesAReferenceByItsBlockContents) {
    EmbeddedHost f;
    const BlockKey block = f.drawing->AddBlock("B", {0, 0, 0});
    Entity line;
    line.geometry = LineData{{0, 0, 0}, {10, 0, 0}};
    f.drawing->AddEntity(block, line);
    InsertData insert;
    insert.block = "B";
    insert.insertion = {100, 100, 0};
    insert.rotation = kPi / 2.0;
    // The reference is taken through the line inside the block, turned and moved by the insert.
    const ObjectId ref = f.Add(insert);
    // Turned a quarter, the line runs from (100, 100) to (100, 110).
    EXPECT_EQ(SelectCrossing(*f.drawing, {99, 104, 0}, {101, 105, 0}, EntityFilter()),
              std::vector<ObjectId>{ref});
    // The unturned line would run through this window, so an empty result shows the rotation is
    // applied.
    EXPECT_TRUE(SelectCrossing(*f.drawing, {104, 99, 0}, {105, 101, 0}, EntityFilter()).empty());
}

TEST(Last, FollowsErasingAndIgnoresBlockContents) {
    EmbeddedHost f;
    const EntityFilter all;
    // An empty drawing gives 0.
    EXPECT_EQ(SelectLast(*f.drawing, all), 0);
    const ObjectId a = f.AddLine(0, 0, 1, 0);
    const ObjectId b = f.AddLine(0, 1, 1, 1);
    const ObjectId c = f.Add(CircleData{{0, 0, 0}, 1.0});
    EXPECT_EQ(SelectLast(*f.drawing, all), c);
    // The last entity is a circle. A LINE filter then gives 0 rather than searching back for the
    // last line.
    EXPECT_EQ(SelectLast(*f.drawing, EntityFilter(TypeFilter("LINE"))), 0);
    f.drawing->Erase(c);
    EXPECT_EQ(SelectLast(*f.drawing, all), b);
    Entity inBlock;
    inBlock.geometry = LineData{};
    // An entity added inside a block definition does not become the last entity.
    f.drawing->AddEntity(f.drawing->AddBlock("T", {}), inBlock);
    EXPECT_EQ(SelectLast(*f.drawing, all), b);
    f.drawing->Erase(b);
    f.drawing->Erase(a);
    EXPECT_EQ(SelectLast(*f.drawing, all), 0);
}

TEST(Pick, TakesTheNearestWithinTheAperture) {
    EmbeddedHost f;
    const ObjectId low = f.AddLine(0, 0, 10, 0);
    const ObjectId high = f.AddLine(0, 0.02, 10, 0.02);
    // Three times the view height over the screen height: by default 297 / 800 gives about 1.114
    // drawing units.
    const double aperture = PickAperture(*f.drawing);
    EXPECT_NEAR(aperture, 3.0 * 297.0 / 800.0, 1e-12);
    // At y 0.005 the low line is 0.005 away and the high one 0.015, so the nearer one wins.
    EXPECT_EQ(PickAt(*f.drawing, {5, 0.005, 0}, aperture, EntityFilter()), low);
    EXPECT_EQ(PickAt(*f.drawing, {5, 0.015, 0}, aperture, EntityFilter()), high);
    // Both lines are about 0.5 away, beyond the 0.1 aperture.
    EXPECT_EQ(PickAt(*f.drawing, {5, 0.5, 0}, 0.1, EntityFilter()), 0);
    // A line within the aperture is still not picked when the filter refuses its type.
    EXPECT_EQ(PickAt(*f.drawing, {5, 0.005, 0}, aperture, EntityFilter(TypeFilter("CIRCLE"))), 0);
}

TEST(Pick, ApertureFollowsTheView) {
    EmbeddedHost f;
    f.drawing->SetView({0, 0, 0}, 800.0);
    f.drawing->SetScreenSize(1000, 400);
    // 800 over the screen's 400 gives an aperture of 6.
    EXPECT_NEAR(PickAperture(*f.drawing), 3.0 * 800.0 / 400.0, 1e-12);
}

TEST(Index, StaysRightThroughChanges) {
    EmbeddedHost f;
    const ObjectId line = f.AddLine(0, 0, 1, 0);
    EXPECT_EQ(PickAt(*f.drawing, {0.5, 0, 0}, 0.01, EntityFilter()), line);
    // Moving the entity must move it in the index as well. The next two picks check both its old
    // and new places.
    f.drawing->Modify(line, [](Entity& e) { e.geometry = LineData{{50, 50, 0}, {51, 50, 0}}; });
    EXPECT_EQ(PickAt(*f.drawing, {0.5, 0, 0}, 0.01, EntityFilter()), 0);
    EXPECT_EQ(PickAt(*f.drawing, {50.5, 50, 0}, 0.01, EntityFilter()), line);
    // Growing far past the built size rebuilds the grid; every entity stays findable.
    for (int i = 0; i < 3000; ++i) {
        // The new lines are half a unit long and one unit apart along y 100.
        f.AddLine(i, 100, i + 0.5, 100);
    }
    EXPECT_EQ(PickAt(*f.drawing, {50.5, 50, 0}, 0.01, EntityFilter()), line);
    // The window takes all 3000 new lines. The moved line lies within its x range but at y 50,
    // outside it.
    EXPECT_EQ(SelectCrossing(*f.drawing, {-1, 99, 0}, {3001, 101, 0}, EntityFilter()).size(),
              3000u);
    f.drawing->Erase(line);
    // An erased entity is no longer found where it lay.
    EXPECT_EQ(PickAt(*f.drawing, {50.5, 50, 0}, 0.01, EntityFilter()), 0);
}

TEST(Filter, LayerAndBlockNamePatterns) {
    EmbeddedHost f;
    f.drawing->AddLayer("H_TEXT");
    const ObjectId onText = f.Add(CircleData{{0, 0, 0}, 1}, "H_TEXT");
    f.Add(CircleData{{0, 0, 0}, 1}, "0");
    // Codes 0 and 8 pair the type with a layer pattern. "h_*" takes the layer "H_TEXT" regardless
    // of case, so only the circle on that layer is kept.
    EXPECT_EQ(
        SelectAll(*f.drawing, EntityFilter({{0, 8}, {std::string("CIRCLE"), std::string("h_*")}})),
        std::vector<ObjectId>{onText});
    // Both filters give a 16-bit integer value; each is refused with an automation error when the
    // filter is built.
    EXPECT_THROW(EntityFilter({{62}, {std::int16_t{1}}}), cad::AutomationError);
    EXPECT_THROW(EntityFilter({{0}, {std::int16_t{1}}}), cad::AutomationError);
}

// Ids are held by a bit each where they are entity numbers, by a hash otherwise; either way the
// first of each stays, in order.
TEST(AppendUnique, KeepsTheFirstOfEachInOrder) {
    const struct {
        std::vector<ObjectId> into, ids, expected;
    } rows[] = {
        {{}, {5, 3, 5, 9, 3, 10, 11, 12, 13, 14}, {5, 3, 9, 10, 11, 12, 13, 14}},
        {{64, 1}, {1, 2, 64, 63, 65, 2, 3, 4, 5, 6}, {64, 1, 2, 63, 65, 3, 4, 5, 6}},
        {{1},
         {1LL << 40, 7, 1LL << 40, 8, 9, 10, 11, 12, 13},
         {1, 1LL << 40, 7, 8, 9, 10, 11, 12, 13}},
        {{0}, {-4, 0, 2, -4, 2, 3, 4, 5, 6, 7}, {0, -4, 2, 3, 4, 5, 6, 7}},
        {{2, 3}, {3, 4}, {2, 3, 4}},
    };
    for (const auto& row : rows) {
        // A copy is taken because the rows are const and AppendUnique adds to the vector in place.
        std::vector<ObjectId> into = row.into;
        AppendUnique(into, row.ids);
        EXPECT_EQ(into, row.expected);
    }
}

}  // namespace
}  // namespace host
