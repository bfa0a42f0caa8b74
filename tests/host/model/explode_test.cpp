// Explode of block references (rotated, scaled, mirrored) and Rotate of texts.
#include "host/model/transform.h"

#include <gtest/gtest.h>

#include "support/row_name.h"

#include <cmath>

#include "host/model/text_extents.h"
#include "support/embedded_host.h"

namespace host {
namespace {

using korvo::testing::EmbeddedHost;

// Rotated cases such as cos(π/6) give inexact coordinates, so points and lengths are compared
// within this tolerance.
constexpr double kEps = 1e-9;

// Checks each axis separately, so a failure names the coordinate that is off.
void ExpectPoint(const Point3& actual, const Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

// Block "B" with base (1, 1): a line (1, 1)-(3, 1), a circle at (2, 2) radius 0.5, a text "A" at
// (1, 1) height 1 carrying extended data, on layer 0.
void DefineBlock(EmbeddedHost& f) {
    // Block contents are placed relative to this base, so a piece drawn at (1, 1) lands exactly on
    // the reference's insertion point.
    const auto block = f.doc().Blocks()->Add({1, 1, 0}, "B");
    block->AddLine({1, 1, 0}, {3, 1, 0});
    block->AddCircle({2, 2, 0}, 0.5);
    block->AddText("A", {1, 1, 0}, 1.0)
        ->SetXData({{1001, 1000}, {std::string("APP"), std::string("x")}});
}

// Expected results for one reference. rotationDegrees is turned into radians before it is used.
// textGeneration is the flag the exploded text must carry; the table expects 2 only for the
// x-mirrored case.
struct ExplodeCase {
    const char* name;
    double xScale, yScale, rotationDegrees;
    Point3 lineStart, lineEnd, circleCenter;
    double radius, textHeight, textRotationDegrees;
    int textGeneration;
};

class ExplodeTest : public ::testing::TestWithParam<ExplodeCase> {};

TEST_P(ExplodeTest, PiecesLandInModelSpaceTransformed) {
    const ExplodeCase& c = GetParam();
    EmbeddedHost f;
    DefineBlock(f);
    InsertData insert;
    insert.block = "B";
    insert.insertion = {10, 20, 0};
    insert.xScale = c.xScale;
    insert.yScale = c.yScale;
    insert.rotation = c.rotationDegrees * kPi / 180.0;
    const ObjectId ref = f.Add(insert);
    const auto reference = cad::As<cad::BlockReference>(f.doc().ObjectIdToObject(ref));
    // Pieces are checked by index, so Explode must return them in block order: line, circle, then
    // text.
    const auto pieces = reference->Explode();
    ASSERT_EQ(pieces.size(), 3u);
    const auto line = cad::As<cad::Line>(pieces[0]);
    ExpectPoint(line->StartPoint(), c.lineStart);
    ExpectPoint(line->EndPoint(), c.lineEnd);
    const auto circle = cad::As<cad::Circle>(pieces[1]);
    ExpectPoint(circle->Center(), c.circleCenter);
    EXPECT_NEAR(circle->Radius(), c.radius, kEps);
    const auto text = cad::As<cad::Text>(pieces[2]);
    // The text sits on the block base, so it stays at the insertion point (10, 20) whatever the
    // scale or rotation.
    ExpectPoint(text->InsertionPoint(), {10, 20, 0});
    EXPECT_NEAR(text->Height(), c.textHeight, kEps);
    EXPECT_NEAR(text->Rotation(), c.textRotationDegrees * kPi / 180.0, kEps);
    // The flag is read from the stored TextData, not through the wrapper, so the drawing itself
    // must hold the mirrored state.
    EXPECT_EQ(std::get<TextData>(f.drawing->Get(text->ObjectID()).geometry).generation,
              c.textGeneration);
    // The extended data on the block's text must come over to the exploded copy.
    EXPECT_EQ(text->GetXData("APP").codes.size(), 2u);
    EXPECT_EQ(text->Layer(), "0");
    // The reference stays; the caller deletes it.
    EXPECT_EQ(reference->Name(), "B");
    // Pieces are appended to model space in order, so the last entity added is the text.
    EXPECT_EQ(f.drawing->LastEntity(), text->ObjectID());
}

// Take TurnedQuarterScaledTwice. The line end is (3,1), which is (2,0) from the base; scaled by 2
// that is (4,0), turned 90° it is (0,4), and placed at (10,20) it lands at (10,24). The circle at
// (2,2) is (1,1) from the base, becomes (2,2) after scaling and (−2,2) after turning, so it lands
// at (8,22) with radius 1.
const ExplodeCase kExplodes[] = {
    {"Plain", 1, 1, 0, {10, 20, 0}, {12, 20, 0}, {11, 21, 0}, 0.5, 1, 0, 0},
    {"TurnedQuarterScaledTwice", 2, 2, 90, {10, 20, 0}, {10, 24, 0}, {8, 22, 0}, 1, 2, 90, 0},
    {"TurnedThirtyScaledHalf",
     0.5,
     0.5,
     30,
     {10, 20, 0},
     {10 + std::cos(kPi / 6), 20 + std::sin(kPi / 6), 0},
     {10 + 0.5 * (std::cos(kPi / 6) - std::sin(kPi / 6)),
      20 + 0.5 * (std::sin(kPi / 6) + std::cos(kPi / 6)), 0},
     0.25,
     0.5,
     30,
     0},
    // Mirrored in x: the text runs backwards from its insertion point.
    {"MirroredInX", -1, 1, 0, {10, 20, 0}, {8, 20, 0}, {9, 21, 0}, 0.5, 1, 0, 2},
};

INSTANTIATE_TEST_SUITE_P(References, ExplodeTest, ::testing::ValuesIn(kExplodes),
                         korvo::testing::RowName());

// A circle cannot stay a circle under x scale 2 and y scale 1. The whole explode throws, and
// because LastEntity is still the reference, no piece was added before the refusal.
TEST(Explode, NonUniformScaleWithACircleIsRefusedWhole) {
    EmbeddedHost f;
    DefineBlock(f);
    InsertData insert;
    insert.block = "B";
    insert.xScale = 2;
    insert.yScale = 1;
    const ObjectId ref = f.Add(insert);
    EXPECT_THROW(ExplodeReference(*f.drawing, ref), cad::AutomationError);
    EXPECT_EQ(f.drawing->LastEntity(), ref);
}

// The inner reference is at (5,0) in OUTER, whose base is (0,0). Scaled by 3 it moves to (15,0),
// turned 90° it moves to (0,15), and placed at (100,0) it lands at (100,15). Its rotation 0 and
// scale 1 combine with the outer ones.
TEST(Explode, NestedReferenceBecomesAReferenceInModelSpace) {
    EmbeddedHost f;
    DefineBlock(f);
    const BlockKey outer = f.drawing->AddBlock("OUTER", {0, 0, 0});
    Entity inner;
    InsertData innerInsert;
    innerInsert.block = "B";
    innerInsert.insertion = {5, 0, 0};
    inner.geometry = innerInsert;
    f.drawing->AddEntity(outer, inner);
    InsertData insert;
    insert.block = "OUTER";
    insert.insertion = {100, 0, 0};
    insert.rotation = kPi / 2;
    insert.xScale = insert.yScale = 3;
    const ObjectId ref = f.Add(insert);
    const auto ids = ExplodeReference(*f.drawing, ref);
    // Only one piece comes out: the nested reference itself, not the contents of B.
    ASSERT_EQ(ids.size(), 1u);
    const auto& piece = std::get<InsertData>(f.drawing->Get(ids[0]).geometry);
    ExpectPoint(piece.insertion, {100, 15, 0});
    EXPECT_NEAR(piece.rotation, kPi / 2, kEps);
    EXPECT_NEAR(piece.xScale, 3, kEps);
}

struct RotateCase {
    const char* name;
    int alignment;
    double degrees;
    // A text with alignment code 0 is anchored at its insertion point; any other code is anchored
    // at its alignment point.
    Point3 anchor;  // stays where it was
    double rotationDegrees;
};

class RotateTest : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotateTest, AboutTheTextsOwnPoint) {
    const RotateCase& c = GetParam();
    EmbeddedHost f;
    const auto text = f.doc().ModelSpace()->AddText("10.00", {100, 100, 0}, 1.0);
    // Giving the aligned text its alignment point at (100,100) makes both kinds of case turn about
    // the same place.
    if (c.alignment != 0) {
        text->Alignment(c.alignment);
        text->TextAlignmentPoint({100, 100, 0});
    }
    const Point3 base = c.alignment == 0 ? text->InsertionPoint() : text->TextAlignmentPoint();
    // The text is turned about its own anchor, so the anchor must stay exactly where it was.
    text->Rotate(base, c.degrees * kPi / 180.0);
    ExpectPoint(c.alignment == 0 ? text->InsertionPoint() : text->TextAlignmentPoint(), c.anchor);
    EXPECT_NEAR(text->Rotation(), c.rotationDegrees * kPi / 180.0, kEps);
}

// The last row shows that −90° reads back as 270°.
const RotateCase kRotations[] = {
    {"LeftHalfTurn", 0, 180, {100, 100, 0}, 180},
    {"BottomCentreHalfTurn", 13, 180, {100, 100, 0}, 180},
    {"QuarterTurn", 0, 90, {100, 100, 0}, 90},
    {"NegativeQuarterReadsAsThreeQuarters", 0, -90, {100, 100, 0}, 270},
};

INSTANTIATE_TEST_SUITE_P(Texts, RotateTest, ::testing::ValuesIn(kRotations),
                         korvo::testing::RowName());

// The line comes first in the list, yet it stays at its start point. The kept MTEXT type is
// therefore refused before any entity moves.
TEST(Move, KeptEntityTypesRefuseWithoutMovingAnything) {
    EmbeddedHost f;
    const ObjectId line = f.AddLine(0, 0, 1, 0);
    OtherData other;
    other.type = "MTEXT";
    other.points = {{0, 0, 0}};
    const ObjectId kept = f.Add(other);
    EXPECT_THROW(MoveEntities(*f.drawing, {line, kept}, {5, 0, 0}), cad::AutomationError);
    EXPECT_EQ(std::get<LineData>(f.drawing->Get(line).geometry).start, (Point3{0, 0, 0}));
}

// A normal of (0,0,−1) flips x, so the stored centre (−5,0) is (5,0) in the world. Moving it by
// (1,2) must give the world centre (6,2) and leave the normal as it was.
TEST(Move, MirroredCircleMovesInTheWorld) {
    EmbeddedHost f;
    Entity circle;
    circle.normal = {0, 0, -1};
    circle.geometry = CircleData{{-5, 0, 0}, 1};  // world (5, 0)
    const ObjectId id = f.drawing->AddEntity(f.drawing->ModelSpace(), circle);
    MoveEntities(*f.drawing, {id}, {1, 2, 0});
    const auto wrapped = cad::As<cad::Circle>(f.doc().ObjectIdToObject(id));
    ExpectPoint(wrapped->Center(), {6, 2, 0});
    EXPECT_EQ(f.drawing->Get(id).normal, (Point3{0, 0, -1}));
}

}  // namespace
}  // namespace host
