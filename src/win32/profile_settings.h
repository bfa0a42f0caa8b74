// The settings file through the system's private-profile routines, as the palette has always
// kept it: keys written one by one into the file beside the executable, in the ANSI code page.
#pragma once

namespace win32 {

// Puts the profile routines in place of the whole-file defaults for the rest of the program.
void UseProfileSettings();

}  // namespace win32
