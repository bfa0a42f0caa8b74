// Text rotation on the embedded host: the turn, the point it turns about, and the refusal.
#include "tools/text_rotation.h"

#include <numbers>

#include <gtest/gtest.h>

#include "support/geometry_checks.h"
#include "support/recording_host.h"

namespace {

using cad::Point3;
using korvo::testing::HostFixture;
using korvo::testing::Near;
using korvo::testing::SameAngle;
using std::numbers::pi;

// angle is the text typed into Edit13, in degrees; rotation is the expected result, in radians.
struct RotationCase {
    const char* name;
    int alignment;
    const char* angle;
    double rotation;
};

// "180.0" and "180" both give pi. An empty or non-numeric angle turns the text by 0, and the test
// expects no message for it either.
const RotationCase kRotationCases[] = {
    {"LeftTextHalfTurnAboutItsInsertionPoint", cad::acAlignmentLeft, "180.0", pi},
    {"BottomCentredLabelAboutItsAlignmentPoint", cad::acAlignmentBottomCenter, "180", pi},
    {"MiddleCentredQuarterTurn", cad::acAlignmentMiddleCenter, "90", pi / 2},
    {"NegativeQuarterTurn", cad::acAlignmentLeft, "-90", -pi / 2},
    {"EmptyAngleTurnsByNothing", cad::acAlignmentLeft, "", 0},
    {"AngleNotANumberTurnsByNothing", cad::acAlignmentBottomCenter, "abc", 0},
};

class TextRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(TextRotation, TurnsAboutThePointTheTextHangsOn) {
    const RotationCase& c = GetParam();
    HostFixture host;
    host.palette.fields["Edit13"] = c.angle;
    host.palette.button9Enabled = true;
    const Point3 at{1, 1, 0};
    // The text has height 0.5 at (1, 1), so the pick at (1.2, 1.1) falls on it.
    const auto text = host.AddText("12.34", at, 0.5, c.alignment);
    host.input->Pick(1.2, 1.1);

    tools::Button2Click(host.session, host.palette);

    EXPECT_EQ(host.input->Prompts(), std::vector<std::string>{"回転するTEXTを選択 : "});
    EXPECT_TRUE(SameAngle(text->Rotation(), c.rotation));
    // A left-aligned text hangs on its insertion point, and any other alignment on its alignment
    // point; either must still be at (1, 1) after the turn.
    EXPECT_TRUE(Near(
        c.alignment == cad::acAlignmentLeft ? text->InsertionPoint() : text->TextAlignmentPoint(),
        at));
    EXPECT_EQ(text->Alignment(), c.alignment);
    EXPECT_TRUE(host.palette.messages.empty());
    // The tool turns button 9 off once it is done.
    EXPECT_FALSE(host.palette.button9Enabled);
}

INSTANTIATE_TEST_SUITE_P(Angles, TextRotation, ::testing::ValuesIn(kRotationCases),
                         [](const auto& row) { return row.param.name; });

TEST(TextRotation, OtherEntitiesAreRefusedWithAMessage) {
    HostFixture host;
    const auto circle = host.document->ModelSpace()->AddCircle({0, 0, 0}, 1);
    // The pick at (1, 0) lies on the circle's outline, so an entity is found and then refused as
    // not a text.
    host.input->Pick(1, 0);

    tools::Button2Click(host.session, host.palette);

    using Message = std::pair<std::string, std::string>;
    EXPECT_EQ(host.palette.messages,
              (std::vector<Message>{{"Acad_Korvo", "TEXTではありません．"}}));
    EXPECT_TRUE(Near(circle->Center(), {0, 0, 0}));
    EXPECT_EQ(host.platform.foreground.size(), 2u);  // attached, then after the message
}

TEST(TextRotation, EscEndsSilentlyWithSnapModeBack) {
    HostFixture host;
    host.document->SetVariable("SNAPMODE", std::int16_t{1});
    host.input->Cancel();

    EXPECT_NO_THROW(tools::Button2Click(host.session, host.palette));

    // SNAPMODE reads 0 at the one prompt and is 1 again after Esc.
    EXPECT_EQ(host.document->snapModeAtPrompts, std::vector<int>{0});
    EXPECT_EQ(cad::VariantToInt(host.document->GetVariable("SNAPMODE")), 1);
}

}  // namespace
