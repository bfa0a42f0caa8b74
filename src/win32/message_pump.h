// Serving the thread's window messages while an operation waits.
#pragma once

namespace win32 {

// Dispatches every message waiting for this thread (dialog messages of the palette included).
void PumpMessages();

}  // namespace win32
