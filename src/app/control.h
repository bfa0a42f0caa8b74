// A palette control as the model holds it: its design plus the state a front end mirrors.
#pragma once

#include <string>
#include <string_view>

#include "app/control_table.h"

namespace app {

struct Control {
    const ControlSpec* spec = nullptr;
    std::string_view tab;    // the tab sheet it sits on; empty for the page control and the tabs
    std::string_view group;  // the nearest enclosing group box or radio group; empty if none
    int order = 0;           // its row in the control table

    std::string text;  // caption, or an edit's text
    bool enabled = true;
    bool visible = true;
    bool readOnly = false;
    bool checked = false;
    int position = 0;    // up-down
    int itemIndex = -1;  // radio group

    std::string_view name() const { return spec->name; }
    ControlKind kind() const { return spec->kind; }
};

}  // namespace app
