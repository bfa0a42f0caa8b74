// UTF-8 validation and decoding, and UTF-16 conversion both ways, malformed input included.
#include "text/utf.h"

#include <gtest/gtest.h>

namespace text {
namespace {

struct Utf8Case {
    const char* name;
    std::string_view utf8;
    std::u16string_view utf16;  // malformed bytes as one U+FFFD each
    bool valid;
};

void PrintTo(const Utf8Case& row, std::ostream* out) {
    *out << row.name;
}

// "a\x80" "b" is split because a hex escape takes every following hex digit, and b is one; in each
// invalid row every malformed byte maps to its own U+FFFD.
const Utf8Case kUtf8Cases[] = {
    {"AsciiAndControls", "\x1b_CLAYER 0\r", u"\x1b_CLAYER 0\r", true},
    {"TwoByte", "é", u"é", true},
    {"Japanese", "文字ﾍﾛﾝ", u"文字ﾍﾛﾝ", true},
    {"FourByteAsASurrogatePair", "😀", u"\xD83D\xDE00", true},
    {"StrayContinuationByte",
     "a\x80"
     "b",
     u"a\uFFFDb", false},
    {"ShiftJis", "\x95\xB6\x8E\x9A", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"HalfWidthKatakanaSjis", "\xCD\xDB\xDD", u"\uFFFD\uFFFD\uFFFD", false},
    {"Truncated", "\xE3\x81", u"\uFFFD\uFFFD", false},
    {"OverlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD", false},
    {"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
    {"PastU10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
};

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ValidatesDecodesAndConverts) {
    const Utf8Case& row = GetParam();
    EXPECT_EQ(IsValidUtf8(row.utf8), row.valid);
    EXPECT_EQ(Utf8ToUtf16(row.utf8), row.utf16);
    // Code point by code point: one U+FFFD per malformed byte, as in the UTF-16 form.
    std::u32string points;
    // The loop ends only because NextCodePoint advances pos by at least one byte on every call,
    // malformed bytes included.
    for (std::size_t pos = 0; pos < row.utf8.size();) {
        points += NextCodePoint(row.utf8, pos);
    }
    // Going to UTF-8 and back must reproduce the UTF-16 form, with any U+FFFD in it kept as a
    // character.
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(row.utf16)), row.utf16);
    std::string encoded;
    for (const char32_t point : points) {
        // Re-encoding the decoded points matches the direct conversion only if NextCodePoint
        // yields exactly one U+FFFD per bad byte, as Utf8ToUtf16 does.
        AppendUtf8(encoded, point);
    }
    EXPECT_EQ(Utf8ToUtf16(encoded), row.utf16);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8, testing::ValuesIn(kUtf8Cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Utf16ToUtf8, RoundTripsWellFormedTextAndReplacesLoneSurrogates) {
    // The round trip holds for well-formed text, including the empty string and a character that
    // needs a surrogate pair.
    for (const std::string text : {"", "H_TEXT", "求積表", "ﾍﾛﾝ 三斜", "😀x"}) {
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    }
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800"), "a\uFFFD");
    // The string is built in two parts because u"\xDC00b" would read the b as a fifth hex digit.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00') + u"b"), "\uFFFDb");
}

}  // namespace
}  // namespace text
