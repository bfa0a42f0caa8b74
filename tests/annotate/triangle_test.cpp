// Side lines and whole-triangle annotation on the embedded host, in both area modes.
#include "annotate/triangle.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "annotate/target.h"
#include "support/geometry_checks.h"
#include "support/recording_host.h"

namespace {

using cad::Point3;
using korvo::testing::HostFixture;
using korvo::testing::Near;

// What already lies along the side (0,0)-(10,0) before the side line is drawn.
enum class Existing { Nothing, Line, PolylineSegment };

struct SideLineCase {
    const char* name;
    Existing existing;
    bool checkExisting;
    size_t newLines;
};

// With the check on, an existing line or polyline segment through the midpoint (5, 0) keeps the
// new line off. Without the check, the line is drawn over the existing one.
const SideLineCase kSideLineCases[] = {
    {"EmptySpaceGetsALine", Existing::Nothing, true, 1},
    {"LineThroughTheMidpointKeepsItOff", Existing::Line, true, 0},
    {"PolylineSegmentKeepsItOff", Existing::PolylineSegment, true, 0},
    {"WithoutCheckDrawnOverALine", Existing::Line, false, 1},
};

class SideLine : public ::testing::TestWithParam<SideLineCase> {};

TEST_P(SideLine, DrawnOnlyWhereNoneRunsThroughTheMidpoint) {
    const SideLineCase& c = GetParam();
    HostFixture host;
    host.drawing->AddLayer("H_HEN");
    // The existing side runs past both ends: only the midpoint counts.
    if (c.existing == Existing::Line) {
        host.AddLine({-5, 0, 0}, {20, 0, 0});
    } else if (c.existing == Existing::PolylineSegment) {
        // The middle segment of this open polyline runs from (-5, 0) to (20, 0), through the
        // midpoint. A polyline is not an AcDbLine, so it is not counted in before.
        host.AddPolyline({{-5, 5}, {-5, 0}, {20, 0}, {20, 5}});
    }
    const size_t before = host.Lines().size();

    annotate::DrawSideLine(annotate::Target{host.doc(), host.palette, host.session}, {0, 0},
                           {10, 0}, c.checkExisting, "H_HEN");

    const auto lines = host.Lines();
    ASSERT_EQ(lines.size(), before + c.newLines);
    if (c.newLines == 1) {
        EXPECT_TRUE(Near(lines.back()->StartPoint(), {0, 0, 0}));
        EXPECT_TRUE(Near(lines.back()->EndPoint(), {10, 0, 0}));
        EXPECT_EQ(lines.back()->Layer(), "H_HEN");
    }
    // No selection set is left behind, whether or not a line was drawn.
    EXPECT_EQ(host.document->SelectionSets()->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, SideLine, ::testing::ValuesIn(kSideLineCases),
                         [](const auto& row) { return row.param.name; });

// A line of the drawing between two points, either way round.
bool HasLine(HostFixture& host, Point3 a, Point3 b, const std::string& layer) {
    // Matches a line in either direction, with both ends within 1e-9 and on the given layer.
    const auto lines = host.Lines();
    return std::ranges::any_of(lines, [&](const auto& line) {
        const bool ends = (Near(line->StartPoint(), a, 1e-9) && Near(line->EndPoint(), b, 1e-9)) ||
                          (Near(line->StartPoint(), b, 1e-9) && Near(line->EndPoint(), a, 1e-9));
        return ends && line->Layer() == layer;
    });
}

// The base line p1-p2 already exists, so three-side mode adds only the other two sides. The
// lengths follow vertex order (4, 5, 3), then the number takes the counter value 5 and the counter
// moves to 6; the circle sits at the incentre (1, 1).
TEST(AnnotateTriangle, ThreeSideModeDrawsTheMissingSidesLengthsAndNumber) {
    HostFixture host;
    host.palette.counter = 5;
    host.AddLine({0, 0, 0}, {4, 0, 0});  // the base line p1-p2

    annotate::AnnotateTriangle(annotate::Target{host.doc(), host.palette, host.session},
                               {{0, 0}, {4, 0}, {0, 3}}, true, {0, 0}, 1, 0.1);

    EXPECT_EQ(host.Lines().size(), 3u);
    EXPECT_TRUE(HasLine(host, {0, 0, 0}, {0, 3, 0}, "H_HEN"));
    EXPECT_TRUE(HasLine(host, {4, 0, 0}, {0, 3, 0}, "H_HEN"));
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"4.00", "5.00", "3.00", "5"}));
    ASSERT_EQ(host.Circles().size(), 1u);
    EXPECT_TRUE(Near(host.Circles()[0]->Center(), {1, 1, 0}));
    EXPECT_EQ(host.palette.counter, 6);
}

