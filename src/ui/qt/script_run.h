// korvo --script FILE [--screenshot OUT.png] [DRAWING.dxf]: a script of korvo-batch's format
// played through the running program's palette and drawing window, with korvo-batch's output
// lines, and a picture of both windows at the end.
#pragma once

#include <QStringList>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace qt {

class MainWindow;
class PaletteWindow;

struct ProgramArguments {
    std::optional<std::filesystem::path> drawing;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshot;
};

// The program's arguments after its name. Throws std::invalid_argument with the reason for the
// user (an unknown option, a missing file name, a picture without a script, two drawings).
ProgramArguments ParseProgramArguments(const QStringList& arguments);
extern const char kProgramUsage[];

// The drawing window beside the palette, as on the screen, in one PNG picture. False when it
// cannot be written.
bool SaveScreenshot(MainWindow& window, PaletteWindow& palette, const std::filesystem::path& file);

}  // namespace qt
