// LINE and PLINE typed and answered as a user does: the point forms under the drawing's angle
// settings, U, C, Enter and Esc, checked on the entities left in the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/commands/command_line.h"
#include "host/commands/parse.h"
#include "support/embedded_host.h"
#include "support/row_name.h"

namespace host {
namespace {

using korvo::testing::EmbeddedHost;

// Multiplying degrees by this gives radians, so 90 * kDegree is pi/2, the form in which the rows
// pass ANGBASE.
constexpr double kDegree = kPi / 180.0;

// The three angle variables the fixture writes before a command runs. The defaults (0, 0, 0) give
// the reading the plain rows rely on: @10<90 from 1,1 ends at 1,11, counter-clockwise from east in
// degrees.
struct AngleSettings {
    double angbase = 0.0;  // radians
    // 0 counts angles counter-clockwise and 1 clockwise. In the polar_clockwise row, @10<90 from
    // 0,0 therefore ends at (0,-10).
    int angdir = 0;
    // In the rows below, 0, 2 and 3 make a bare number read as degrees, grads and radians; 4 is
    // set only in the bearings row.
    int aunits = 0;
};

// The live model-space entities of a type, in drawing order.
template <class Data>
std::vector<const Entity*> Live(const Drawing& drawing) {
    std::vector<const Entity*> found;
    // Walks every id from 1 to MaxId in turn, so the result keeps creation order, and the tests
    // compare it row by row against the expected list.
    for (ObjectId id = 1; id <= drawing.MaxId(); ++id) {
        const Entity& entity = *drawing.Find(id);
        // Erased entities are still found by id, so a segment removed by U is dropped here by its
        // flag.
        if (!entity.erased && std::holds_alternative<Data>(entity.geometry)) {
            found.push_back(&entity);
        }
    }
    return found;
}

// The drawing the commands draw in: its current layer is Plan, as a user's would be.
struct DrawFixture : EmbeddedHost {
    // Writes ANGBASE as a double in radians, and ANGDIR and AUNITS as 16-bit integers, before any
    // command reads them.
    explicit DrawFixture(const AngleSettings& angles = {}) {
        drawing->AddLayer("Plan");
        // Every LineTest and PlineTest row checks that its entities land on Plan, which depends on
        // this setting.
        drawing->SetVariable("CLAYER", std::string("Plan"));
        drawing->SetVariable("ANGBASE", angles.angbase);
        drawing->SetVariable("ANGDIR", static_cast<std::int16_t>(angles.angdir));
        drawing->SetVariable("AUNITS", static_cast<std::int16_t>(angles.aunits));
    }
    // Types the text; answers then come from the queue, Esc when it runs dry.
    void Run(const std::string& typed, const std::vector<InputAnswer>& answers = {}) {
        // Queued before the command starts, so each prompt the command reaches takes the next
        // answer in order. Once the queue is empty the input answers Esc, which ends a command
        // still waiting.
        for (const InputAnswer& answer : answers) {
            input->Push(answer);
        }
        doc().SendCommand(typed);
        // However the row ends, whether by Enter, C or the Esc from the empty queue, the host must
        // be idle again.
        EXPECT_TRUE(hostApp->GetAcadState().IsQuiescent);
    }
};

// A segment's start (x1,y1) and end (x2,y2); z is not compared.
struct Seg {
    double x1, y1, x2, y2;
};

struct LineRow {
    std::string name;
    AngleSettings angles;
    std::string typed;  // a trailing blank is Enter; a command left waiting gets Esc
    std::vector<Seg> lines;
    // Answers queued for the prompts; only the answered_points row fills it, and there the typed
    // text is just the command name.
    std::vector<InputAnswer> answers = {};
};

class LineTest : public ::testing::TestWithParam<LineRow> {};

TEST_P(LineTest, LeavesTheSegments) {
    const LineRow& row = GetParam();
    DrawFixture f(row.angles);
    f.Run(row.typed, row.answers);
    const auto lines = Live<LineData>(*f.drawing);
    // ASSERT rather than EXPECT, so the loop below never indexes past the shorter list.
    ASSERT_EQ(lines.size(), row.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = std::get<LineData>(lines[i]->geometry);
        const Seg& want = row.lines[i];
        EXPECT_NEAR(line.start.x, want.x1, 1e-9) << i;
        EXPECT_NEAR(line.start.y, want.y1, 1e-9) << i;
        EXPECT_NEAR(line.end.x, want.x2, 1e-9) << i;
        EXPECT_NEAR(line.end.y, want.y2, 1e-9) << i;
        // Each segment must be on the fixture's current layer and owned by model space.
        EXPECT_EQ(lines[i]->layer, "Plan");
        EXPECT_EQ(lines[i]->owner, f.drawing->ModelSpace());
    }
}

// 10 * cos 45° = 10 * sin 45° ≈ 7.0711. This is the x and y of a 10-long step at 45°, used by the
// degree, grad and bearing rows.
const double kHalfRoot2 = 10.0 * std::sqrt(0.5);

// Worked cases. In polar_angbase_clockwise, angle 0 is turned to north and counted clockwise, so
// @10<90 from 0,0 ends at (10,0). In degrees_minutes_seconds, 44d59'60" is exactly 45°, so each
// step is ±kHalfRoot2. In undo_to_the_first_point, u drops 10,0 and undo drops 0,0, so 5,5 starts
// afresh.
INSTANTIATE_TEST_SUITE_P(
    Forms, LineTest,
    ::testing::Values(
        LineRow{"absolute", {}, "LINE 0,0 10,0 10,5 ", {{0, 0, 10, 0}, {10, 0, 10, 5}}},
        LineRow{"alias_and_relative", {}, "_L 1,1 @10,0 @0,5 ", {{1, 1, 11, 1}, {11, 1, 11, 6}}},
        LineRow{"absolute_mark", {}, "L 1,1 #2,3 ", {{1, 1, 2, 3}}},
        LineRow{"polar_degrees", {}, "L 1,1 @10<90 ", {{1, 1, 1, 11}}},
        LineRow{"polar_from_the_origin", {}, "L 5,5 10<180 ", {{5, 5, -10, 0}}},
        // ANGBASE turns angle 0 to north; ANGDIR 1 counts clockwise from there.
        LineRow{"polar_angbase_north", {90 * kDegree, 0, 0}, "L 0,0 @10<90 ", {{0, 0, -10, 0}}},
        LineRow{"polar_angbase_clockwise", {90 * kDegree, 1, 0}, "L 0,0 @10<90 ", {{0, 0, 10, 0}}},
        LineRow{"polar_clockwise", {0, 1, 0}, "L 0,0 @10<90 ", {{0, 0, 0, -10}}},
        LineRow{"degrees_minutes_seconds",
                {},
                "L 0,0 @10<44d59'60\" @10<-45d0' ",
                {{0, 0, kHalfRoot2, kHalfRoot2}, {kHalfRoot2, kHalfRoot2, 2 * kHalfRoot2, 0}}},
        LineRow{"grads_and_radians_whatever_aunits",
                {},
                "L 0,0 @10<100g @10<3.141592653589793r ",
                {{0, 0, 0, 10}, {0, 10, -10, 10}}},
        LineRow{"aunits_grads", {0, 0, 2}, "L 0,0 @10<50 ", {{0, 0, kHalfRoot2, kHalfRoot2}}},
        LineRow{"aunits_radians", {0, 0, 3}, "L 0,0 @10<1.5707963267948966 ", {{0, 0, 0, 10}}},
        // Bearings name plan directions: ANGBASE and ANGDIR leave them alone.
        LineRow{"bearings",
                {90 * kDegree, 1, 4},
                "L 0,0 @10<N45d0'E @10<S45dE @10<w ",
                {{0, 0, kHalfRoot2, kHalfRoot2},
                 {kHalfRoot2, kHalfRoot2, 2 * kHalfRoot2, 0},
                 {2 * kHalfRoot2, 0, 2 * kHalfRoot2 - 10, 0}}},
        // U erases the last segment and puts LASTPOINT back to where it started.
        LineRow{"undo", {}, "L 0,0 10,0 10,10 U @0,10 ", {{0, 0, 10, 0}, {10, 0, 10, 10}}},
        LineRow{"undo_to_the_first_point", {}, "L 0,0 10,0 u undo 5,5 @1,0 ", {{5, 5, 6, 5}}},
        LineRow{
            "close", {}, "L 0,0 10,0 10,10 C\r", {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}}},
        // Two points cannot close: C is then no point, and the prompt asks again.
        LineRow{"close_too_early_and_unreadable_points",
                {},
                "L 0,0 10,0 C 10,x 10<y 10,10 _close\r",
                {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}}},
        LineRow{
            "esc_keeps_what_was_drawn", {}, "L 0,0 10,0 10,10\r", {{0, 0, 10, 0}, {10, 0, 10, 10}}},
        LineRow{"enter_at_the_first_point_draws_nothing", {}, "L  ", {}},
        // Answers given to the prompt: a scripted point is exact, even beside an end point.
        LineRow{"answered_points",
                {},
                "LINE\r",
                {{0, 0, 0.01, 10}},
                {PointAnswer{{0, 0, 0}}, PointAnswer{{0.01, 10, 0}}, TextAnswer{""}}}),
    korvo::testing::RowName{});

