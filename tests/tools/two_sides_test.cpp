// Two-side designation on the embedded host: sides that meet, sides that do not, both area modes
// and the order of the picks' ends.
#include "tools/two_sides.h"

#include <cmath>

#include <gtest/gtest.h>

#include "support/geometry_checks.h"
#include "support/recording_host.h"

namespace {

using cad::Point3;
using korvo::testing::HostFixture;
using korvo::testing::Near;
using Message = std::pair<std::string, std::string>;

// A side: the line's drawn start and end, and the point picked on it.
struct Side {
    Point3 start;
    Point3 end;
    Point3 pick;
};

// farEnd1 belongs to the first picked side and farEnd2 to the second; meets says whether the tool
// should complete the triangle.
struct PairCase {
    const char* name;
    Side first;
    Side second;  // a second line, unless sameLine
    bool sameLine;
    bool meets;
    Point3 farEnd1;  // the third side runs between the far ends
    Point3 farEnd2;
};

// Reversing both drawn lines leaves the far ends in pick order. Ends 0.005 from the corner still
// meet while 0.011 is refused, so the limit lies between the two. Lines that cross, lines that
// form a T at the corner, parallel lines, and one line picked twice are all refused.
const PairCase kPairCases[] = {
    {"CommonVertex",
     {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}},
     {{0, 3, 0}, {0, 0, 0}, {0, 2, 0}},
     false,
     true,
     {4, 0, 0},
     {0, 3, 0}},
    {"DrawnDirectionsDoNotMatter",
     {{4, 0, 0}, {0, 0, 0}, {2, 0, 0}},
     {{0, 0, 0}, {0, 3, 0}, {0, 2, 0}},
     false,
     true,
     {4, 0, 0},
     {0, 3, 0}},
    {"EndStoppingShortStillMeets",
     {{0.005, 0, 0}, {4, 0, 0}, {2, 0, 0}},
     {{0, 3, 0}, {0, 0.005, 0}, {0, 2, 0}},
     false,
     true,
     {4, 0, 0},
     {0, 3, 0}},
    {"EndJustBeyondTheToleranceRefused",
     {{0.011, 0, 0}, {4, 0, 0}, {2, 0, 0}},
     {{0, 3, 0}, {0, 0, 0}, {0, 2, 0}},
     false,
     false,
     {},
     {}},
    {"CrossingRefused",
     {{-2, 0, 0}, {4, 0, 0}, {2, 0, 0}},
     {{0, -2, 0}, {0, 3, 0}, {0, 2, 0}},
     false,
     false,
     {},
     {}},
    {"TShapedRefused",
     {{-2, 0, 0}, {4, 0, 0}, {2, 0, 0}},
     {{0, 3, 0}, {0, 0, 0}, {0, 2, 0}},
     false,
     false,
     {},
     {}},
    {"ParallelRefused",
     {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}},
     {{0, 3, 0}, {4, 3, 0}, {2, 3, 0}},
     false,
     false,
     {},
     {}},
    {"SameLineTwiceRefused",
     {{0, 0, 0}, {4, 0, 0}, {1, 0, 0}},
     {{0, 0, 0}, {4, 0, 0}, {3, 0, 0}},
     true,
     false,
     {},
     {}},
};

class TwoSides : public ::testing::TestWithParam<PairCase> {};

TEST_P(TwoSides, CompletedOnlyWhenBothEndAtTheCrossing) {
    const PairCase& c = GetParam();
    HostFixture host;
    // The counter starts at 7. On success it is written as the number "7" and goes up to 8; on
    // refusal it stays at 7.
    host.palette.counter = 7;
    host.AddLine(c.first.start, c.first.end);
    if (!c.sameLine) {
        host.AddLine(c.second.start, c.second.end);
    }
    host.input->Pick(c.first.pick.x, c.first.pick.y);
    host.input->Pick(c.second.pick.x, c.second.pick.y);

    tools::Button8Click(host.session, host.palette);

    EXPECT_EQ(host.input->Prompts(),
              (std::vector<std::string>{"三角形の1辺を選択 : ", "三角形の他の1辺を選択 : "}));
    const auto lines = host.Lines();
    if (!c.meets) {
        EXPECT_EQ(host.palette.messages,
                  (std::vector<Message>{{"Acad_Korvo", "2 線分の端点がつながっていません．"}}));
        // With sameLine only one line was drawn.
        EXPECT_EQ(lines.size(), c.sameLine ? 1u : 2u);
        EXPECT_TRUE(host.Texts().empty());
        EXPECT_EQ(host.palette.counter, 7);
        return;
    }
    EXPECT_TRUE(host.palette.messages.empty());
    ASSERT_EQ(lines.size(), 3u);
    // The third side runs from the first pick's far end to the second's, whichever way the lines
    // were drawn.
    EXPECT_TRUE(Near(lines[2]->StartPoint(), c.farEnd1));
    EXPECT_TRUE(Near(lines[2]->EndPoint(), c.farEnd2));
    // The third side is on layer H_HEN. The texts are written in this order: the first side's
    // length, the third side's, the second side's, then the number.
    EXPECT_EQ(lines[2]->Layer(), "H_HEN");
    // The vertex is the lines' crossing (0,0), not a picked end: the sides measure 4 and 3.
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"4.00", "5.00", "3.00", "7"}));
    ASSERT_EQ(host.Circles().size(), 1u);
    // The circle's centre lies the inradius (3 + 4 - 5) / 2 = 1 in from both legs of the right
    // angle at (0, 0), so it is at (1, 1).
    EXPECT_TRUE(Near(host.Circles()[0]->Center(), {1, 1, 0}));
    EXPECT_EQ(host.palette.counter, 8);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoSides, ::testing::ValuesIn(kPairCases),
                         [](const auto& row) { return row.param.name; });

