// ASCII case folding leaves every other character, Japanese and accented ones included, as it is.
#include "text/ascii_case.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Each row drives three checks that must all agree with equal: a direct comparison, a comparison
// of the upper-cased strings, and a prefix test built from the same pair.
struct FoldCase {
    const char* name;
    std::string_view a;
    std::string_view b;
    bool equal;  // ignoring the case of ASCII letters
};

// Makes a failing parameterised case show the row's name instead of a dump of its string views.
void PrintTo(const FoldCase& row, std::ostream* out) {
    *out << row.name;
}

// The neighbours row uses the characters just before and after A-Z and a-z: @ and [ differ from `
// and { only by the ASCII case bit, so folding that flipped that bit without checking the letter
// range would wrongly call them equal.
const FoldCase kFoldCases[] = {
    {"SameCase", "H_TEXT", "H_TEXT", true},
    {"LowerAndUpper", "h_text", "H_TEXT", true},
    {"Mixed", "Layer0", "lAYER0", true},
    {"Japanese", "求積表", "求積表", true},
    {"AccentsAreNotFolded", "é", "É", false},
    {"FullWidthIsNotFolded", "ａ", "Ａ", false},
    {"NeighboursOfTheLetters", "@[`{", "`{@[", false},
    {"DifferentLength", "ABC", "AB", false},
    {"Empty", "", "", true},
};

class Fold : public testing::TestWithParam<FoldCase> {};

TEST_P(Fold, ComparesAndUpperCases) {
    const FoldCase& row = GetParam();
    EXPECT_EQ(EqualsIgnoringAsciiCase(row.a, row.b), row.equal);
    EXPECT_EQ(AsciiUpper(row.a) == AsciiUpper(row.b), row.equal);
    // Appending "_X" to a and "_" to b turns b into a proper prefix of a exactly when the two fold
    // equal: for "ABC" and "AB", "AB_" is not a prefix of "ABC_X"; for two empty strings, "_" is a
    // prefix of "_X".
    EXPECT_EQ(StartsWithIgnoringAsciiCase(std::string(row.a) + "_X", std::string(row.b) + "_"),
              row.equal);
}

// The generator names each instance after its row, so row names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, Fold, testing::ValuesIn(kFoldCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(AsciiUpper, FoldsLettersOnly) {
    // Only a to z change; digits, underscore, blank, the letter neighbours and the non-ASCII
    // characters pass through byte for byte.
    EXPECT_EQ(AsciiUpper("abz_AZ09@[`{ é求"), "ABZ_AZ09@[`{ é求");
    EXPECT_EQ(AsciiLower('D'), 'd');
    EXPECT_EQ(AsciiLower('%'), '%');
    // The char32_t overload folds ASCII letters but not the full-width form.
    EXPECT_EQ(AsciiUpper(U'q'), U'Q');
    EXPECT_EQ(AsciiUpper(U'ｑ'), U'ｑ');
    // A prefix longer than the string never matches.
    EXPECT_FALSE(StartsWithIgnoringAsciiCase("AB", "abc"));
}

}  // namespace
}  // namespace text
