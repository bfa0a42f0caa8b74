// The length writing command on the embedded host: what a pick labels, and what it leaves alone.
#include "tools/length_writing.h"

#include <gtest/gtest.h>

#include "support/geometry_checks.h"
#include "support/recording_host.h"

namespace {

using cad::Point3;
using korvo::testing::HostFixture;
using korvo::testing::Near;

// An empty labels list means the pick writes nothing, and then at is not checked.
struct PickCase {
    const char* name;
    void (*draw)(HostFixture&);
    Point3 pick;
    std::vector<std::string> labels;
    Point3 at;  // where the label stands, when there is one
};

// Worked lengths: 10000 divided by the scale of 1000 gives "10.00" at the midpoint (5000,0); the
// segment (10,5)-(3,5) is 7 long with midpoint (6.5,5); the closing segment (0,4)-(0,0) is 4 long
// with midpoint (0,2).
const PickCase kPickCases[] = {
    {"LineDividedByTheScale",
     [](HostFixture& host) {
         host.palette.fields["Edit8"] = "1000";
         host.AddLine({0, 0, 0}, {10000, 0, 0});
     },
     {4000, 0, 0},
     {"10.00"},
     {5000, 0, 0}},
    {"PolylineSegmentNearThePick",
     [](HostFixture& host) {
         host.AddPolyline({{0, 0}, {10, 0}, {10, 5}, {3, 5}});
     },
     {6.5, 5, 0},
     {"7.00"},
     {6.5, 5, 0}},
    {"ClosingSegmentOfAClosedPolyline",
     [](HostFixture& host) {
         host.AddPolyline({{0, 0}, {10, 0}, {10, 6}, {0, 4}}, true);
     },
     {0, 1, 0},
     {"4.00"},
     {0, 2, 0}},
    {"TwoVertexPolylineNothing",
     [](HostFixture& host) {
         host.AddPolyline({{0, 0}, {10, 0}});
     },
     {5, 0, 0},
     {},
     {}},
    {"CircleNothing",
     [](HostFixture& host) {
         host.document->ModelSpace()->AddCircle({0, 0, 0}, 5);
     },
     {5, 0, 0},
     {},
     {}},
    {"EmptySpaceNothing",
     [](HostFixture& host) {
         host.AddLine({0, 0, 0}, {10, 0, 0});
     },
     {5, 5, 0},
     {},
     {}},
};

class LengthOfPick : public ::testing::TestWithParam<PickCase> {};

TEST_P(LengthOfPick, LabelsLinesAndPolylineSegmentsOnly) {
    const PickCase& c = GetParam();
    HostFixture host;
    // The labels go on H_TEXT, so the layer must exist; without it the command ends silently, as
    // the TextLayerMissing row shows.
    host.drawing->AddLayer("H_TEXT");
    c.draw(host);
    host.input->Pick(c.pick.x, c.pick.y);

    tools::Button11Click(host.session, host.palette);

    // Exactly one prompt appears, even when the pick hits nothing.
    EXPECT_EQ(host.input->Prompts(), std::vector<std::string>{"長さ記入の1辺を選択 : "});
    EXPECT_EQ(host.TextStrings(), c.labels);
    if (!c.labels.empty()) {
        // The first text is read only when a label is expected, so an empty result never indexes
        // into the texts.
        EXPECT_TRUE(Near(host.Texts()[0]->TextAlignmentPoint(), c.at));
        EXPECT_EQ(host.Texts()[0]->Layer(), "H_TEXT");
    }
    EXPECT_TRUE(host.palette.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Picks, LengthOfPick, ::testing::ValuesIn(kPickCases),
                         [](const auto& row) { return row.param.name; });

TEST(LengthWriting, SecondPickOfTheSameLineWritesNothing) {
    HostFixture host;
    host.drawing->AddLayer("H_TEXT");
    host.AddLine({0, 0, 0}, {10, 0, 0});
    host.input->Pick(3, 0);
    tools::Button11Click(host.session, host.palette);
    host.input->Pick(7, 0);
    tools::Button11Click(host.session, host.palette);

    // The second pick of an already labelled line adds nothing, so only the first label exists.
    EXPECT_EQ(host.TextStrings(), std::vector<std::string>{"10.00"});
}

struct EndCase {
    const char* name;
    // answer either queues the reply to the prompt or breaks a palette field before the command
    // runs.
    void (*answer)(HostFixture&);
};

// Ways the command ends without a label: none of them reaches the error box.
const EndCase kEndCases[] = {
    {"EscAtThePrompt", [](HostFixture& host) { host.input->Cancel(); }},
    {"TextHeightNotANumber",
     [](HostFixture& host) {
         host.palette.fields["Edit3"] = "abc";
         host.input->Pick(5, 0);
     }},
    {"TextLayerMissing",
     [](HostFixture& host) {
         host.palette.fields["Edit12"] = "NO_SUCH_LAYER";
         host.input->Pick(5, 0);
     }},
};

class LengthWritingEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(LengthWritingEnds, SilentlyWithSnapModeBackAndTheFlipOff) {
    HostFixture host;
    host.drawing->AddLayer("H_TEXT");
    host.AddLine({0, 0, 0}, {10, 0, 0});
    host.document->SetVariable("SNAPMODE", std::int16_t{1});
    // The flip state is set in advance so the test can show that the command clears it even when
    // it ends early.
    host.palette.button9Enabled = true;
    host.session.LastTriangleRecording = true;
    host.session.LastTriangleIds = {1, 2};
    GetParam().answer(host);

    EXPECT_NO_THROW(tools::Button11Click(host.session, host.palette));

    // Snap mode is off while the single prompt is showing and is back at 1 afterwards.
    EXPECT_EQ(host.document->snapModeAtPrompts, std::vector<int>{0});
    EXPECT_EQ(cad::VariantToInt(host.document->GetVariable("SNAPMODE")), 1);
    EXPECT_FALSE(host.palette.button9Enabled);
    EXPECT_FALSE(host.session.LastTriangleRecording);
    EXPECT_TRUE(host.session.LastTriangleIds.empty());
    // Each ending consumes all queued input.
    EXPECT_EQ(host.input->Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, LengthWritingEnds, ::testing::ValuesIn(kEndCases),
                         [](const auto& row) { return row.param.name; });

TEST(LengthWriting, NothingHappensWhileTheCadProgramIsNotRunning) {
    HostFixture host;
    // While the program is not running, the command shows no prompt and writes no text.
    host.platform.running = false;
    host.AddLine({0, 0, 0}, {10, 0, 0});
    host.input->Pick(5, 0);

    tools::Button11Click(host.session, host.palette);

    EXPECT_TRUE(host.input->Prompts().empty());
    EXPECT_TRUE(host.Texts().empty());
}

}  // namespace
