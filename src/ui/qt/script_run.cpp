// The korvo program's arguments and the picture of its windows.
#include "ui/qt/script_run.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <stdexcept>

#include "ui/qt/main_window.h"
#include "ui/qt/palette_window.h"

namespace qt {
namespace {

// Between the two windows in the picture.
constexpr int kGap = 8;

// Goes through UTF-16 so that non-ASCII characters in the name carry over into the path.
std::filesystem::path PathOf(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

}  // namespace

const char kProgramUsage[] = "usage: korvo [--script FILE [--screenshot OUT.png]] [DRAWING.dxf]\n";

// Example: "--script s.txt -- -x.dxf" gives script s.txt and drawing "-x.dxf", because "--" makes
// every later argument a drawing name.
ProgramArguments ParseProgramArguments(const QStringList& arguments) {
    ProgramArguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Takes the next argument as the option's file name whatever it looks like, so "--script
        // --screenshot" names a script called "--screenshot". An empty or absent next argument, or
        // the option given a second time, throws.
        const auto once = [&](std::optional<std::filesystem::path>& into) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                throw std::invalid_argument(argument.toStdString() + " needs a file name");
            }
            if (into) {
                throw std::invalid_argument(argument.toStdString() + " given twice");
            }
            into = PathOf(arguments.at(++i));
        };
        // A lone "-" counts as a drawing name, not as an option.
        if (optionsEnded || !argument.startsWith('-') || argument == "-") {
            if (parsed.drawing) {
                throw std::invalid_argument("only one drawing can be opened");
            }
            parsed.drawing = PathOf(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--script") {
            once(parsed.script);
        } else if (argument == "--screenshot") {
            once(parsed.screenshot);
        } else {
            throw std::invalid_argument("unknown option " + argument.toStdString());
        }
    }
    // Checked after the loop, so the two options may come in either order.
    if (parsed.screenshot && !parsed.script) {
        throw std::invalid_argument("--screenshot needs --script");
    }
    return parsed;
}

// Each window is grabbed as it is currently rendered, and the two are put side by side with their
// tops aligned. The dark grey fill shows in the gap between them and below the shorter window.
bool SaveScreenshot(MainWindow& window, PaletteWindow& palette, const std::filesystem::path& file) {
    const QImage drawing = window.grab().toImage();
    const QImage tools = palette.grab().toImage();
    QImage picture(drawing.width() + kGap + tools.width(),
                   std::max(drawing.height(), tools.height()), QImage::Format_RGB32);
    picture.fill(QColor(64, 64, 64));
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, drawing);
        painter.drawImage(drawing.width() + kGap, 0, tools);
    }
    // The path goes back to a QString through UTF-16, the same way PathOf brought it in.
    return picture.save(QString::fromStdU16String(file.u16string()), "PNG");
}

}  // namespace qt
