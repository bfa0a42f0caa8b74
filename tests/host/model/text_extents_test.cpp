// The text box model: advances by character class, boxes by alignment and rotation, and the
// alignment change that leaves a text where it stands.
#include "host/model/text_extents.h"

#include <gtest/gtest.h>

#include "support/row_name.h"

#include <cmath>

namespace host {
namespace {

// Advances such as 0.6 per character add up inexactly, so results are compared within this
// tolerance.
constexpr double kEps = 1e-9;

// Corners are compared in order. In the tables, corner 0 is the start of the baseline, corner 1
// its end, corner 2 the top of the end, and corner 3 the top of the start.
void ExpectBox(const std::array<Vec2, 4>& box, const std::array<Vec2, 4>& expected) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(box[i].x, expected[i].x, kEps) << "corner " << i;
        EXPECT_NEAR(box[i].y, expected[i].y, kEps) << "corner " << i;
    }
}

struct AdvanceCase {
    const char* name;
    const char* text;
    double advance;
};

class TextAdvanceTest : public ::testing::TestWithParam<AdvanceCase> {};

// Advances are measured in text heights.
TEST_P(TextAdvanceTest, Advance) {
    EXPECT_NEAR(TextAdvance(GetParam().text), GetParam().advance, kEps);
}

// "10.00" is five characters at 0.6 each, giving 3.0, and each kanji counts 1. "No.1番" is four
// characters at 0.6 plus one at 1, giving 3.4. The control codes total three half-widths, not
// eight, and a malformed byte counts as one half-width.
const AdvanceCase kAdvances[] = {
    {"Digits", "10.00", 3.0},
    {"Kanji", "求積表", 3.0},
    {"HalfWidthKatakana", "ﾍﾛﾝ", 1.8},
    {"FullWidthDigits", "１２", 2.0},
    {"Mixed", "No.1番", 3.4},
    {"ControlCodes", "%%c10%%u", 1.8},
    {"Empty", "", 0.0},
    {"MalformedByteCountsHalf", "\xff", 0.6},
};

INSTANTIATE_TEST_SUITE_P(Texts, TextAdvanceTest, ::testing::ValuesIn(kAdvances),
                         korvo::testing::RowName());

// "AB" is 1.2 heights wide; at height 2 the box is 2.4 by 2.
struct BoxCase {
    const char* name;
    int alignment;
    double rotation;
    std::array<Vec2, 4> box;
};

class TextBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TextBoxTest, Box) {
    const BoxCase& c = GetParam();
    TextData text;
    text.text = "AB";
    text.height = 2.0;
    text.rotation = c.rotation;
    // The alignment is set before both points are put at (10,20), so after PlaceText the anchor of
    // every code is (10,20).
    SetAlignmentKeepingPlace(text, c.alignment);
    text.insertion = {10.0, 20.0, 0.0};
    text.alignment = {10.0, 20.0, 0.0};
    PlaceText(text);
    ExpectBox(TextBox(text), c.box);
    // The alignment code must read back as the one that was set.
    EXPECT_EQ(AlignmentCode(text), c.alignment);
}

const double kQuarter = kPi / 2.0;
// MiddleRight (code 11) puts the right end at x 10 and centres the height on y 20, giving x 7.6 to
// 10 and y 19 to 21. Turned a quarter, BottomCentre runs its width along y, from 18.8 to 21.2, and
// its height towards −x, from 10 to 8.
const BoxCase kBoxes[] = {
    {"Left", 0, 0.0, {{{10, 20}, {12.4, 20}, {12.4, 22}, {10, 22}}}},
    {"LeftTurnedQuarter", 0, kQuarter, {{{10, 20}, {10, 22.4}, {8, 22.4}, {8, 20}}}},
    {"BottomCentre", 13, 0.0, {{{8.8, 20}, {11.2, 20}, {11.2, 22}, {8.8, 22}}}},
    {"MiddleCentre", 10, 0.0, {{{8.8, 19}, {11.2, 19}, {11.2, 21}, {8.8, 21}}}},
    {"MiddleRight", 11, 0.0, {{{7.6, 19}, {10, 19}, {10, 21}, {7.6, 21}}}},
    {"TopLeft", 6, 0.0, {{{10, 18}, {12.4, 18}, {12.4, 20}, {10, 20}}}},
    {"Middle", 4, 0.0, {{{8.8, 19}, {11.2, 19}, {11.2, 21}, {8.8, 21}}}},
    {"BottomCentreTurnedQuarter", 13, kQuarter, {{{10, 18.8}, {10, 21.2}, {8, 21.2}, {8, 18.8}}}},
};

INSTANTIATE_TEST_SUITE_P(Alignments, TextBoxTest, ::testing::ValuesIn(kBoxes),
                         korvo::testing::RowName());

TEST(TextBox, AlignedTextSpansItsPointsAndScalesItsHeight) {
    TextData text;
    text.text = "AB";
    text.height = 2.0;
    text.halign = 3;
    text.insertion = {0.0, 0.0, 0.0};
    text.alignment = {0.0, 12.0, 0.0};
    PlaceText(text);
    // The rotation comes from the direction between the two points, (0,0) to (0,12).
    EXPECT_NEAR(text.rotation, kQuarter, kEps);
    // 12 units for a natural width of 2.4: five times the height.
    ExpectBox(TextBox(text), {{{0, 0}, {0, 12}, {-10, 12}, {-10, 0}}});
}

TEST(TextBox, BackwardTextRunsTheOtherWay) {
    TextData text;
    text.text = "AB";
    text.height = 2.0;
    // Generation 2 mirrors the text in x, so its box extends towards −x from the insertion point.
    text.generation = 2;
    ExpectBox(TextBox(text), {{{0, 0}, {-2.4, 0}, {-2.4, 2}, {0, 2}}});
}

TEST(TextBox, ChangingTheAlignmentKeepsTheTextInPlace) {
    TextData text;
    text.text = "10.00";
    text.height = 1.0;
    // A rotation of 0.5 radians keeps the box off the axes, so each code must preserve a rotated
    // box, not just an axis-aligned one.
    text.rotation = 0.5;
    text.insertion = {3.0, 4.0, 0.0};
    const auto before = TextBox(text);
    for (int code : {13, 10, 11, 1, 2, 6, 0, 3, 5, 14}) {
        SetAlignmentKeepingPlace(text, code);
        ExpectBox(TextBox(text), before);
    }
}

TEST(TextBox, AlignmentOutOfRangeIsRefused) {
    TextData text;
    // The codes used elsewhere go up to 14; 15 throws.
    EXPECT_THROW(SetAlignmentKeepingPlace(text, 15), cad::AutomationError);
}

}  // namespace
}  // namespace host
