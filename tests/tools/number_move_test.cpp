// Number move on the embedded host: the MOVE and LEADER command lines, the arrow size while the
// leader is drawn, the plain line, the selections that do nothing, and the waits.
#include "tools/number_move.h"

#include <gtest/gtest.h>

#include <numeric>

#include "support/geometry_checks.h"
#include "support/recording_host.h"

namespace {

using cad::Point3;
using korvo::testing::HostFixture;
using korvo::testing::Near;

// The MOVE line the tool must send. PRE takes the selection just made, and the base point is the
// mark's old centre written with three decimals. The destination is not in the line: here it comes
// from the point queued by SelectMarkAndMoveBy, which the tool leaves used up.
constexpr char kMove[] = "MOVE\rPRE\r\r1000.000,2000.000,0.000\r";
// The LEADER line, with four decimals, runs from the old centre (1000, 2000) to (3500, 2000).
// After a move by (3000, 0) the centre is (4000, 2000), and the end stands one radius, 500, back
// toward the old place, on the circle's edge.
constexpr char kLeader[] = "_LEADER 1000.0000,2000.0000 3500.0000,2000.0000\r\r\rN ";

// A number mark at (1000, 2000): circle of radius 500 and its number, selected by a crossing
// window, and the destination of the move.
struct MarkFixture : HostFixture {
    // Circle and number share the centre (1000, 2000). The text is middle-centre aligned, so its
    // alignment point is that centre, and the tests follow that point after a move.
    MarkFixture() {
        circle = document->ModelSpace()->AddCircle({1000, 2000, 0}, 500);
        number = AddText("3", {1000, 2000, 0}, 400, cad::acAlignmentMiddleCenter);
    }
    // The crossing window reaches x 1600, past the circle's right edge at 1500, so it crosses the
    // circle and holds the text. The point queued after it answers the tool's second wait as the
    // destination, dx along x.
    void SelectMarkAndMoveBy(double dx) {
        input->Crossing({900, 1900, 0}, {1600, 2600, 0});
        input->Point(1000 + dx, 2000);
    }
    // The text of each command sent to the document, in the order sent.
    std::vector<std::string> Commands() {
        std::vector<std::string> texts;
        for (const auto& sent : document->commands) {
            texts.push_back(sent.text);
        }
        return texts;
    }
    // Counts model-space entities whose entity name is AcDbLeader; each comparison adds one or
    // zero.
    int Leaders() {
        int count = 0;
        const auto modelSpace = document->ModelSpace();
        for (int i = 0; i < modelSpace->Count(); ++i) {
            count += modelSpace->Item(i)->EntityName() == "AcDbLeader";
        }
        return count;
    }

