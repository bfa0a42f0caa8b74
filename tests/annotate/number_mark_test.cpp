// Number marks on the embedded host: the circle, the number text and the "LT_KORVO" record, the
// mark's place in base-times-height mode, and the last-triangle record.
#include "annotate/number_mark.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "annotate/target.h"
#include "support/geometry_checks.h"
#include "support/recording_host.h"

namespace {

using cad::Point3;
using korvo::testing::HostFixture;
using korvo::testing::Near;
using korvo::testing::SameAngle;
using std::numbers::pi;

// One number-mark case: the triangle and number passed in, the text expected, the expected circle
// centre (the zero point means unchecked), and the expected lengths record, which holds the sides
// p1-p2, p2-p3 and p3-p1 in that order.
struct MarkCase {
    const char* name;
    geom::TAcadTriangle triangle;
    int number;
    const char* text;
    Point3 centre;
    Point3 lengths;
};

// For the 3-4-5 triangle the inradius is (3 + 4 - 5) / 2 = 1, so the incentre is (1, 1). Listing
// the vertices as (4,0),(0,3),(0,0) moves the same sides to 5, 3, 4. The last case keeps the
// square roots of 1000 and 200, so the record must carry exact lengths, not rounded ones.
const MarkCase kMarkCases[] = {
    {"AtTheIncentre", {{0, 0}, {4, 0}, {0, 3}}, 7, "7", {1, 1, 0}, {4, 5, 3}},
    {"LengthsFollowTheVertexOrder", {{4, 0}, {0, 3}, {0, 0}}, 7, "7", {1, 1, 0}, {5, 3, 4}},
    {"TwoDigitsNoPadding", {{0, 0}, {4, 0}, {0, 3}}, 12, "12", {1, 1, 0}, {4, 5, 3}},
    {"UnroundedUnscaledLengths",
     {{0, 0}, {10, 30}, {10, 10}},
     1,
     "1",
     {},  // not checked
     {std::sqrt(1000.0), 20, std::sqrt(200.0)}},
};

class NumberMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(NumberMark, CircleTextAndRecord) {
    const MarkCase& c = GetParam();
    HostFixture host;
    // The expected lengths in kMarkCases are unscaled, so a record divided by this scale of 1000
    // would fail the check below.
    host.palette.fields["Edit8"] = "1000";  // the record ignores the scale

    // The braces give the circle radius 0.5, the text height 0.4 and angle settings of base 0,
    // counter-clockwise.
    annotate::WriteNumberMark(annotate::Target{host.doc(), host.palette, host.session}, c.triangle,
                              c.number, {0.5, 0.4, {0, 0}});

    const auto circles = host.Circles();
    const auto texts = host.Texts();
    ASSERT_EQ(circles.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->TextString(), c.text);
    // Cases with a zero centre skip this check, but the text must still sit on the circle's
    // centre, as checked next.
    if (c.centre != Point3{}) {
        EXPECT_TRUE(Near(circles[0]->Center(), c.centre));
        EXPECT_TRUE(Near(texts[0]->TextAlignmentPoint(), c.centre));
    }
    EXPECT_TRUE(Near(texts[0]->TextAlignmentPoint(), circles[0]->Center()));
    EXPECT_DOUBLE_EQ(circles[0]->Radius(), 0.5);
    EXPECT_DOUBLE_EQ(texts[0]->Height(), 0.4);
    EXPECT_EQ(texts[0]->Alignment(), cad::acAlignmentMiddleCenter);
    EXPECT_EQ(circles[0]->Layer(), "H_TEXT");
    EXPECT_EQ(texts[0]->Layer(), "H_TEXT");

