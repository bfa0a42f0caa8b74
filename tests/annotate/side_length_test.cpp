// Side length labels on the embedded host: text, rotation and place for sides in every
// direction, and the windows that keep a shared side from a second label.
#include "annotate/side_length.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "annotate/target.h"
#include "support/geometry_checks.h"
#include "support/recording_host.h"

namespace {

using cad::Point3;
using geom::TAcadPoint;
using korvo::testing::HostFixture;
using korvo::testing::Near;
using korvo::testing::SameAngle;
using std::numbers::pi;

// 100 degrees in radians: a side just past vertical, whose text has to turn back by a half circle.
const double kDeg100 = 100 * pi / 180;

// One label case: the side's ends, the angle settings, the scale, the digits (keta1) and rounding
// mode (marume1) set on the palette, and the text, rotation and bottom-centre point expected.
struct LabelCase {
    const char* name;
    TAcadPoint p1;
    TAcadPoint p2;
    cad::AngleSettings angles;
    double scale;
    int keta1;
    int marume1;
    const char* text;
    double rotation;
    Point3 at;
};

// A leftward side turns from pi to 0, a downward one from -pi/2 to pi/2, and 100 degrees becomes
// 100 - 180 = -80 degrees. Clockwise settings negate the angle, the base adds to it, and a
// zero-length side counts as downward, giving pi/6 + pi/2. The scale divides only the text: 10000
// / 1000 gives "10.00", placed at x = 5000. With one digit, marume1 0 cuts 1.26 to "1.2", 1 rounds
// 1.25 up to "1.3", and keta1 0 gives "10".
const LabelCase kLabelCases[] = {
    {"Rightward", {0, 0}, {10, 0}, {0, 0}, 1, 2, 1, "10.00", 0, {5, 0, 0}},
    {"LeftwardTurnsHalfCircle", {10, 0}, {0, 0}, {0, 0}, 1, 2, 1, "10.00", 0, {5, 0, 0}},
    {"DownwardReadsUpward", {0, 10}, {0, 0}, {0, 0}, 1, 2, 1, "10.00", pi / 2, {0, 5, 0}},
    {"Upward", {0, 0}, {0, 10}, {0, 0}, 1, 2, 1, "10.00", pi / 2, {0, 5, 0}},
    {"At100DegreesTurnsBack",
     {0, 0},
     {10 * std::cos(kDeg100), 10 * std::sin(kDeg100)},
     {0, 0},
     1,
     2,
     1,
     "10.00",
     kDeg100 - pi,
     {5 * std::cos(kDeg100), 5 * std::sin(kDeg100), 0}},
    {"ClockwiseNegates", {0, 0}, {10, 10}, {0, 1}, 1, 2, 1, "14.14", -pi / 4, {5, 5, 0}},
    {"AngleBaseAdds", {0, 0}, {10, 0}, {pi / 6, 0}, 1, 2, 1, "10.00", pi / 6, {5, 0, 0}},
    {"ClockwiseFromAngleBase",
     {0, 0},
     {0, 10},
     {pi / 6, 1},
     1,
     2,
     1,
     "10.00",
     pi / 6 - pi / 2,
     {0, 5, 0}},
    {"ZeroLengthCountsAsDownward",
     {3, 4},
     {3, 4},
     {pi / 6, 0},
     1,
     2,
     1,
     "0.00",
     pi / 6 + pi / 2,
     {3, 4, 0}},
    {"ScaleDivides", {0, 0}, {10000, 0}, {0, 0}, 1000, 2, 1, "10.00", 0, {5000, 0, 0}},
    {"DigitsAndTruncation", {0, 0}, {1.26, 0}, {0, 0}, 1, 1, 0, "1.2", 0, {0.63, 0, 0}},
    {"RoundsHalfUp", {0, 0}, {1.25, 0}, {0, 0}, 1, 1, 1, "1.3", 0, {0.625, 0, 0}},
    {"CarriesElevation", {0, 0, 2}, {10, 0, 2}, {0, 0}, 1, 0, 1, "10", 0, {5, 0, 2}},
};

class SideLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SideLabel, TextRotationAndBottomCentrePoint) {
    const LabelCase& c = GetParam();
    HostFixture host;
    host.palette.keta1 = c.keta1;
    host.palette.marume1 = c.marume1;
    host.drawing->AddLayer("H_TEXT");

    // The style is the text height, the scale, the angle settings and the layer; the final true
    // turns on the search for an existing label, which finds nothing in this otherwise empty
    // drawing.
    annotate::WriteSideLength(annotate::Target{host.doc(), host.palette, host.session}, c.p1, c.p2,
                              {0.3, c.scale, c.angles, "H_TEXT"}, true);

    const auto texts = host.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->TextString(), c.text);
    EXPECT_TRUE(SameAngle(texts[0]->Rotation(), c.rotation));
    EXPECT_EQ(texts[0]->Alignment(), cad::acAlignmentBottomCenter);
    // The alignment point is the side's midpoint, z included, with the text sitting on it
    // bottom-centred.
    EXPECT_TRUE(Near(texts[0]->TextAlignmentPoint(), c.at));
    EXPECT_DOUBLE_EQ(texts[0]->Height(), 0.3);
    EXPECT_EQ(texts[0]->Layer(), "H_TEXT");
}

INSTANTIATE_TEST_SUITE_P(Sides, SideLabel, ::testing::ValuesIn(kLabelCases),
                         [](const auto& row) { return row.param.name; });