struct PlineRow {
    std::string name;
    std::string typed;
    std::vector<Vec2> vertices;  // none: no polyline left
    // Expected closed flag. C sets the flag without repeating the first vertex, so a closed row
    // lists its three points only once.
    bool closed = false;
};

class PlineTest : public ::testing::TestWithParam<PlineRow> {};

TEST_P(PlineTest, LeavesOnePolyline) {
    const PlineRow& row = GetParam();
    // Default angles, since every PLINE row types plain x,y or @x,y points.
    DrawFixture f;
    f.Run(row.typed);
    const auto polylines = Live<LwPolylineData>(*f.drawing);
    // PLINE must leave one polyline and no LINE entities, even while only two points exist.
    EXPECT_TRUE(Live<LineData>(*f.drawing).empty());
    // An empty vertex list means nothing may be left, as after Esc at the start point.
    if (row.vertices.empty()) {
        EXPECT_TRUE(polylines.empty());
        return;
    }
    ASSERT_EQ(polylines.size(), 1u);
    const auto& polyline = std::get<LwPolylineData>(polylines[0]->geometry);
    std::vector<Vec2> vertices;
    // Only x and y are taken, so any bulge or width an LwVertex carries is not compared here.
    for (const LwVertex& v : polyline.vertices) {
        vertices.push_back({v.x, v.y});
    }
    EXPECT_EQ(vertices, row.vertices);
    EXPECT_EQ(polyline.closed, row.closed);
    EXPECT_EQ(polylines[0]->layer, "Plan");
}

