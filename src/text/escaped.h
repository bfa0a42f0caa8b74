// Input text as an error line may quote it, safe on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace text {

// UTF-8 characters as they are; control characters and bytes that are not UTF-8 escaped ("\r",
// "\n", "\t", "\x00", "\xff"), so that a quoted value cannot move a terminal's cursor.
std::string Escaped(std::string_view text);

}  // namespace text
