// The CP932 fallback for settings files from Japanese Windows.
#include "app/text_encoding.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(Cp932ToUtf8, DecodesWindowsShiftJis) {
    EXPECT_EQ(Cp932ToUtf8("M_Layer=\x95\xB6\x8E\x9A"), "M_Layer=文字");
    EXPECT_EQ(Cp932ToUtf8("\xCD\xDB\xDD"), "ﾍﾛﾝ");
    // Only the Windows form has the NEC circled digits and maps 0x8160 to the full-width tilde.
    EXPECT_EQ(Cp932ToUtf8("\x87\x40"), "①");
    EXPECT_EQ(Cp932ToUtf8("\x81\x60"), "～");
}

TEST(Cp932ToUtf8, ReplacesWhatIsNotCp932) {
    EXPECT_EQ(Cp932ToUtf8("a\x80"
                          "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Cp932ToUtf8("end\x95"), "end\xEF\xBF\xBD");
}

TEST(SettingsTextToUtf8, KeepsUtf8AndDropsItsMark) {
    EXPECT_EQ(SettingsTextToUtf8("[Form]\nTop=1\n"), "[Form]\nTop=1\n");
    EXPECT_EQ(SettingsTextToUtf8("\xEF\xBB\xBF[LT_Korvo]\nM_Layer=文字\n"),
              "[LT_Korvo]\nM_Layer=文字\n");
    EXPECT_EQ(SettingsTextToUtf8("M_Layer=\x95\xB6\x8E\x9A\r\n"), "M_Layer=文字\r\n");
}

}  // namespace
}  // namespace app
