// The palette's controls as one declarative table: what any front end builds and shows.
#pragma once

#include <span>
#include <string_view>

#include "app/app_texts.h"

namespace app {

enum class ControlKind {
    PageControl,
    TabSheet,
    GroupBox,
    RadioGroup,
    Label,
    Edit,
    UpDown,
    Button,
    SpeedButton,
    CheckBox,
    RadioButton,
    Image,
};

// The palette font is ＭＳ Ｐゴシック 12 px; a few controls carry their own bold font.
enum class FontStyle { Normal, Bold13, Bold16 };

// Pixels relative to the enclosing group or tab; a zero size leaves it to the toolkit's metrics.
struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One control as designed. Handlers are named as the palette names them; an empty name means the
// control runs nothing of its own.
struct ControlSpec {
    std::string_view name;
    ControlKind kind = ControlKind::Label;
    std::string_view parent;  // group box, radio group, tab or page control
    Place place;
    std::string_view text;  // caption, or an edit's text
    std::string_view hint;
    FontStyle font = FontStyle::Normal;
    bool enabled = true;
    bool visible = true;
    bool readOnly = false;
    bool checked = false;
    bool imeOff = false;  // numeric entry: the input-method editor is switched off in it
    // Up-down controls.
    int min = 0;
    int max = 0;
    int position = 0;
    std::string_view associate;  // the edit showing the position
    bool arrowsLeft = false;     // sits on the left of its edit
    // Radio group.
    std::span<const std::string_view> items;
    int itemIndex = -1;
    std::string_view onClick;
    std::string_view onKeyPress;
};

// The window around the controls.
struct FormSpec {
    std::string_view name = "Form1";
    std::string_view caption = kWindowCaption;
    int clientWidth = 185;
    int clientHeight = 266;
    int designLeft = 589;
    int designTop = 336;
    std::string_view fontName = "ＭＳ Ｐゴシック";
    int fontPixels = 12;
    bool stayOnTop = true;
    bool resizable = false;
};

inline constexpr FormSpec kForm{};
inline constexpr std::string_view kFirstPage = "TabSheet2";

// Every control, parents before children, siblings in their designed order.
std::span<const ControlSpec> ControlTable();

}  // namespace app
