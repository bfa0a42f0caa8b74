// Quoted input in error lines: characters kept, control and stray bytes escaped.
#include "text/escaped.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace text {
namespace {

// A quoted value can hold any byte; the terminal must get none that moves the cursor.
TEST(Escaped, TerminalGetsNoCursorMoves) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> kQuoted[] = {
        {"plain 面積", "plain 面積"},
        {"a\rb\nc\td", "a\\rb\\nc\\td"},
        {"nul\0x\x7f"s, "nul\\x00x\\x7f"},
        // Not UTF-8: a lone byte, a cut sequence, an overlong form.
        {"\xff\xe8\x87 \xc0\xaf", "\\xff\\xe8\\x87 \\xc0\\xaf"},
    };
    for (const auto& [value, shown] : kQuoted) {
        EXPECT_EQ(Escaped(value), shown);
    }
}

}  // namespace
}  // namespace text