    std::shared_ptr<cad::Circle> circle;
    std::shared_ptr<cad::Text> number;
};

// One leader row: the DIMSCALE and DIMLDRBLK set beforehand, the DIMASZ expected on the leader
// command while it is sent, and the DIMLDRBLK expected afterwards.
struct LeaderCase {
    const char* name;
    double dimScale;
    const char* arrowBlock;  // DIMLDRBLK before
    double arrowDuring;
    const char* arrowBlockAfter;
};

// The arrow size during the leader is 400 divided by DIMSCALE: 400 / 1 = 400 and 400 / 100 = 4. A
// DIMLDRBLK set to "" reads back as "." afterwards, while "_DOT" comes back as it was.
const LeaderCase kLeaderCases[] = {
    {"ArrowInDrawingUnits", 1, "", 400, "."},
    {"ArrowDividedByTheDimensionScale", 100, "", 4, "."},
    {"ArrowBlockKept", 1, "_DOT", 400, "_DOT"},
};

class NumberMoveLeader : public ::testing::TestWithParam<LeaderCase> {};

TEST_P(NumberMoveLeader, MovesThenLeadsFromTheOldCentreToTheMovedCircle) {
    const LeaderCase& c = GetParam();
    MarkFixture host;
    // DIMASZ is set to 2.5 so the test can see it restored afterwards, and button 9 is enabled so
    // it can see the tool turn it off.
    host.document->SetVariable("DIMSCALE", c.dimScale);
    host.document->SetVariable("DIMLDRBLK", std::string(c.arrowBlock));
    host.document->SetVariable("DIMASZ", 2.5);
    host.palette.button9Enabled = true;
    host.SelectMarkAndMoveBy(3000);

    tools::Button5Click(host.session, host.palette);

    EXPECT_EQ(host.Commands(), (std::vector<std::string>{kMove, kLeader}));
    ASSERT_EQ(host.document->commands.size(), 2u);
    EXPECT_DOUBLE_EQ(host.document->commands[1].dimasz, c.arrowDuring);
    // Whatever DIMLDRBLK was beforehand, the leader is sent with it set to ".".
    EXPECT_EQ(host.document->commands[1].dimldrblk, ".");
    EXPECT_TRUE(Near(host.circle->Center(), {4000, 2000, 0}));
    EXPECT_TRUE(Near(host.number->TextAlignmentPoint(), {4000, 2000, 0}));
    EXPECT_EQ(host.Leaders(), 1);
    // With the arrow on, the link is the leader alone: no plain line is drawn.
    EXPECT_TRUE(host.Lines().empty());
    EXPECT_DOUBLE_EQ(cad::VariantToDouble(host.document->GetVariable("DIMASZ")), 2.5);
    EXPECT_EQ(cad::VariantToString(host.document->GetVariable("DIMLDRBLK")), c.arrowBlockAfter);
    EXPECT_FALSE(host.palette.button9Enabled);
    EXPECT_EQ(host.input->Pending(), 0u);
    // Each of the two waits slept before asking and kept the palette responsive.
    EXPECT_GE(std::accumulate(host.palette.sleeps.begin(), host.palette.sleeps.end(), 0), 200);
    EXPECT_GE(host.palette.eventsProcessed, 2);
    EXPECT_GE(host.app->stateQueries, 2);
}

INSTANTIATE_TEST_SUITE_P(Leaders, NumberMoveLeader, ::testing::ValuesIn(kLeaderCases),
                         [](const auto& row) { return row.param.name; });

// With the arrow off, no LEADER command is sent. The tool draws the line itself, on layer 0, from
// the old centre to the moved circle's edge at (4000 - 500, 2000), and leaves DIMLDRBLK as it
// found it.
TEST(NumberMove, WithoutArrowAPlainLineFromTheOldCentreToTheEdge) {
    MarkFixture host;
    host.palette.leaderArrow = false;
    host.SelectMarkAndMoveBy(3000);

    tools::Button5Click(host.session, host.palette);

    EXPECT_EQ(host.Commands(), std::vector<std::string>{kMove});
    ASSERT_EQ(host.Lines().size(), 1u);
    EXPECT_TRUE(Near(host.Lines()[0]->StartPoint(), {1000, 2000, 0}));
    EXPECT_TRUE(Near(host.Lines()[0]->EndPoint(), {3500, 2000, 0}));
    EXPECT_EQ(host.Lines()[0]->Layer(), "0");
    EXPECT_EQ(host.Leaders(), 0);
    EXPECT_EQ(cad::VariantToString(host.document->GetVariable("DIMLDRBLK")), "");
}

TEST(NumberMove, EdgeFacesTheOldPlaceForAnyDirection) {
    MarkFixture host;
    host.palette.leaderArrow = false;
    host.input->Crossing({900, 1900, 0}, {1600, 2600, 0});
    host.input->Point(4000, 6000);  // moved by (3000, 4000): the edge is 500 back along it

    tools::Button5Click(host.session, host.palette);

    ASSERT_EQ(host.Lines().size(), 1u);
    // Worked: the move is (3000, 4000), 5000 long, with unit direction (0.6, 0.8), so the edge is
    // (4000, 6000) - 500 * (0.6, 0.8) = (3700, 5600).
    EXPECT_TRUE(Near(host.Lines()[0]->EndPoint(), {3700, 5600, 0}, 1e-9));
}

// draw changes the drawing before the selection; select queues the answer to the selection prompt.
struct SelectionCase {
    const char* name;
    void (*draw)(MarkFixture&);
    void (*select)(MarkFixture&);
};

// Each row leaves something other than one text and one circle. The rows are: Esc; the circle
// alone, picked on its edge at (1500, 2000); a window to x 1400 that holds both texts but not the
// circle, which reaches 1500; a second circle at the centre inside the crossing; and, with the
// circle deleted, the text together with a line the crossing also meets.
const SelectionCase kSelectionCases[] = {
    {"EscAtTheSelection", [](MarkFixture&) {}, [](MarkFixture& host) { host.input->Cancel(); }},
    {"CircleAlone", [](MarkFixture&) {},
     [](MarkFixture& host) {
         host.input->AtPoints({{1500, 2000, 0}});
     }},
    {"TwoTexts",
     [](MarkFixture& host) {
         host.AddText("4", {1200, 2000, 0}, 400);
     },
     [](MarkFixture& host) {
         host.input->Window({0, 1000, 0}, {1400, 3000, 0});
     }},
    {"ThreeEntities",
     [](MarkFixture& host) {
         host.document->ModelSpace()->AddCircle({1000, 2000, 0}, 100);
     },
     [](MarkFixture& host) {
         host.input->Crossing({900, 1900, 0}, {1600, 2600, 0});
     }},
    {"TextAndALineWhichTheFilterDrops",
     [](MarkFixture& host) {
         host.circle->Delete();
         host.AddLine({0, 2000, 0}, {3000, 2000, 0});
     },
     [](MarkFixture& host) {
         host.input->Crossing({900, 1900, 0}, {1600, 2600, 0});
     }},
};

class NumberMoveSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(NumberMoveSelection, OtherThanOneTextAndOneCircleDoesNothing) {
    MarkFixture host;
    GetParam().draw(host);
    GetParam().select(host);
    // Counted after draw and before the click, so any entity the tool added or removed would show.
    const int entities = host.EntityCount();