// In base-height mode the texts are the base 10 and the height 5, then the number. The height line
// runs from the apex (2, 5) down to its foot (2, 0) on H_TAKASA, which with the base and two sides
// makes four lines.
TEST(AnnotateTriangle, BaseHeightModeWritesBaseHeightAndTheHeightLine) {
    HostFixture host;
    host.palette.areaMethod = 1;
    host.AddLine({0, 0, 0}, {10, 0, 0});

    annotate::AnnotateTriangle(annotate::Target{host.doc(), host.palette, host.session},
                               {{0, 0}, {10, 0}, {2, 5}}, false, {0, 0}, 1, 0.1);

    EXPECT_TRUE(HasLine(host, {0, 0, 0}, {2, 5, 0}, "H_HEN"));
    EXPECT_TRUE(HasLine(host, {10, 0, 0}, {2, 5, 0}, "H_HEN"));
    EXPECT_TRUE(HasLine(host, {2, 5, 0}, {2, 0, 0}, "H_TAKASA"));
    EXPECT_EQ(host.Lines().size(), 4u);
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"10.00", "5.00", "1"}));
    // The mark sits in the larger part, the right triangle with legs 8 and 5: r ≈ 1.783, so the
    // centre is (3.783, 1.783).
    const double r = (8 + 5 - std::hypot(8.0, 5.0)) / 2;
    EXPECT_TRUE(Near(host.Circles().at(0)->Center(), {2 + r, r, 0}));
    EXPECT_EQ(host.palette.counter, 2);
}

TEST(AnnotateTriangle, SecondRunAddsOnlyANumberMark) {
    for (const bool threeSideMode : {true, false}) {
        SCOPED_TRACE(threeSideMode ? "ﾍﾛﾝ" : "三斜");
        HostFixture host;
        const geom::TAcadTriangle triangle{{0, 0}, {10, 0}, {2, 5}};
        annotate::AnnotateTriangle(annotate::Target{host.doc(), host.palette, host.session},
                                   triangle, threeSideMode, {0, 0}, 1, 0.1);
        const auto linesBefore = host.Lines().size();
        const auto textsBefore = host.Texts().size();

        // The second run finds the sides and their labels already there, so it adds only the
        // number "2" and its circle, and the counter ends at 3.
        annotate::AnnotateTriangle(annotate::Target{host.doc(), host.palette, host.session},
                                   triangle, threeSideMode, {0, 0}, 1, 0.1);

        // 三斜 draws its height line without looking.
        EXPECT_EQ(host.Lines().size(), linesBefore + (threeSideMode ? 0 : 1));
        ASSERT_EQ(host.Texts().size(), textsBefore + 1);
        EXPECT_EQ(host.Texts().back()->TextString(), "2");
        EXPECT_EQ(host.Circles().size(), 2u);
        EXPECT_EQ(host.palette.counter, 3);
    }
}

TEST(AnnotateTriangle, CounterStaysWhenTheMarkCannotBeWritten) {
    HostFixture host;
    host.palette.counter = 4;
    // Edit6 is the number circle's radius. "big" cannot be parsed, so the mark throws after the
    // three lengths have been written.
    host.palette.fields["Edit6"] = "big";

    EXPECT_THROW(
        annotate::AnnotateTriangle(annotate::Target{host.doc(), host.palette, host.session},
                                   {{0, 0}, {4, 0}, {0, 3}}, true, {0, 0}, 1, 0.1),
        cad::BadNumber);

    // The counter does not move when the mark fails, and the lengths already written stay in the
    // drawing, with no circle.
    EXPECT_EQ(host.palette.counter, 4);
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"4.00", "5.00", "3.00"}));
    EXPECT_TRUE(host.Circles().empty());
}

TEST(AnnotateTriangle, RecordsEveryEntityItMakesWhileRecording) {
    HostFixture host;
    host.session.LastTriangleRecording = true;
    annotate::AnnotateTriangle(annotate::Target{host.doc(), host.palette, host.session},
                               {{0, 0}, {4, 0}, {0, 3}}, true, {0, 0}, 1, 0.1);

    std::vector<cad::ObjectId> made;
    // Collects every model-space entity in drawing order, to compare with the recorded ids in the
    // same order.
    const auto modelSpace = host.document->ModelSpace();
    for (int i = 0; i < modelSpace->Count(); ++i) {
        made.push_back(modelSpace->Item(i)->ObjectID());
    }
    // Two sides, three lengths, circle and number: all of the drawing.
    EXPECT_EQ(made.size(), 7u);
    EXPECT_EQ(host.session.LastTriangleIds, made);
}

}  // namespace
