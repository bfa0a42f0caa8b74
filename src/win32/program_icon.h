// The program's icon, drawn rather than shipped: a surveyed triangle with its circled number.
#pragma once

#include <windows.h>

namespace win32 {

// A new icon of the given size; the caller destroys it with DestroyIcon.
HICON MakeProgramIcon(int width, int height);

}  // namespace win32
