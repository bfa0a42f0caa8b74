// Area lines: their text, their key, the exchange sort's order and the collection from texts.
#include "table/area_lines.h"

#include <cmath>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "table_host.h"

namespace table {
namespace {

using Lines = std::vector<std::string>;

// Each case runs FormatAreaLine on a text and three sides and compares the whole line. The text is
// copied unchanged, leading space included, and each side is rounded to eight decimals: sqrt(1000)
// = 31.6227766017… gives 31.62277660, 1e-9 gives 0.00000000, and 123456789.123456789 as a double
// prints as 123456789.12345679. Large values get no grouping and negatives keep their sign.
TEST(FormatAreaLine, WritesTheTextAndEightDecimalsWithAFullStop) {
    // The three sides travel in one Point3 as x, y and z. The name only labels a failure through
    // SCOPED_TRACE.
    struct Case {
        const char* name;
        std::string text;
        cad::Point3 sides;
        std::string line;
    };
    const Case cases[] = {
        {"mark 12",
         "12",
         {std::sqrt(1000.0), 20, std::sqrt(650.0)},
         "12,31.62277660,20.00000000,25.49509757"},
        {"text kept as it stands", " 7a", {3, 4, 5}, " 7a,3.00000000,4.00000000,5.00000000"},
        {"empty text",
         "",
         {0.5, 1e-9, 123456789.123456789},
         ",0.50000000,0.00000000,123456789.12345679"},
        {"no thousands separators",
         "1",
         {1234567.0, 0, -2.5},
         "1,1234567.00000000,0.00000000,-2.50000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatAreaLine(c.text, c.sides), c.line);
    }
}

// RecordSides accepts a record only when its second item holds a Point3, and returns that point.
// The group codes are never compared, so 1011 passes like 1010, and items after the point do not
// matter. An empty record, a record holding only the application name, and a real or a text at
// item 1 are all refused.
TEST(RecordSides, AcceptsOnlyAPointAtItemOne) {
    // Every accepted case stores these same values, so one comparison checks that the point comes
    // back unchanged.
    const cad::Point3 sides{4, 5, 3};
    struct Case {
        const char* name;
        cad::GroupData record;
        bool accepted;
    };
    const Case cases[] = {
        {"as the marks write it", {{1001, 1010}, {std::string("LT_KORVO"), sides}}, true},
        {"no record", {}, false},
        {"application name alone", {{1001}, {std::string("LT_KORVO")}}, false},
        {"item 1 a real", {{1001, 1040}, {std::string("LT_KORVO"), 4.0}}, false},
        {"item 1 a text", {{1001, 1000}, {std::string("LT_KORVO"), std::string("4,5,3")}}, false},
        {"group codes not examined", {{1001, 1011}, {std::string("LT_KORVO"), sides}}, true},
        {"items after the point ignored",
         {{1001, 1010, 1000}, {std::string("LT_KORVO"), sides, std::string("x")}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = RecordSides(c.record);
        // ASSERT ends the test on a wrong verdict, and the if below then only dereferences an
        // accepted result.
        ASSERT_EQ(found.has_value(), c.accepted);
        if (found) {
            EXPECT_EQ(*found, sides);
        }
    }
}

// AreaLineKey reads the text up to the first comma, or the whole line when there is no comma. That
// text must be an optional single sign followed by decimal digits, and the value must fit in
// int32. Anything else gives 0: a space on either side, a fraction, a hex prefix, two signs, a
// lone sign, or 2147483648, which overflows. Leading zeros are allowed ("007" gives 7), and
// -2147483648 is the lowest key accepted.
TEST(AreaLineKey, ReadsAPlainDecimalIntegerBeforeTheFirstComma) {
    struct Case {
        std::string line;
        // The -2147483648 case needs the LL suffix. The literal 2147483648 does not fit in a
        // 32-bit int, so the suffix makes its type explicit before the minus is applied, and the
        // result fits the field.
        std::int32_t key;
    };
    const Case cases[] = {
        {"12,1.0,2.0,3.0", 12},
        {"10,x", 10},
        {"007,x", 7},
        {"-3,x", -3},
        {"+4,x", 4},
        {"25", 25},
        {",1,2,3", 0},
        {"", 0},
        {"A,1,2,3", 0},
        {"12a,x", 0},
        {" 5,x", 0},
        {"5 ,x", 0},
        {"1.5,x", 0},
        {"0x10,x", 0},
        {"+-1,x", 0},
        {"+,x", 0},
        {"-,x", 0},
        {"2147483647,x", 2147483647},
        {"2147483648,x", 0},
        {"-2147483648,x", -2147483648LL},
        {"1,5,3.0,4.0,5.0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(AreaLineKey(c.line), c.key);
    }
}

// The exchange sort as written down, reading the keys at every comparison.
void ReferenceExchangeSort(Lines& lines) {
    // For each slot i, the inner loop looks at every later line. Whenever a later key is smaller
    // than the current one, the two lines swap. This order is not stable. With {"2,a", "2,b",
    // "1,c"}, "1,c" swaps with "2,a" at slot 0. Slot 1 then holds "2,b", and no smaller key
    // follows it, so the result is {"1,c", "2,b", "2,a"}.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::int32_t k = AreaLineKey(lines[i]);
        for (std::size_t e = i + 1; e < lines.size(); ++e) {
            if (AreaLineKey(lines[e]) < k) {
                std::swap(lines[i], lines[e]);
                // k has to be read again after a swap, because slot i now holds the smaller line.
                // Keeping the old key would swap in later lines that are only smaller than the
                // line that just left.
                k = AreaLineKey(lines[i]);
            }
        }
    }
}

// SortAreaLines has to reproduce the exchange sort exactly, including how it reorders equal keys.
// In the "non-numbers" case the keys 3, 0, 0, -1 sort to -1, 0, 0, 3, but the two key-0 lines come
// out as ",c" then "A,b". That is the reverse of a stable order.
TEST(SortAreaLines, OrdersByKeyAsTheExchangeSortDoes) {
    struct Case {
        const char* name;
        Lines in;
        Lines out;
    };
    const Case cases[] = {
        {"creation order 3, 1, 2", {"3,a", "1,b", "2,c"}, {"1,b", "2,c", "3,a"}},
        {"keys are integers: 10 after 9", {"10,a", "9,b", "1,c"}, {"1,c", "9,b", "10,a"}},
        {"duplicates stay", {"5,a", "5,b", "4,c"}, {"4,c", "5,b", "5,a"}},
        {"a smaller key carries a line past its equal",
         {"2,a", "2,b", "1,c"},
         {"1,c", "2,b", "2,a"}},
        {"equal keys untouched when nothing smaller follows",
         {"1,a", "2,b", "2,c"},
         {"1,a", "2,b", "2,c"}},
        {"non-numbers and empty texts first with key 0",
         {"3,a", "A,b", ",c", "-1,d"},
         {"-1,d", ",c", "A,b", "3,a"}},
        {"one line", {"7,a"}, {"7,a"}},
        {"no lines", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so each one is sorted in a copy.
        Lines lines = c.in;
        SortAreaLines(lines);
        EXPECT_EQ(lines, c.out);
    }
}

// The fixed seed makes every run draw the same keys. Drawing only 1, 3 or 10 distinct keys gives
// long runs of equal keys, and those runs are where any other ordering of equal lines would differ
// from the exchange sort.
TEST(SortAreaLines, MatchesTheExchangeSortOnManyEqualKeys) {
    std::mt19937 random(20231215);
    for (const int size : {2, 3, 17, 200}) {
        for (const int distinct : {1, 3, 10}) {
            Lines lines;
            for (int i = 0; i < size; ++i) {
                // Keys run from 0 to distinct - 1. The ",line<i>" suffix makes every line unique,
                // so any change in the order of equal keys shows in the comparison.
                lines.push_back(std::to_string(static_cast<int>(random() % distinct)) + ",line" +
                                std::to_string(i));
            }
            Lines expected = lines;
            ReferenceExchangeSort(expected);
            SortAreaLines(lines);
            // The first mismatch stops the test, and the message gives the size and the key count
            // that failed.
            ASSERT_EQ(lines, expected) << size << " lines, " << distinct << " keys";
        }
    }
}

// Entity type (group code 0) "TEXT": single-line texts only.
bool IsTextFilter(const cad::GroupData& filter) {
    // The filter must hold exactly one group code, 0, with exactly the value "TEXT". A filter that
    // also took MTEXT, or added any other condition, fails this check.
    return filter.codes == std::vector<std::int16_t>{0} &&
           filter.values == std::vector<cad::Variant>{std::string("TEXT")};
}

// The drawing the collection reads, one entity every 3 units along the x axis: number texts with
// a record (3, 1, 2 in creation order), a text without one, a multi-line number text with one, a
// line and a number whose record holds a real where the sides go.
const cad::Point3 kNumber3{0, 0, 0}, kPlainText{3, 0, 0}, kNumber1{6, 0, 0}, kMText{9, 0, 0},
    kLine{12.5, 0, 0}, kOtherShape{15, 0, 0}, kNumber2{18, 0, 0};

// The fixture builds seven model-space entities in the order the kConstants describe. The
// TableHost helpers make most of them. The MTEXT is built by hand as raw entity data.
struct CollectFixture : testing::TableHost {
    CollectFixture() {
        Number("3", kNumber3, {3, 4, 5}, 1);
        AddText("note", kPlainText, 1, cad::acAlignmentMiddleCenter);
        Number("1", kNumber1, {10, 20, 25}, 1);
        host::Entity mtext;
        mtext.geometry =
            host::OtherData{"MTEXT", "AcDbMText", {kMText}, {{{{kMText.x, kMText.y}}}}, ""};
        // The MTEXT also carries a point record, so only its type keeps it out of the collection.
        mtext.xdata.push_back({"LT_KORVO", {{1010}, {cad::Point3{1, 1, 1}}}});
        drawing->AddEntity(drawing->ModelSpace(), std::move(mtext));
        // The line runs from x 12 to 13, so a pick at kLine (12.5) lands on it.
        AddLine({12, 0, 0}, {13, 0, 0});
        // This replaces the number's record with one holding a real at item 1. The text still
        // passes the filter, but RecordSides refuses it.
        Number("8", kOtherShape, {1, 1, 1}, 1)
            ->SetXData({{1001, 1040}, {std::string("LT_KORVO"), 2.0}});
        Number("2", kNumber2, {6, 8, 10}, 1);
    }
};

// Selecting all gives the five TEXT entities: 3, note, 1, 8 and 2. Only 3, 1 and 2 give lines,
// because "note" has no record and 8's record is refused. The lines keep creation order, so
// collecting does not sort. The set SSTEMP_1 stays while the AreaCollection lives. Assigning an
// empty collection releases it, which brings the count back to 0.
TEST(CollectAreaLines, TakesEveryNumberTextWithItsRecordInSelectionOrder) {
    CollectFixture f;
    AreaCollection collected = CollectAreaLines(f.doc(), true);
    EXPECT_EQ(collected.selected, 5);  // texts only: MTEXT and the line do not pass the filter
    EXPECT_EQ(collected.lines,
              (Lines{"3,3.00000000,4.00000000,5.00000000", "1,10.00000000,20.00000000,25.00000000",
                     "2,6.00000000,8.00000000,10.00000000"}));
    // One selection is made in all, with mode All and the TEXT filter.
    ASSERT_EQ(f.document->selections.size(), 1u);
    EXPECT_TRUE(IsTextFilter(f.document->selections[0].filter));
    EXPECT_EQ(f.document->selections[0].mode, cad::SelectMode::All);
    ASSERT_EQ(f.SelectionSetCount(), 1);
    EXPECT_EQ(f.doc().SelectionSets()->Item(0)->Name(), "SSTEMP_1");
    collected = {};
    EXPECT_EQ(f.SelectionSetCount(), 0);
}

// Each case scripts the user's picks, or Esc, before collecting. Lines follow pick order. Lines
// and MTEXT fail the filter, so they count as nothing selected. Texts without a usable record
// count as selected but give no line.
TEST(CollectAreaLines, OnScreenTakesTheUsersTextsOnly) {
    struct Case {
        const char* name;
        std::optional<std::vector<cad::Point3>> picks;  // none: Esc
        int selected;
        Lines lines;
    };
    const Case cases[] = {
        {"two numbers picked, in pick order",
         std::vector{kNumber2, kNumber3},
         2,
         {"2,6.00000000,8.00000000,10.00000000", "3,3.00000000,4.00000000,5.00000000"}},
        {"lines and multi-line texts only", std::vector{kLine, kMText}, 0, {}},
        {"texts without a usable record", std::vector{kPlainText, kOtherShape}, 2, {}},
        {"Esc", std::nullopt, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectFixture f;
        if (c.picks) {
            f.input->AtPoints(*c.picks);
        } else {
            f.input->Cancel();
        }
        const AreaCollection collected = CollectAreaLines(f.doc(), false);
        // Every scripted answer is used up, so the collection prompts exactly once.
        EXPECT_EQ(f.input->Pending(), 0u);
        EXPECT_EQ(collected.selected, c.selected);
        EXPECT_EQ(collected.lines, c.lines);
        ASSERT_EQ(f.document->selections.size(), 1u);
        // On-screen selection is recorded with no mode, unlike the All mode above.
        EXPECT_EQ(f.document->selections[0].mode, std::nullopt);  // on screen
        EXPECT_TRUE(IsTextFilter(f.document->selections[0].filter));
    }
}

}  // namespace
}  // namespace table
