// The base-line triangle tool and its a-b flip on the embedded host: the apex for picks near
// either end and on either side, the automatic side, the refusals, the flip, the layer reset.
#include "tools/base_line.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/geometry_checks.h"
#include "support/recording_host.h"

namespace {

using cad::Point3;
using korvo::testing::HostFixture;
using korvo::testing::Near;

// AutomaticSide counts this prompt to tell whether the tool asked which side to build on.
constexpr char kSidePrompt[] = "作成側を指示 : ";

// A fixture with the base line (0,0)-(4,0), a line or a polyline's first segment, and sides
// a = 3, b = 5 (multiplier 1).
struct BaseLineFixture : HostFixture {
    // Edit1 and Edit2 hold the side lengths a and b; autoSide stays off so the tool asks for a
    // side point unless a test turns it on.
    explicit BaseLineFixture(bool polylineBase = false) {
        palette.fields["Edit1"] = "3";
        palette.fields["Edit2"] = "5";
        palette.autoSide = false;
        if (polylineBase) {
            // The polyline's third vertex adds a second segment below the base, so the pick has to
            // resolve to the first segment.
            AddPolyline({{0, 0}, {4, 0}, {4, -6}});
        } else {
            AddLine({0, 0, 0}, {4, 0, 0});
        }
    }

    // The lines the tool drew: every line but the base.
    std::vector<std::pair<Point3, Point3>> NewLines() {
        std::vector<std::pair<Point3, Point3>> lines;
        for (const auto& line : Lines()) {
            // The base is recognised by its exact endpoints in this direction, so a drawn line
            // with the same start and end would also be left out.
            if (!(line->StartPoint() == Point3{0, 0, 0} && line->EndPoint() == Point3{4, 0, 0})) {
                lines.emplace_back(line->StartPoint(), line->EndPoint());
            }
        }
        return lines;
    }

