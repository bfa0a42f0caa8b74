// 群選択 on the embedded host: what a selection yields, what it writes and what it leaves.
#include "division/group_selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "division/division_texts.h"
#include "division_host.h"
#include "support/geometry_checks.h"

namespace division {
namespace {

using cad::Point3;
using division::testing::DivisionHost;
using korvo::testing::Near;
using Strings = std::vector<std::string>;
using Messages = std::vector<std::pair<std::string, std::string>>;

// One drawing run through 群選択, with the text strings, counter and palette messages expected after
// it.
struct GroupRun {
    const char* name;
    // Draws the entities that the selection window will take in.
    std::function<void(DivisionHost&)> draw;
    Strings texts;  // in drawing order; the selection window takes everything drawn
    int counter;    // afterwards; it starts at 1
    Messages messages;
};

// In the first run the three lines close the 3-4-5 triangle. Its side lengths are written to two
// decimal places, then its number 1, and the counter moves on to 2.
const GroupRun kRuns[] = {
    {"ThreeLinesAToBBToCAToC",
     [](DivisionHost& h) {
         h.AddLine({0, 0, 0}, {4, 0, 0});
         h.AddLine({4, 0, 0}, {4, 3, 0});
         h.AddLine({0, 0, 0}, {4, 3, 0});
     },
     {"4.00", "5.00", "3.00", "1"},
     2,
     {}},
    {"SquareDividedByOneDiagonalLabelsEachSideOnce",
     [](DivisionHost& h) {
         h.AddLine({0, 0, 0}, {10, 0, 0});
         h.AddLine({10, 0, 0}, {10, 10, 0});
         h.AddLine({10, 10, 0}, {0, 10, 0});
         h.AddLine({0, 10, 0}, {0, 0, 0});
         // The diagonal splits the square into two triangles. The first gets its three sides and
         // number 1. The second gets only its two outer sides of 10.00 before number 2, since the
         // diagonal already carries 14.14. The counter ends at 3.
         h.AddLine({0, 0, 0}, {10, 10, 0});
     },
     {"10.00", "14.14", "10.00", "1", "10.00", "10.00", "2"},
     3,
     {}},
    {"ClosedPolylineOfThreeVertices",
     [](DivisionHost& h) {
         h.AddPolyline({{0, 0}, {4, 0}, {0, 3}}, true);
     },
     // The triangle ((4,0), (0,0), (0,3)): the first two segments meet at (4,0).
     {"4.00", "3.00", "5.00", "1"},
     2,
     {}},
    {"PolylinesComeAfterTheLines",
     [](DivisionHost& h) {
         h.AddPolyline({{0, 3}, {0, 0}, {4, 0}}, false);
         h.AddLine({4, 0, 0}, {0, 3, 0});
     },
     // Segments: the line (4,0)-(0,3), then (0,3)-(0,0), (0,0)-(4,0).
     {"5.00", "4.00", "3.00", "1"},
     2,
     {}},
    {"OnlyTwoSegments",
     [](DivisionHost& h) {
         // Two segments cannot close a triangle: there is no text, the counter stays 1 and no
         // message is shown.
         h.AddLine({0, 0, 0}, {4, 0, 0});
         h.AddLine({4, 0, 0}, {4, 3, 0});
     },
     {},
     1,
     {}},
    {"NoTriangleAmongTheSegments",
     [](DivisionHost& h) {
         h.AddLine({0, 0, 0}, {4, 0, 0});
         h.AddLine({4, 0, 0}, {4, 3, 0});
         // Three segments that do not close a loop give nothing either.
         h.AddLine({4, 3, 0}, {0, 3, 0});
     },
     {},
     1,
     {}},
    {"NeitherLineNorPolylineSelected",
     [](DivisionHost& h) {
         // A circle alone gives no segments and, unlike the one-vertex polyline below, no message.
         h.document->ModelSpace()->AddCircle({2, 2, 0}, 1);
     },
     {},
     1,
     {}},
    {"PolylineOfOneVertexYieldsNoSegment",
     [](DivisionHost& h) {
         // A polyline of one vertex yields no segment, and this is reported under kIjCaption with
         // kNoSegments.
         h.AddPolyline({{2, 2}}, false);
     },
     {},
     1,
     {{kIjCaption, kNoSegments}}},
};

class GroupSelection : public ::testing::TestWithParam<GroupRun> {};

TEST_P(GroupSelection, AnnotatesTheTrianglesOfTheSelectedSegments) {
    const GroupRun& run = GetParam();
    DivisionHost host;
    run.draw(host);
    const std::size_t lines = host.Lines().size();
    // The window from (-1,-1) to (11,11) takes in everything that every run draws.
    host.input->Window({-1, -1, 0}, {11, 11, 0});

    // Button13 runs 群選択 through the palette's handler table.
    host.Press("Button13");

    // Afterwards no input is left waiting and the selection set has been removed.
    EXPECT_EQ(host.input->Pending(), 0u);
    EXPECT_EQ(host.TextStrings(), run.texts);
    EXPECT_EQ(host.Lines().size(), lines);  // ﾍﾛﾝ draws no line: the sides are the user's
    EXPECT_EQ(host.palette.counter, run.counter);
    EXPECT_EQ(host.palette.messages, run.messages);
    EXPECT_EQ(host.document->SelectionSets()->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Division, GroupSelection, ::testing::ValuesIn(kRuns),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GroupSelection, SquareWithBothDiagonalsNumbersFourTriangles) {
    DivisionHost host;
    host.AddLine({0, 0, 0}, {10, 0, 0});
    host.AddLine({10, 0, 0}, {10, 10, 0});
    host.AddLine({10, 10, 0}, {0, 10, 0});
    host.AddLine({0, 10, 0}, {0, 0, 0});
    host.AddLine({0, 0, 0}, {10, 10, 0});
    host.AddLine({10, 0, 0}, {0, 10, 0});
    // Numbering starts from the palette's counter, so the four triangles get 7 to 10 and leave it
    // at 11.
    host.palette.counter = 7;
    host.input->Window({-1, -1, 0}, {11, 11, 0});
    host.Press("Button13");

    const auto numbers = host.Numbers();
    ASSERT_EQ(numbers.size(), 4u);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i]->TextString(), std::to_string(7 + i));
    }
    EXPECT_EQ(host.palette.counter, 11);
    // (B, A, C) first: its mark stands at the incentre of the lower right half.
    const double r = (20 - std::sqrt(200.0)) / 2;
    EXPECT_TRUE(Near(numbers[0]->TextAlignmentPoint(), {10 - r, r, 0}, 1e-9));
}