    EXPECT_NO_THROW(tools::Button5Click(host.session, host.palette));

    // Nothing was sent, moved or shown, and no selection set is left in the document.
    EXPECT_TRUE(host.document->commands.empty());
    EXPECT_EQ(host.EntityCount(), entities);
    EXPECT_TRUE(Near(host.number->TextAlignmentPoint(), {1000, 2000, 0}));
    EXPECT_TRUE(host.palette.messages.empty());
    EXPECT_EQ(host.document->SelectionSets()->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Selections, NumberMoveSelection, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& row) { return row.param.name; });

// arrowSize goes into Edit14 as typed.
struct FailureCase {
    const char* name;
    const char* arrowSize;
    double dimScale;
};

// "big" cannot be read as a number, and a DIMSCALE of 0 leaves nothing to divide the arrow size
// by; both rows must throw.
const FailureCase kFailureCases[] = {
    {"ArrowSizeNotANumber", "big", 1},
    {"DimensionScaleZero", "400", 0},
};

class NumberMoveFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NumberMoveFailure, ReachesTheErrorBoxAfterTheMoveWithTheArrowUntouched) {
    MarkFixture host;
    host.palette.fields["Edit14"] = GetParam().arrowSize;
    host.document->SetVariable("DIMSCALE", GetParam().dimScale);
    host.document->SetVariable("DIMASZ", 2.5);
    host.SelectMarkAndMoveBy(3000);

    // The throw comes after MOVE was sent, so the circle stands moved. Yet DIMASZ and DIMLDRBLK
    // keep their values, so the failing arrow size leaves both system variables as they were.
    EXPECT_ANY_THROW(tools::Button5Click(host.session, host.palette));

    EXPECT_EQ(host.Commands(), std::vector<std::string>{kMove});
    EXPECT_TRUE(Near(host.circle->Center(), {4000, 2000, 0}));
    EXPECT_DOUBLE_EQ(cad::VariantToDouble(host.document->GetVariable("DIMASZ")), 2.5);
    EXPECT_EQ(cad::VariantToString(host.document->GetVariable("DIMLDRBLK")), "");
}

INSTANTIATE_TEST_SUITE_P(Failures, NumberMoveFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& row) { return row.param.name; });

// MOVE gets three decimals and LEADER four, always with a full stop. LEADER takes x and y only, so
// the first point's z of 3 is dropped, and -0.00005 is written as -0.0001.
TEST(NumberMoveCommandLines, FixedDecimalsWithAFullStop) {
    EXPECT_EQ(tools::MoveCommandLine({-1.5, 0.0004, 12345.6785}),
              "MOVE\rPRE\r\r-1.500,0.000,12345.678\r");
    EXPECT_EQ(tools::LeaderCommandLine({1, 2, 3}, {-0.00005, 7.25, 9}),
              "_LEADER 1.0000,2.0000 -0.0001,7.2500\r\r\rN ");
}

}  // namespace