    // True when the tool's two sides run from the base ends to apex.
    ::testing::AssertionResult SidesTo(Point3 apex) {
        const auto lines = NewLines();
        // Order matters: the first new line must start at (0,0) and the second at (4,0), and both
        // must end at the apex.
        if (lines.size() == 2 && Near(lines[0].first, {0, 0, 0}) && Near(lines[0].second, apex) &&
            Near(lines[1].first, {4, 0, 0}) && Near(lines[1].second, apex)) {
            return ::testing::AssertionSuccess();
        }
        // On failure, the message lists how many lines were drawn and their x,y ends so that a
        // wrong apex can be read directly.
        auto failure = ::testing::AssertionFailure() << lines.size() << " new lines:";
        for (const auto& [a, b] : lines) {
            failure << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
        }
        return failure;
    }
};

struct ApexCase {
    const char* name;
    bool polylineBase;
    Point3 pick;
    Point3 sidePoint;
    Point3 apex;
};

// With base 4, a = 3 and b = 5 (3² + 4² = 5²), side a stands upright at the end nearer the pick: a
// pick at 0.5 gives apex (0,3) above or (0,-3) below, a pick at 3.5 gives (4,3), and a pick at
// exactly 2 counts as the start.
const ApexCase kApexCases[] = {
    {"PickNearStartAbove", false, {0.5, 0, 0}, {2, 1, 0}, {0, 3, 0}},
    {"PickNearEndAbove", false, {3.5, 0, 0}, {2, 1, 0}, {4, 3, 0}},
    {"PickNearStartBelow", false, {0.5, 0, 0}, {2, -1, 0}, {0, -3, 0}},
    {"PickAtTheMiddleCountsAsStart", false, {2, 0, 0}, {2, 1, 0}, {0, 3, 0}},
    {"PolylineSegmentPickedNearEnd", true, {3.5, 0, 0}, {2, 1, 0}, {4, 3, 0}},
};

class BaseLineApex : public ::testing::TestWithParam<ApexCase> {};

TEST_P(BaseLineApex, SideAStartsAtTheEndNearerThePick) {
    const ApexCase& c = GetParam();
    BaseLineFixture host(c.polylineBase);
    host.input->Pick(c.pick.x, c.pick.y);
    host.input->Point(c.sidePoint.x, c.sidePoint.y);

    tools::Button1Click(host.session, host.palette);

    EXPECT_TRUE(host.SidesTo(c.apex));
    EXPECT_TRUE(Near(annotate::ToPoint3(host.palette.lastBaseTriangle.p3), c.apex));
    // The counter moves on from 1, the value it keeps when the tool refuses.
    EXPECT_EQ(host.palette.counter, 2);
    EXPECT_TRUE(host.palette.button9Enabled);
    EXPECT_TRUE(host.session.LastTriangleRecording);
    // All queued input is used up; anything left over would mean the tool skipped a prompt.
    EXPECT_EQ(host.input->Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Picks, BaseLineApex, ::testing::ValuesIn(kApexCases),
                         [](const auto& row) { return row.param.name; });

struct AutoSideCase {
    const char* name;
    void (*draw)(BaseLineFixture&);
    bool asks;
    Point3 apex;
};

// The long horizontal lines at y = 50 or y = -50 block one side; with neither or both sides
// blocked the tool asks and gets (2,1), which puts the apex above.
const AutoSideCase kAutoSideCases[] = {
    {"FreeOnBothSidesAsks", [](BaseLineFixture&) {}, true, {0, 3, 0}},
    {"LineBelowBuildsAbove",
     [](BaseLineFixture& host) {
         host.AddLine({-100, -50, 0}, {100, -50, 0});
     },
     false,
     {0, 3, 0}},
    {"LineAboveBuildsBelow",
     [](BaseLineFixture& host) {
         host.AddLine({-100, 50, 0}, {100, 50, 0});
     },
     false,
     {0, -3, 0}},
    {"LinesOnBothSidesAsks",
     [](BaseLineFixture& host) {
         host.AddLine({-100, 50, 0}, {100, 50, 0});
         host.AddLine({-100, -50, 0}, {100, -50, 0});
     },
     true,
     {0, 3, 0}},
};

class AutomaticSide : public ::testing::TestWithParam<AutoSideCase> {};

TEST_P(AutomaticSide, BuildsWhereOnlyTheBaseLineIsCrossed) {
    const AutoSideCase& c = GetParam();
    BaseLineFixture host;
    host.palette.autoSide = true;
    c.draw(host);
    host.input->Pick(0.5, 0);
    if (c.asks) {
        host.input->Point(2, 1);
    }

    tools::Button1Click(host.session, host.palette);

    // Exactly one side prompt counts as asking; zero means the side was chosen automatically.
    const bool asked = std::ranges::count(host.input->Prompts(), std::string(kSidePrompt)) == 1;
    EXPECT_EQ(asked, c.asks);
    EXPECT_TRUE(Near(annotate::ToPoint3(host.palette.lastBaseTriangle.p3), c.apex));
    // Choosing the side automatically must leave no selection set in the document.
    EXPECT_EQ(host.document->SelectionSets()->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, AutomaticSide, ::testing::ValuesIn(kAutoSideCases),
                         [](const auto& row) { return row.param.name; });

// Sides 1 and 1 together are shorter than the base of 4, so no triangle exists.
TEST(BaseLine, LengthsThatMakeNoTriangleAreRefusedWithAMessage) {
    BaseLineFixture host;
    host.palette.fields["Edit1"] = "1";
    host.palette.fields["Edit2"] = "1";
    host.input->Pick(0.5, 0);

    tools::Button1Click(host.session, host.palette);

    using Message = std::pair<std::string, std::string>;
    EXPECT_EQ(host.palette.messages,
              (std::vector<Message>{{"Acad_Korvo", "三角が作成できません．"}}));
    EXPECT_TRUE(host.NewLines().empty());
    EXPECT_TRUE(host.Texts().empty());
    // The counter and the flip button stay untouched when the tool refuses.
    EXPECT_EQ(host.palette.counter, 1);
    EXPECT_FALSE(host.palette.button9Enabled);
    // Attached in front, then in front again after the message.
    EXPECT_EQ(host.platform.foreground.size(), 2u);
    // After the message, the current layer is typed back as ESC, _CLAYER, the name and a carriage
    // return.
    EXPECT_EQ(host.platform.typed, u"\x1b_CLAYER 0\r");
}

TEST(BaseLine, CancelledSidePromptBuildsNothingAndKeepsTheLastTriangle) {
    BaseLineFixture host;
    host.input->Pick(0.5, 0);
    host.input->Point(2, 1);
    tools::Button1Click(host.session, host.palette);
    // Keeps the first triangle's ids and the entity count to show that the cancelled run changes
    // neither.
    const auto ids = host.session.LastTriangleIds;
    const auto entities = host.EntityCount();

    host.input->Pick(3.5, 0);
    // With autoSide off, the cancel answers the side prompt after the base has already been
    // picked.
    host.input->Cancel();
    tools::Button1Click(host.session, host.palette);

    EXPECT_EQ(host.EntityCount(), entities);
    EXPECT_EQ(host.session.LastTriangleIds, ids);
    EXPECT_TRUE(host.session.LastTriangleRecording);
    EXPECT_TRUE(host.palette.button9Enabled);
    // The stored apex is still the one from the first triangle.
    EXPECT_TRUE(Near(annotate::ToPoint3(host.palette.lastBaseTriangle.p3), {0, 3, 0}));
    // The layer is set back after the cancelled prompt as after the build.
    EXPECT_EQ(host.platform.typed, u"\x1b_CLAYER 0\r\x1b_CLAYER 0\r");
}

TEST(BaseLine, CircleAtTheBasePromptDoesNothing) {
    BaseLineFixture host;
    host.document->ModelSpace()->AddCircle({10, 10, 0}, 1);
    host.input->Pick(11, 10);

    tools::Button1Click(host.session, host.palette);

    // A circle is not a base, so the tool ends after the first prompt, with no message and no
    // layer reset.
    EXPECT_EQ(host.input->Prompts(), std::vector<std::string>{"基準線を選択 : "});
    EXPECT_TRUE(host.NewLines().empty());
    EXPECT_TRUE(host.palette.messages.empty());
    EXPECT_TRUE(host.platform.typed.empty());
}

TEST(BaseLine, FieldThatIsNotANumberEndsSilentlyWithoutTheLayerReset) {
    BaseLineFixture host;
    host.palette.fields["Edit1"] = "three";
    host.input->Pick(0.5, 0);

    // An unreadable field must not throw out of the handler; the tool just stops.
    EXPECT_NO_THROW(tools::Button1Click(host.session, host.palette));

    EXPECT_TRUE(host.NewLines().empty());
    EXPECT_TRUE(host.platform.typed.empty());
}

TEST(BaseLine, TheCurrentLayerIsTypedBackSafely) {
    BaseLineFixture host;
    host.drawing->AddLayer("plan 1");
    host.document->SetVariable("CLAYER", std::string("plan 1"));
    host.input->Pick(0.5, 0);
    host.input->Point(2, 1);

    tools::Button1Click(host.session, host.palette);

    // The blank would end the name and start a command called 1 unquoted.
    EXPECT_EQ(host.platform.typed, u"\x1b_CLAYER \"plan 1\"\r");
    // Typing the layer back must not change CLAYER itself.
    EXPECT_EQ(cad::VariantToString(host.document->GetVariable("CLAYER")), "plan 1");
    // The labels are the base length, the two sides and the triangle number; after a flip the two
    // side labels change places.
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"4.00", "5.00", "3.00", "1"}));
}