    // Group code 1001 holds the application name and 1010 a point; the three side lengths travel
    // as that point's x, y and z.
    const cad::GroupData record = texts[0]->GetXData("LT_KORVO");
    ASSERT_EQ(record.codes, (std::vector<std::int16_t>{1001, 1010}));
    EXPECT_EQ(record.values[0], cad::Variant(std::string("LT_KORVO")));
    ASSERT_TRUE(std::holds_alternative<Point3>(record.values[1]));
    EXPECT_TRUE(Near(std::get<Point3>(record.values[1]), c.lengths, 1e-12));
    // Only the number text carries the record; the circle has none.
    EXPECT_TRUE(circles[0]->GetXData("LT_KORVO").empty());
}

INSTANTIATE_TEST_SUITE_P(Marks, NumberMark, ::testing::ValuesIn(kMarkCases),
                         [](const auto& row) { return row.param.name; });

struct RotationCase {
    const char* name;
    cad::AngleSettings angles;
    double rotation;
};

// The angle settings are the angle base and a direction flag, 1 for clockwise. With base pi/6 the
// text turns by -pi/6 when counter-clockwise and by +pi/6 when clockwise; with base 0 it stays at
// 0 either way.
const RotationCase kRotationCases[] = {
    {"NoBaseCounterClockwise", {0, 0}, 0},
    {"NoBaseClockwise", {0, 1}, 0},
    {"BaseCounterClockwiseNegated", {pi / 6, 0}, -pi / 6},
    {"BaseClockwiseKept", {pi / 6, 1}, pi / 6},
};

class NumberRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(NumberRotation, ReadsUprightUnderTheAngleBase) {
    HostFixture host;
    annotate::WriteNumberMark(annotate::Target{host.doc(), host.palette, host.session},
                              {{0, 0}, {4, 0}, {0, 3}}, 1, {0.5, 0.4, GetParam().angles});
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_TRUE(SameAngle(host.Texts()[0]->Rotation(), GetParam().rotation));
}

INSTANTIATE_TEST_SUITE_P(Marks, NumberRotation, ::testing::ValuesIn(kRotationCases),
                         [](const auto& row) { return row.param.name; });

// The incentre of a right triangle with the right angle at (x, 0) and legs `along` on the base
// and `up`: the inradius away from both legs, towards the part's side.
Point3 RightTriangleIncentre(double x, double along, double up, bool towardsPositive) {
    // The inradius of a right triangle is (leg + leg - hypotenuse) / 2; for legs 8 and 5 that is
    // (13 - 9.434) / 2 ≈ 1.783.
    const double r = (along + up - std::hypot(along, up)) / 2;
    // The incentre lies r above the base and r from the height line, on the side chosen by
    // towardsPositive.
    return {towardsPositive ? x + r : x - r, r, 0};
}

struct PartCase {
    const char* name;
    geom::TAcadTriangle triangle;
    Point3 centre;
};

// With apex (2, 5) over the base (0,0)-(10,0), the height foot is at x = 2, leaving parts 2 and 8
// wide; the mark goes into the 8-wide right triangle, at x = 2 + r. An apex at x = 5 gives equal
// parts, and the base end wins. The last case lists the first triangle from another vertex and
// still takes the longest side as the base.
const PartCase kPartCases[] = {
    {"BaseEndPartLarger", {{0, 0}, {10, 0}, {2, 5}}, RightTriangleIncentre(2, 8, 5, true)},
    {"BaseStartPartLarger", {{0, 0}, {10, 0}, {8, 5}}, RightTriangleIncentre(8, 8, 5, false)},
    {"TieGoesToTheBaseEnd", {{0, 0}, {10, 0}, {5, 3}}, RightTriangleIncentre(5, 5, 3, true)},
    {"LongestSideIsTheBase", {{2, 5}, {0, 0}, {10, 0}}, RightTriangleIncentre(2, 8, 5, true)},
};

class BaseHeightMark : public ::testing::TestWithParam<PartCase> {};

TEST_P(BaseHeightMark, SitsInTheLargerPart) {
    const PartCase& c = GetParam();
    HostFixture host;
    // The split comes from the code under test and is passed straight to the writer, so this
    // checks where the mark is placed, not the split itself.
    const annotate::BaseHeight parts = annotate::SplitByHeight(c.triangle);

    annotate::WriteBaseHeightMark(annotate::Target{host.doc(), host.palette, host.session},
                                  c.triangle, 3, {0.2, 0.1, {0, 0}}, parts);

    ASSERT_EQ(host.Circles().size(), 1u);
    EXPECT_TRUE(Near(host.Circles()[0]->Center(), c.centre, 1e-12));
    const cad::GroupData record = host.Texts().at(0)->GetXData("LT_KORVO");
    ASSERT_EQ(record.values.size(), 2u);
    const auto& t = c.triangle;
    // The record keeps the lengths in vertex order even when the base is another side: for
    // LongestSideIsTheBase they are sqrt(29), 10 and sqrt(89).
    EXPECT_TRUE(Near(std::get<Point3>(record.values[1]),
                     {std::hypot(double(t.p2.x - t.p1.x), double(t.p2.y - t.p1.y)),
                      std::hypot(double(t.p3.x - t.p2.x), double(t.p3.y - t.p2.y)),
                      std::hypot(double(t.p1.x - t.p3.x), double(t.p1.y - t.p3.y))},
                     1e-12));
}

INSTANTIATE_TEST_SUITE_P(Marks, BaseHeightMark, ::testing::ValuesIn(kPartCases),
                         [](const auto& row) { return row.param.name; });

TEST(NumberMark, MakesTheTextLayerWithoutMakingItCurrent) {
    HostFixture host;
    // The layer name is typed in lowercase, yet the lookup below is for "H_TEXT".
    host.palette.fields["Edit12"] = "h_text";
    annotate::WriteNumberMark(annotate::Target{host.doc(), host.palette, host.session},
                              {{0, 0}, {4, 0}, {0, 3}}, 1, {0.5, 0.4, {0, 0}});
    EXPECT_NE(host.drawing->FindLayer("H_TEXT"), nullptr);
    // CLAYER stays "0", so writing the mark leaves the user's current layer alone.
    EXPECT_EQ(cad::VariantToString(host.document->GetVariable("CLAYER")), "0");
}

TEST(NumberMark, RecordsCircleThenTextWhileRecording) {
    HostFixture host;
    // While recording, each entity the mark makes is appended to LastTriangleIds: the circle
    // first, then the text.
    host.session.LastTriangleRecording = true;
    annotate::WriteNumberMark(annotate::Target{host.doc(), host.palette, host.session},
                              {{0, 0}, {4, 0}, {0, 3}}, 1, {0.5, 0.4, {0, 0}});
    EXPECT_EQ(
        host.session.LastTriangleIds,
        (std::vector<cad::ObjectId>{host.Circles()[0]->ObjectID(), host.Texts()[0]->ObjectID()}));
}

}  // namespace
