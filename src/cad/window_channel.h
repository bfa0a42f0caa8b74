// The channel to the CAD windows outside the automation model: the cancel character sent to the
// CAD frame as a copy-data message, and characters typed into a CAD command-line window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cad/platform.h"

namespace cad {

// The copy-data buffer holds 512 UTF-16 units, the terminating zero included.
inline constexpr std::size_t kCopyDataMaxUnits = 511;

// The copy-data record for text: data identifier 1, the text in UTF-16 (little-endian, as the
// receiver reads it) and one zero unit. None when the text exceeds kCopyDataMaxUnits units.
std::optional<CopyDataRecord> CadCommandRecord(std::string_view text);

// Finds the CAD windows and remembers them between calls: a search that finds nothing keeps the
// window an earlier search found, and every user checks that it is still a window.
class WindowChannel {
  public:
    explicit WindowChannel(WindowSystem& windows) : windows_(windows) {}
    WindowChannel(const WindowChannel&) = delete;
    WindowChannel& operator=(const WindowChannel&) = delete;

    // The frame of AutoCAD or a relative (title and window class); CadFrameWindow afterwards.
    WindowHandle FindCadFrame();
    // Sends text (UTF-8) to the CAD frame as one copy-data message, then posts a null message.
    // False when no frame exists or the text is too long; nothing is sent then.
    bool SendCadCommand(std::string_view text);
    // IJCAD's frame; IjcadFrameWindow afterwards. Also remembers its process id.
    WindowHandle FindIjcadFrame();
    // IJCAD's text window; TextWindow afterwards. Recomputes CommandInputWindow.
    WindowHandle FindTextWindow();
    // Types text (UTF-8) into the command-line input, one character message per UTF-16 unit.
    // False when no input window exists.
    bool TypeToCommandLine(std::string_view text);

    WindowHandle CadFrameWindow() const { return cadFrameWindow_; }
    WindowHandle IjcadFrameWindow() const { return ijcadFrameWindow_; }
    std::uint32_t IjcadProcessId() const { return ijcadProcessId_; }
    WindowHandle TextWindow() const { return textWindow_; }
    WindowHandle CommandInputWindow() const { return commandInputWindow_; }

  private:
    bool Exists(WindowHandle window);
    WindowHandle FirstChildOf(WindowHandle window);
    WindowHandle NextSiblingOf(WindowHandle window);
    WindowHandle ChildTitled(WindowHandle parent, std::u16string_view title);

    WindowSystem& windows_;
    WindowHandle cadFrameWindow_ = 0;
    WindowHandle ijcadFrameWindow_ = 0;
    std::uint32_t ijcadProcessId_ = 0;
    WindowHandle textWindow_ = 0;
    WindowHandle commandInputWindow_ = 0;
};

}  // namespace cad