// In undo_everything, the first U drops 10,0 and the second drops 0,0. The next two points then
// start a fresh polyline at 2,2, and no earlier vertex remains.
INSTANTIATE_TEST_SUITE_P(
    Forms, PlineTest,
    ::testing::Values(
        PlineRow{"open", "PLINE 0,0 @10,0 @0,10 ", {{0, 0}, {10, 0}, {10, 10}}},
        PlineRow{"closed", "PL 0,0 10,0 10,10 c\r", {{0, 0}, {10, 0}, {10, 10}}, true},
        PlineRow{"undo_a_vertex", "PL 0,0 10,0 10,10 U 0,10 ", {{0, 0}, {10, 0}, {0, 10}}},
        // Back to one point the polyline is gone; a new second point brings it back.
        PlineRow{"undo_to_one_point", "PL 0,0 10,0 U 0,5 ", {{0, 0}, {0, 5}}},
        PlineRow{"undo_everything", "PL 0,0 10,0 U U 2,2 3,2 ", {{2, 2}, {3, 2}}},
        PlineRow{"esc_keeps_what_was_drawn", "PL 0,0 10,0 10,10\r", {{0, 0}, {10, 0}, {10, 10}}},
        PlineRow{"esc_after_one_point", "PL 0,0\r", {}}),
    korvo::testing::RowName{});

