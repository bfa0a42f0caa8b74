// The layer-restoring command-line text: plain, quoted or refused.
#include "cad/command_line_text.h"

#include <gtest/gtest.h>

namespace cad {
namespace {

// Each case pairs a layer name with the text expected back: the escape-prefixed CLAYER line ending
// in a carriage return, with the name quoted when it holds a blank or starts with an apostrophe.
// An apostrophe later in the name stays unquoted.
TEST(LayerRestoreText, QuotesWhatTheCommandLineWouldSplitAndRefusesWhatItCannotCarry) {
    struct Case {
        const char* name;
        std::string layer;
        // No value means the name is refused: control characters, a double quote, an empty name or
        // malformed UTF-8.
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"plain name", "0", "\x1b_CLAYER 0\r"},
        {"Japanese name", "地盤線", "\x1b_CLAYER 地盤線\r"},
        {"blank inside", "my layer", "\x1b_CLAYER \"my layer\"\r"},
        {"a blank would end the word and run the rest", "a _ERASE ALL",
         "\x1b_CLAYER \"a _ERASE ALL\"\r"},
        {"leading apostrophe would start a transparent command", "'CAL", "\x1b_CLAYER \"'CAL\"\r"},
        {"apostrophe inside is plain", "Bob's", "\x1b_CLAYER Bob's\r"},
        {"carriage return", "a\r_ERASE", std::nullopt},
        {"escape", "a\x1b", std::nullopt},
        {"tab", "a\tb", std::nullopt},
        {"delete", "a\x7f", std::nullopt},
        {"C1 control", "a\xc2\x85", std::nullopt},
        {"double quote", "a\" _ERASE \"", std::nullopt},
        {"empty", "", std::nullopt},
        {"malformed UTF-8", "a\xff", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the optionals checks a refusal as strictly as the exact text.
        EXPECT_EQ(LayerRestoreText(c.layer), c.text);
    }
}

}  // namespace
}  // namespace cad
