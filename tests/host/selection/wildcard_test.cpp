// The wildcard patterns of selection filters and table lookups.
#include "host/selection/wildcard.h"

#include <gtest/gtest.h>

#include "support/row_name.h"

namespace host {
namespace {

// One match row: the text, the pattern and whether the text should match it.
struct WildcardCase {
    const char* name;
    const char* text;
    const char* pattern;
    bool matches;
};

class WildcardTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, Matches) {
    const WildcardCase& c = GetParam();
    // On a failure the text and the pattern are printed, along with the row's name.
    EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

// The rows pin each pattern rule down. A star matches any run, so "*LINE" takes LWPOLYLINE, but
// the whole text must match, so LINEAR is refused. A comma separates alternatives, and a trailing
// one adds an empty alternative that takes "". A backquote makes the next character literal. #
// stands for a digit, @ for a letter (kanji included) and . for a non-alphanumeric character. A
// leading ~ negates the whole pattern, and inside brackets it negates the set. A bracket that is
// never closed is matched literally.
const WildcardCase kCases[] = {
    {"StarLineTakesLine", "LINE", "*LINE", true},
    {"StarLineTakesLwpolyline", "LWPOLYLINE", "*LINE", true},
    {"StarLineTakesXline", "XLINE", "*LINE", true},
    {"StarLineTakesSpline", "SPLINE", "*LINE", true},
    {"StarLineRefusesText", "TEXT", "*LINE", false},
    {"StarLineRefusesLinear", "LINEAR", "*LINE", false},
    {"TypeNamesIgnoreCase", "lwpolyline", "*LINE", true},
    {"ListTakesFirst", "TEXT", "TEXT,CIRCLE", true},
    {"ListTakesSecond", "CIRCLE", "TEXT,CIRCLE", true},
    {"ListRefusesMtext", "MTEXT", "TEXT,CIRCLE", false},
    {"PlainIsWhole", "TEXT", "TEX", false},
    {"TildeNegates", "CIRCLE", "~ARC", true},
    {"TildeRefusesItself", "ARC", "~ARC", false},
    {"TildeOnlyAtStart", "A~B", "A~B", true},
    {"HashIsDigit", "LAYER7", "LAYER#", true},
    {"HashRefusesLetter", "LAYERA", "LAYER#", false},
    {"AtIsLetter", "A1", "@#", true},
    {"AtRefusesDigit", "11", "@#", false},
    {"AtTakesKanji", "番号", "@@", true},
    {"DotIsNonAlnum", "A-B", "A.B", true},
    {"DotRefusesLetter", "AXB", "A.B", false},
    {"QuestionIsOne", "CAT", "C?T", true},
    {"QuestionNotZero", "CT", "C?T", false},
    {"QuestionIsOneKanji", "番号", "番?", true},
    {"SetTakesMember", "BAT", "[BC]AT", true},
    {"SetRefusesOther", "RAT", "[BC]AT", false},
    {"NegatedSet", "RAT", "[~BC]AT", true},
    {"NegatedSetRefusesMember", "CAT", "[~BC]AT", false},
    {"RangeInside", "MAT", "[A-M]AT", true},
    {"RangeOutside", "NAT", "[A-M]AT", false},
    {"SetIgnoresCase", "bat", "[BC]AT", true},
    {"UnclosedBracketIsLiteral", "[X", "[X", true},
    {"BackquoteEscapesComma", "A,B", "A`,B", true},
    {"EscapedCommaIsNoSeparator", "A", "A`,B", false},
    {"BackquoteEscapesStar", "*X", "`*X", true},
    {"EscapedStarIsLiteral", "AX", "`*X", false},
    {"StarBacktracks", "AAB", "*A*B", true},
    {"StarAlone", "", "*", true},
    {"QuestionNeedsOne", "", "?", false},
    {"EmptyPatternTakesEmptyOnly", "ABC", "", false},
    {"TrailingCommaAddsEmptyPattern", "", "LINE,", true},
};

INSTANTIATE_TEST_SUITE_P(Patterns, WildcardTest, ::testing::ValuesIn(kCases),
                         korvo::testing::RowName());

}  // namespace
}  // namespace host
