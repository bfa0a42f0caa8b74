// A single-line text's control codes turned into the characters it shows.
#pragma once

#include <QString>
#include <string_view>

namespace qt {

// %%d degree, %%p plus-minus, %%c diameter, %%% percent, %%nnn the character of that code; the
// underline and overline switches %%u and %%o (and %%k) show nothing. Malformed UTF-8 reads as
// U+FFFD.
QString DisplayText(std::string_view text);

}  // namespace qt
