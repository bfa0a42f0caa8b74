// Code pages and escapes: file bytes to UTF-8 and back.
#include <gtest/gtest.h>

#include "dxf/codec.h"

namespace dxf {
namespace {

// One codec case: acadVer and codePage are what the TextCodec is built from, and bytes and text
// are the two sides the codec converts between.
struct CodecCase {
    const char* name;
    const char* acadVer;
    const char* codePage;
    std::string bytes;  // as the file holds them
    std::string text;   // UTF-8
};

// Prints a row by its name only, keeping failure output readable.
void PrintTo(const CodecCase& row, std::ostream* out) {
    *out << row.name;
}

// Besides the plain code pages, the rows pin the edge rules: an empty code page falls back to
// ANSI_1252, AC1021 and later read UTF-8 whatever the code page says, invalid bytes become U+FFFD,
// a 0x5C trail byte inside a double-byte character does not start an escape, \U+ escapes are
// decoded in any version and in either hex case, surrogate escapes pair up, while short escapes
// and MTEXT codes such as \P stay as written.
const CodecCase kDecode[] = {
    {"ShiftJis", "AC1015", "ANSI_932", "\x91\xaa\x97\xca", "測量"},
    {"ShiftJisHalfWidthKatakana", "AC1015", "ANSI_932", "\xcd\xdb\xdd", "ﾍﾛﾝ"},
    {"ShiftJisTrailByteIsBackslash", "AC1015", "ANSI_932", "\x95\x5cU+0041", "表U+0041"},
    {"Dos932", "AC1012", "dos932", "\x93\xfa\x96\x7b", "日本"},
    {"Ansi1252", "AC1015", "ANSI_1252", "caf\xe9", "café"},
    {"Dos850", "AC1012", "dos850", "caf\x82", "café"},
    {"Ansi1251", "AC1015", "ANSI_1251", "\xca", "К"},
    {"Ansi936", "AC1015", "ANSI_936", "\xb2\xe2\xc1\xbf", "测量"},
    {"Ansi949", "AC1015", "ANSI_949", "\xc3\xf8\xb7\xae", "측량"},
    {"Ansi950", "AC1015", "ANSI_950", "\xb4\xfa\xb6\x71", "測量"},
    {"UnknownCodePageIsAnsi1252", "AC1015", "", "\xe9", "é"},
    {"Utf8From2007", "AC1021", "ANSI_932", "測量", "測量"},
    {"InvalidUtf8Replaced", "AC1032", "ANSI_1252",
     "a\xff"
     "b",
     "a\uFFFDb"},
    {"InvalidShiftJisReplaced", "AC1015", "ANSI_932", "a\x81", "a\uFFFD"},
    {"UnicodeEscape", "AC1015", "ANSI_1252", "\\U+6E2C\\U+91CF", "測量"},
    {"UnicodeEscapeLowerCaseHex", "AC1015", "ANSI_1252", "\\U+041a", "К"},
    {"UnicodeEscapeIn2007", "AC1024", "ANSI_1252", "x\\U+00E9y", "xéy"},
    {"SurrogatePairEscape", "AC1015", "ANSI_1252", "\\U+D83D\\U+DE00", "😀"},
    {"LoneSurrogateReplaced", "AC1015", "ANSI_1252", "\\U+D83Dx", "\uFFFDx"},
    {"ShortEscapeLeftAlone", "AC1015", "ANSI_1252", "\\U+12", "\\U+12"},
    {"MbcsEscapeJapanese", "AC1015", "ANSI_1252", "\\M+193FA", "日"},
    {"MbcsEscapeKorean", "AC1015", "ANSI_1252", "\\M+3C3F8", "측"},
    {"MtextCodesLeftAlone", "AC1015", "ANSI_1252", "\\P\\fArial;x", "\\P\\fArial;x"},
};

class Decode : public testing::TestWithParam<CodecCase> {};

// A fresh codec per row, built only from the row's version and code page.
TEST_P(Decode, GivesUtf8) {
    const TextCodec codec(GetParam().acadVer, GetParam().codePage);
    EXPECT_EQ(codec.Decode(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Codec, Decode, testing::ValuesIn(kDecode),
                         [](const auto& row) { return std::string(row.param.name); });

// A character the code page lacks is written as a \U+ escape, one beyond the basic plane as two
// surrogate escapes, and from AC1021 on the text passes through as UTF-8.
const CodecCase kEncode[] = {
    {"Ascii", "AC1015", "ANSI_932", "LAYER-1", "LAYER-1"},
    {"ShiftJis", "AC1015", "ANSI_932", "\x8b\x81\x90\xcf\x95\x5c", "求積表"},
    {"ShiftJisCircledDigit", "AC1015", "ANSI_932", "\x87\x40", "①"},
    {"NotInShiftJis", "AC1015", "ANSI_932", "caf\\U+00E9", "café"},
    {"Ansi1252", "AC1015", "ANSI_1252", "caf\xe9", "café"},
    {"NotInAnsi1252", "AC1009", "ANSI_1252", "\\U+6E2C\\U+91CF", "測量"},
    {"BeyondTheBasicPlane", "AC1015", "ANSI_932", "\\U+D83D\\U+DE00", "😀"},
    {"Utf8From2007", "AC1021", "ANSI_932", "測量 café 😀", "測量 café 😀"},
};

class Encode : public testing::TestWithParam<CodecCase> {};

TEST_P(Encode, GivesFileBytes) {
    const TextCodec codec(GetParam().acadVer, GetParam().codePage);
    EXPECT_EQ(codec.Encode(GetParam().text), GetParam().bytes);
}

// Encoding and then decoding must give back the original text, including the rows that had to fall
// back to escapes.
TEST_P(Encode, DecodesBackToTheText) {
    const TextCodec codec(GetParam().acadVer, GetParam().codePage);
    EXPECT_EQ(codec.Decode(codec.Encode(GetParam().text)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Codec, Encode, testing::ValuesIn(kEncode),
                         [](const auto& row) { return std::string(row.param.name); });

// The switch to UTF-8 lies between AC1018 and AC1021; code page names are matched without regard
// to case, and an unknown name gives CP1252.
TEST(Codec, ChoosesUtf8ByVersion) {
    EXPECT_FALSE(TextCodec("AC1018", "ANSI_932").IsUtf8());
    EXPECT_TRUE(TextCodec("AC1021", "ANSI_932").IsUtf8());
    EXPECT_EQ(TextCodec("AC1015", "ansi_932").Charset(), "CP932");
    EXPECT_EQ(TextCodec("AC1015", "nonsense").Charset(), "CP1252");
}

}  // namespace
}  // namespace dxf