struct RepeatCase {
    const char* name;
    TAcadPoint p1;
    TAcadPoint p2;
    bool reverseSecond;
    bool checkExisting;
    size_t labels;
};

// With the check on, a second label on the same side is refused whichever way round the side is
// passed: horizontal, vertical, diagonal, and a leftward diagonal. Only with the check off do two
// labels appear.
const RepeatCase kRepeatCases[] = {
    {"SameDirectionSuppressed", {0, 0}, {10, 0}, false, true, 1},
    {"ReverseDirectionSuppressed", {0, 0}, {10, 0}, true, true, 1},
    {"VerticalSuppressed", {0, 0}, {0, 10}, true, true, 1},
    {"DiagonalSuppressed", {0, 0}, {7, 5}, true, true, 1},
    {"LeftwardDiagonalSuppressed", {7, 0}, {0, 5}, false, true, 1},
    {"WithoutCheckRepeated", {0, 0}, {10, 0}, false, false, 2},
};

class RepeatedLabel : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedLabel, SecondCallWritesOnlyWithoutCheck) {
    const RepeatCase& c = GetParam();
    HostFixture host;
    // Height 0.3, scale 1, base 0 counter-clockwise, layer "0".
    const annotate::LengthStyle style{0.3, 1, {0, 0}, "0"};

    annotate::WriteSideLength(annotate::Target{host.doc(), host.palette, host.session}, c.p1, c.p2,
                              style, c.checkExisting);
    if (c.reverseSecond) {
        annotate::WriteSideLength(annotate::Target{host.doc(), host.palette, host.session}, c.p2,
                                  c.p1, style, c.checkExisting);
    } else {
        annotate::WriteSideLength(annotate::Target{host.doc(), host.palette, host.session}, c.p1,
                                  c.p2, style, c.checkExisting);
    }

    // One text means the second call wrote nothing.
    EXPECT_EQ(host.Texts().size(), c.labels);
}

INSTANTIATE_TEST_SUITE_P(Sides, RepeatedLabel, ::testing::ValuesIn(kRepeatCases),
                         [](const auto& row) { return row.param.name; });

struct NeighbourCase {
    const char* name;
    Point3 at;  // a middle-centred text of height 0.1 near the side (0,0)-(10,0), label height 0.3
    bool suppresses;
};

// The windows lie on both sides of the side (0,0)-(10,0), around its midpoint x = 5. A small text
// just below it, or just above it at x = 5.29, blocks the label. One a full unit below, or above
// at x = 6, does not.
const NeighbourCase kNeighbourCases[] = {
    {"NumberBelowTheSide", {5, -0.15, 0}, true},
    {"TextAboveNearTheEndOfTheWindow", {5.29, 0.15, 0}, true},
    {"TextFarBelow", {5, -1, 0}, false},
    {"TextBesideTheWindow", {6, 0.15, 0}, false},
};

class NeighbourText : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(NeighbourText, CrossingEitherWindowSuppressesTheLabel) {
    const NeighbourCase& c = GetParam();
    HostFixture host;
    host.AddText("7", c.at, 0.1, cad::acAlignmentMiddleCenter);

    annotate::WriteSideLength(annotate::Target{host.doc(), host.palette, host.session}, {0, 0},
                              {10, 0}, {0.3, 1, {0, 0}, "0"}, true);

    // A single text means only the neighbour exists and the label was kept off.
    EXPECT_EQ(host.Texts().size(), c.suppresses ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Windows, NeighbourText, ::testing::ValuesIn(kNeighbourCases),
                         [](const auto& row) { return row.param.name; });

// WriteTriangleLengths labels p1-p2, p2-p3 and p3-p1 in turn and checks each one. The hypotenuse,
// labelled beforehand, is skipped, so the texts read "5.00" from the first call, then "4.00" and
// "3.00".
TEST(WriteTriangleLengths, SkipsTheSideThatAlreadyCarriesALabel) {
    HostFixture host;
    const annotate::LengthStyle style{0.1, 1, {0, 0}, "0"};
    annotate::WriteSideLength(annotate::Target{host.doc(), host.palette, host.session}, {4, 0},
                              {0, 3}, style, false);

    annotate::WriteTriangleLengths(annotate::Target{host.doc(), host.palette, host.session},
                                   {{0, 0}, {4, 0}, {0, 3}}, style);

    EXPECT_EQ(host.TextStrings(), (std::vector<std::string>{"5.00", "4.00", "3.00"}));
}

TEST(WriteSideLength, RecordsTheLabelOnlyWhileRecording) {
    HostFixture host;
    const annotate::LengthStyle style{0.1, 1, {0, 0}, "0"};
    annotate::WriteSideLength(annotate::Target{host.doc(), host.palette, host.session}, {0, 0},
                              {4, 0}, style, true);
    // Only labels written after this flag is set are recorded, so the first label's id is absent.
    host.session.LastTriangleRecording = true;
    annotate::WriteSideLength(annotate::Target{host.doc(), host.palette, host.session}, {0, 5},
                              {4, 5}, style, true);

    const auto texts = host.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(host.session.LastTriangleIds, std::vector<cad::ObjectId>{texts[1]->ObjectID()});
}

TEST(WriteSideLength, DeletesItsSelectionSet) {
    HostFixture host;
    annotate::WriteSideLength(annotate::Target{host.doc(), host.palette, host.session}, {0, 0},
                              {4, 0}, {0.1, 1, {0, 0}, "0"}, true);
    // Any selection set the call makes is deleted before it returns, so none remain in the
    // document.
    EXPECT_EQ(host.document->SelectionSets()->Count(), 0);
}

}  // namespace
