// UTF-8 to UTF-16 and back, malformed input included.
#include "cad/utf16.h"

#include <gtest/gtest.h>

namespace cad {
namespace {

// Each byte of a malformed sequence becomes its own U+FFFD. A truncated three-byte lead with one
// continuation gives two, and an overlong two-byte form gives two. A UTF-8-encoded surrogate gives
// three, and a four-byte form above U+10FFFF gives four.
TEST(Utf8ToUtf16, DecodesEveryLengthAndReplacesMalformedBytes) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ASCII and controls", "\x1b_CLAYER 0\r", u"\x1b_CLAYER 0\r"},
        {"two-byte", "é", u"é"},
        {"half-width katakana", "ﾍﾛﾝ", u"ﾍﾛﾝ"},
        {"four-byte as a surrogate pair", "😀", u"\xD83D\xDE00"},
        {"stray continuation byte",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"truncated sequence", "\xE3\x81", u"\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(Utf16ToUtf8, RoundTripsWellFormedTextAndReplacesLoneSurrogates) {
    for (const std::string text : {"", "H_TEXT", "求積表", "ﾍﾛﾝ 三斜", "😀x"}) {
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    }
    // A high surrogate with nothing after it, or a low surrogate with no high one before it, each
    // becomes one U+FFFD in the UTF-8 output.
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800"), "a\uFFFD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00') + u"b"), "\uFFFDb");
}

}  // namespace
}  // namespace cad