TEST(GroupSelection, BaseHeightModeWritesTheSharedDiagonalOnce) {
    DivisionHost host;
    host.AddLine({0, 0, 0}, {10, 0, 0});
    host.AddLine({10, 0, 0}, {10, 10, 0});
    host.AddLine({10, 10, 0}, {0, 10, 0});
    host.AddLine({0, 10, 0}, {0, 0, 0});
    host.AddLine({0, 0, 0}, {10, 10, 0});
    // areaMethod 1 is the base-height mode. The diagonal 14.14 is written once as the shared base,
    // and each triangle gets its height 100/14.14 = 7.07. A line is drawn on H_TAKASA for each
    // height.
    host.palette.areaMethod = 1;
    host.input->Window({-1, -1, 0}, {11, 11, 0});
    host.Press("Button13");
    EXPECT_EQ(host.TextStrings(), (Strings{"14.14", "7.07", "1", "7.07", "2"}));
    EXPECT_EQ(host.LinesOn("H_TAKASA").size(), 2u);
}

TEST(GroupSelection, EmptySelectionDoesNothing) {
    DivisionHost host;
    host.AddLine({0, 0, 0}, {4, 0, 0});
    const int before = host.EntityCount();
    // Cancelling the selection leaves the drawing, the selection sets and the messages untouched.
    host.input->Cancel();
    host.Press("Button13");
    EXPECT_EQ(host.EntityCount(), before);
    EXPECT_EQ(host.document->SelectionSets()->Count(), 0);
    EXPECT_TRUE(host.palette.messages.empty());
}

TEST(GroupSelection, ErrorsReachTheCallerAndTheSelectionSetGoes) {
    DivisionHost host;
    host.AddLine({0, 0, 0}, {4, 0, 0});
    host.AddLine({4, 0, 0}, {4, 3, 0});
    host.AddLine({0, 0, 0}, {4, 3, 0});
    // A field holding "?" makes the run throw BadNumber. The selection set is removed anyway and
    // no text is written.
    host.palette.fields["Edit8"] = "?";
    host.input->Window({-1, -1, 0}, {11, 11, 0});
    EXPECT_THROW(host.Press("Button13"), cad::BadNumber);
    EXPECT_EQ(host.document->SelectionSets()->Count(), 0);
    EXPECT_TRUE(host.Texts().empty());
}

TEST(GroupSelection, StoreHoldsTheSelectionInSelectionOrder) {
    DivisionHost host;
    host.AddPolyline({{0, 0}, {1, 0}}, true);
    host.AddLine({5, 5, 1}, {6, 6, 2});
    EntityStore store;
    // The store holds an entry from earlier. After the run only the selection's three segments
    // remain, so the store has been emptied.
    store.AddLine({9, 9, 9}, {9, 9, 9});  // left from an earlier command
    host.input->Window({-1, -1, 0}, {11, 11, 0});
    Button13Click(host.session, host.palette, store);

    ASSERT_EQ(store.polylines.size(), 1u);
    // The closed polyline is kept as one entry with ihand 0 and code70 1, the closed flag of DXF
    // group 70.
    EXPECT_EQ(store.polylines[0].ihand, 0);
    EXPECT_EQ(store.polylines[0].code70, 1);
    // The plain line comes first with its z values kept. The polyline's closing segment
    // (1,0)-(0,0) comes last, flagged lwpflag.
    ASSERT_EQ(store.lines.size(), 3u);
    EXPECT_EQ(store.lines[0].st, (geom::TAcadPoint{5, 5, 1}));
    EXPECT_FALSE(store.lines[0].lwpflag);
    EXPECT_EQ(store.lines[2].st, (geom::TAcadPoint{1, 0, 0}));
    EXPECT_EQ(store.lines[2].ed, (geom::TAcadPoint{0, 0, 0}));
    EXPECT_TRUE(store.lines[2].lwpflag);
}

}  // namespace
}  // namespace division
