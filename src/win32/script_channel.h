// How a scripted run of korvo.exe hands the answers of its script to the CAD program's prompts
// when that program is the test server: copy-data messages to the CAD frame with identifiers of
// their own, which the CAD program itself ignores.
#pragma once

#include <cstdint>

namespace win32 {

// The answer lines (UTF-8, one a line, as the script has them) for the next operation; the frame
// answers 1 when it took them, 0 when it could not read them.
inline constexpr std::uintptr_t kScriptAnswersId = 0x4B56'0001;
// No data; the frame answers with the number of answers the last operation left unused and
// drops them.
inline constexpr std::uintptr_t kScriptUnusedId = 0x4B56'0002;

}  // namespace win32