TEST(Line, PromptsAndLastPoint) {
    DrawFixture f;
    // Three points, then C: two segments plus the closing one.
    f.input->Point(0, 0);
    f.input->Point(10, 0);
    f.input->Point(10, 10);
    f.input->Text("C");
    f.doc().SendCommand("_LINE\r");
    // The first prompt asks for the first point. C is offered only from the fourth prompt, once
    // two segments exist and a close can make a third.
    EXPECT_EQ(f.input->Prompts(), (std::vector<std::string>{
                                      "1 点目を指定: ",
                                      "次の点を指定 または [元に戻す(U)]: ",
                                      "次の点を指定 または [元に戻す(U)]: ",
                                      "次の点を指定 または [閉じる(C)/元に戻す(U)]: ",
                                  }));
    // After C, LASTPOINT is the first point, where the closing segment ended.
    EXPECT_EQ(ToPoint(f.drawing->GetVariable("LASTPOINT")), (Point3{0, 0, 0}));
}

TEST(Pline, PromptsAndTheMessageForTextThatIsNoPoint) {
    DrawFixture f;
    f.input->Point(0, 0);
    // "here" is no point. It draws a message, and the same prompt is asked again, so three points
    // cost five prompts.
    f.input->Text("here");
    f.input->Point(10, 0);
    f.input->Point(10, 10);
    // An empty text acts as Enter and ends the command with the three vertices kept.
    f.input->Text("");
    f.doc().SendCommand("PLINE\r");
    EXPECT_EQ(f.input->Prompts(), (std::vector<std::string>{
                                      "始点を指定: ",
                                      "次の点を指定 または [元に戻す(U)]: ",
                                      "次の点を指定 または [元に戻す(U)]: ",
                                      "次の点を指定 または [元に戻す(U)]: ",
                                      "次の点を指定 または [閉じる(C)/元に戻す(U)]: ",
                                  }));
    EXPECT_EQ(f.input->Messages(), std::vector<std::string>{"点を指定してください。"});
    EXPECT_EQ(Live<LwPolylineData>(*f.drawing).size(), 1u);
}

struct RefusedRow {
    std::string name;
    InputAnswer answer;
    std::string error;
};

class RefusedAnswerTest : public ::testing::TestWithParam<RefusedRow> {};

// An answer no point prompt takes ends the command with a clear error; what was drawn stays.
TEST_P(RefusedAnswerTest, EndsThePolylineWithWhatWasDrawn) {
    DrawFixture f;
    f.input->Point(0, 0);
    // Two points go first, so a polyline already exists when the refused answer arrives.
    f.input->Point(10, 0);
    f.input->Push(GetParam().answer);
    // The refusal escapes SendCommand as an exception; reaching FAIL means the answer was taken.
    try {
        f.doc().SendCommand("PLINE\r");
        FAIL() << "no error";
    } catch (const cad::AutomationError& e) {
        EXPECT_EQ(e.what(), GetParam().error);
    }
    // Even after the throw, the host is back at rest and the two-vertex polyline remains.
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
    const auto polylines = Live<LwPolylineData>(*f.drawing);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(std::get<LwPolylineData>(polylines[0]->geometry).vertices.size(), 2u);
}

// Non-finite coordinates are refused with the same message, whether they come as a typed point or
// as a pick.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedAnswerTest,
    ::testing::Values(RefusedRow{"selection",
                                 SelectionAnswer{{{SelectionStep::Window, {0, 0, 0}, {1, 1, 0}}}},
                                 "PLINE: expected a point, got a selection"},
                      RefusedRow{"not_a_number", PointAnswer{{kNaN, 0, 0}},
                                 "PLINE: expected a point, got a point that is not finite"},
                      RefusedRow{"infinite_pick", PickAnswer{{0, kInfinity, 0}},
                                 "PLINE: expected a point, got a point that is not finite"}),
    korvo::testing::RowName{});

struct WordRow {
    std::string name;
    // One word as typed at a point prompt, parsed alone by ParsePoint against a drawing where only
    // LASTPOINT is set.
    std::string word;
    std::optional<Point3> point;  // none: not a point
    Point3 last = {3, 4, 5};      // LASTPOINT
};

class PointWordTest : public ::testing::TestWithParam<WordRow> {};

