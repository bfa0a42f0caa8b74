// The message pump used while waiting.
#include "win32/message_pump.h"

#include <windows.h>

#include "win32/palette_window.h"

namespace win32 {

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!PaletteWindow::TranslateForPalette(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace win32