TEST(AbFlip, RebuildsTheTriangleMirroredUnderTheSameNumberAndBackAgain) {
    BaseLineFixture host;
    host.input->Pick(0.5, 0);
    host.input->Point(2, 1);
    tools::Button1Click(host.session, host.palette);
    ASSERT_TRUE(host.SidesTo({0, 3, 0}));

    // The flip rebuilds the last triangle with a and b swapped, so side a now starts at the other
    // end.
    tools::Button9Click(host.session, host.palette);

    EXPECT_TRUE(host.SidesTo({4, 3, 0}));
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"4.00", "3.00", "5.00", "1"}));
    // A single circle means the flip erased the old triangle's circle before drawing the new one.
    EXPECT_EQ(host.Circles().size(), 1u);
    // The flip keeps the triangle's number, so the counter does not advance.
    EXPECT_EQ(host.palette.counter, 2);
    EXPECT_TRUE(host.palette.button9Enabled);

    tools::Button9Click(host.session, host.palette);

    EXPECT_TRUE(host.SidesTo({0, 3, 0}));
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"4.00", "5.00", "3.00", "1"}));
    EXPECT_EQ(host.palette.counter, 2);
}

TEST(AbFlip, EntitiesErasedMeanwhileAreSkippedAndRecordingStops) {
    BaseLineFixture host;
    host.input->Pick(0.5, 0);
    host.input->Point(2, 1);
    tools::Button1Click(host.session, host.palette);
    const auto circle = host.Circles().at(0);
    circle->Delete();  // the user erased the circle

    tools::Button9Click(host.session, host.palette);

    EXPECT_TRUE(host.SidesTo({4, 3, 0}));
    // The erased circle cannot be found, so recording stops and the stored ids are cleared.
    EXPECT_FALSE(host.session.LastTriangleRecording);
    EXPECT_TRUE(host.session.LastTriangleIds.empty());

    // Nothing was recorded, so a further flip erases nothing: the flipped triangle stays and the
    // rebuilt one adds the side (0,0)-(0,3) (its other side crosses the flipped one's midpoint).
    tools::Button9Click(host.session, host.palette);
    EXPECT_EQ(host.NewLines().size(), 3u);
    // Both circles remain because the first flip's circle was not recorded for erasing.
    EXPECT_EQ(host.Circles().size(), 2u);
}

TEST(AbFlip, NumberFieldThatIsNotANumberReachesTheErrorBox) {
    BaseLineFixture host;
    host.input->Pick(0.5, 0);
    host.input->Point(2, 1);
    tools::Button1Click(host.session, host.palette);
    host.palette.fields["Edit3"] = "x";

    // Unlike Button1Click, the flip lets BadNumber escape, and it leaves the existing triangle in
    // place.
    EXPECT_THROW(tools::Button9Click(host.session, host.palette), cad::BadNumber);
    EXPECT_TRUE(host.SidesTo({0, 3, 0}));
}

}  // namespace