// Angles in decimal degrees counter-clockwise from east.
TEST_P(PointWordTest, Reads) {
    const WordRow& row = GetParam();
    // A bare Drawing, so the angle variables keep their defaults.
    Drawing drawing;
    drawing.SetVariable("LASTPOINT", row.last);
    const auto point = ParsePoint(row.word, drawing);
    // Presence must match first, because the checks below dereference both optionals.
    ASSERT_EQ(point.has_value(), row.point.has_value());
    if (point) {
        EXPECT_NEAR(point->x, row.point->x, 1e-9);
        EXPECT_NEAR(point->y, row.point->y, 1e-9);
        EXPECT_NEAR(point->z, row.point->z, 1e-9);
    }
}

// bearing_in_grads: S100gW is 100 grads, a right angle, from south toward west, i.e. due west, so
// (3,4,5) moves by 2 to (1,4,5). largest shows that 1e308 alone is accepted, while overflow and
// polar_overflow add 1e308 to a LASTPOINT of 1e308, beyond the double range, and get no point.
INSTANTIATE_TEST_SUITE_P(
    Words, PointWordTest,
    ::testing::Values(
        WordRow{"last_point", "@", Point3{3, 4, 5}},
        WordRow{"relative_three_d", "@1,1,1", Point3{4, 5, 6}},
        WordRow{"degree_sign", "@2<90\xc2\xb0", Point3{3, 6, 5}},
        WordRow{"minutes_only", "@2<89d60'", Point3{3, 6, 5}},
        WordRow{"bearing_in_grads", "@2<S100gW", Point3{1, 4, 5}}, WordRow{"no_angle", "10<", {}},
        WordRow{"no_distance", "<45", {}}, WordRow{"bearing_beyond_a_right_angle", "10<N91dE", {}},
        WordRow{"signed_bearing", "10<N-5dE", {}}, WordRow{"signed_minutes", "10<45d-5'", {}},
        WordRow{"seconds_without_minutes", "10<45d5\"", {}}, WordRow{"two_marks", "10<45dd", {}},
        WordRow{"four_coordinates", "1,2,3,4", {}},
        WordRow{"largest", "1e308,-1e308", Point3{1e308, -1e308, 0}},
        WordRow{"overflow", "@1e308,0", {}, Point3{1e308, 0, 0}},
        WordRow{"polar_overflow", "@1e308<0", {}, Point3{1e308, 0, 0}},
        WordRow{"nan", "nan,0", {}}),
    korvo::testing::RowName{});

// The palette's own point prompt reads the same forms, relative to LASTPOINT.
TEST(PalettePoint, TakesTypedRelativeAndPolarPoints) {
    // ANGBASE 90° counted clockwise: an angle of 90 points east.
    DrawFixture f({90 * kDegree, 1, 0});
    // The first GetPoint has no base point, yet @1,2 is read from this LASTPOINT: (5,5)+(1,2) =
    // (6,7).
    f.drawing->SetVariable("LASTPOINT", Point3{5, 5, 0});
    f.input->Text("@1,2");
    f.input->Text("nowhere");  // the prompt says so and asks again
    f.input->Text("@10<90");
    const auto utility = f.doc().Utility();
    EXPECT_EQ(utility->GetPoint(std::nullopt, "点: "), (Point3{6, 7, 0}));
    // With ANGBASE north and clockwise counting, @10<90 from (6,7) steps east to (16,7).
    const Point3 polar = utility->GetPoint(Point3{6, 7, 0}, "点: ");
    EXPECT_NEAR(polar.x, 16.0, 1e-9);
    EXPECT_NEAR(polar.y, 7.0, 1e-9);
    EXPECT_EQ(f.input->Messages(), std::vector<std::string>{"点を指定してください。"});
    // Three prompts for two points, because the refused "nowhere" is asked again.
    EXPECT_EQ(f.input->Prompts().size(), 3u);
    // A NaN point throws, and LASTPOINT keeps the last accepted point.
    f.input->Push(PointAnswer{{std::numeric_limits<double>::quiet_NaN(), 0, 0}});
    EXPECT_THROW(utility->GetPoint(std::nullopt, "点: "), cad::AutomationError);
    EXPECT_EQ(ToPoint(f.drawing->GetVariable("LASTPOINT")), polar);
}

}  // namespace
}  // namespace host