// Method 1 draws the third side (10,0) to (2,5), then a height line from the second side's far end
// (2,5) straight down to its foot (2,0). It writes the height 5, then the base 10, then the
// number. The height line goes on H_HEN, and no H_TAKASA layer is made.
TEST(TwoSides, BaseHeightModeWritesTheHeightFirstAndItsLineOnTheSideLayer) {
    HostFixture host;
    host.palette.areaMethod = 1;
    host.AddLine({0, 0, 0}, {10, 0, 0});
    host.AddLine({0, 0, 0}, {2, 5, 0});
    host.input->Pick(6, 0);
    host.input->Pick(1, 2.5);

    tools::Button8Click(host.session, host.palette);

    const auto lines = host.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(Near(lines[2]->StartPoint(), {10, 0, 0}));
    EXPECT_TRUE(Near(lines[2]->EndPoint(), {2, 5, 0}));
    EXPECT_TRUE(Near(lines[3]->StartPoint(), {2, 5, 0}));
    EXPECT_TRUE(Near(lines[3]->EndPoint(), {2, 0, 0}));
    EXPECT_EQ(lines[3]->Layer(), "H_HEN");
    EXPECT_EQ(host.drawing->FindLayer("H_TAKASA"), nullptr);
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"5.00", "10.00", "1"}));
    // r is the inradius of the right triangle (2,0), (10,0), (2,5), with legs 8 and 5: (13 -
    // 9.434) / 2, about 1.78. The circle sits r in from both legs, right of the height line.
    const double r = (8 + 5 - std::hypot(8.0, 5.0)) / 2;
    EXPECT_TRUE(Near(host.Circles().at(0)->Center(), {2 + r, r, 0}));
}

// The counter starts at its default here and writes "1". The second run does not draw the third
// side again; it writes only the next number, "2", and the counter ends at 3.
TEST(TwoSides, SecondRunOnTheSameSidesAddsOnlyANumberMark) {
    HostFixture host;
    host.AddLine({0, 0, 0}, {4, 0, 0});
    host.AddLine({0, 3, 0}, {0, 0, 0});
    for (int run = 0; run < 2; ++run) {
        // Away from where the first run's labels stand on the sides.
        host.input->Pick(3, 0);
        host.input->Pick(0, 2.5);
        tools::Button8Click(host.session, host.palette);
    }

    EXPECT_EQ(host.Lines().size(), 3u);
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"4.00", "5.00", "3.00", "1", "2"}));
    EXPECT_EQ(host.palette.counter, 3);
}

// The picks land on the polyline's segments (4,0)-(0,0) and (0,0)-(0,3). The only line entity
// afterwards is the new third side between their far ends, and the counter still advances.
TEST(TwoSides, PolylineSegmentsServeAsSides) {
    HostFixture host;
    host.AddPolyline({{10, 10}, {4, 0}, {0, 0}, {0, 3}, {-5, 8}});
    host.input->Pick(2, 0);
    host.input->Pick(0, 2);

    tools::Button8Click(host.session, host.palette);

    ASSERT_EQ(host.Lines().size(), 1u);
    EXPECT_TRUE(Near(host.Lines()[0]->StartPoint(), {4, 0, 0}));
    EXPECT_TRUE(Near(host.Lines()[0]->EndPoint(), {0, 3, 0}));
    EXPECT_EQ(host.palette.counter, 2);
}

// A circle at the first prompt ends the tool quietly, with no second prompt and no message;
// SNAPMODE is 0 while asking and 1 afterwards.
TEST(TwoSides, CircleAtTheFirstPromptEndsWithoutASecondPrompt) {
    HostFixture host;
    host.document->SetVariable("SNAPMODE", std::int16_t{1});
    host.document->ModelSpace()->AddCircle({0, 0, 0}, 1);
    host.input->Pick(1, 0);

    tools::Button8Click(host.session, host.palette);

    EXPECT_EQ(host.input->Prompts(), std::vector<std::string>{"三角形の1辺を選択 : "});
    EXPECT_TRUE(host.palette.messages.empty());
    EXPECT_EQ(host.document->snapModeAtPrompts, std::vector<int>{0});
    EXPECT_EQ(cad::VariantToInt(host.document->GetVariable("SNAPMODE")), 1);
}

// Esc at the second prompt ends the tool with no third side, no message and no throw.
TEST(TwoSides, EscAtTheSecondPromptEndsSilently) {
    HostFixture host;
    host.AddLine({0, 0, 0}, {4, 0, 0});
    host.input->Pick(2, 0);
    host.input->Cancel();

    EXPECT_NO_THROW(tools::Button8Click(host.session, host.palette));

    EXPECT_EQ(host.Lines().size(), 1u);
    EXPECT_TRUE(host.palette.messages.empty());
}

// Edit6 holding "r" is not a number. The three lengths and the third side are already written when
// cad::BadNumber is thrown, but the number text is not, and the counter stays at 1.
TEST(TwoSides, NumberFieldThatIsNotANumberReachesTheErrorBoxAfterTheLengths) {
    HostFixture host;
    host.palette.fields["Edit6"] = "r";
    host.AddLine({0, 0, 0}, {4, 0, 0});
    host.AddLine({0, 3, 0}, {0, 0, 0});
    host.input->Pick(2, 0);
    host.input->Pick(0, 2);

    EXPECT_THROW(tools::Button8Click(host.session, host.palette), cad::BadNumber);

    EXPECT_EQ(host.Lines().size(), 3u);
    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"4.00", "5.00", "3.00"}));
    EXPECT_EQ(host.palette.counter, 1);
}

}  // namespace
