// Which operation each palette button starts.
#pragma once

#include <span>
#include <string_view>

namespace app {

// One button's command. Button10, Button12 and Button6 share Button10Click, which tells the
// region division whether to annotate.
struct CommandSpec {
    std::string_view button;
    std::string_view handler;
    bool annotate = true;
    std::string_view summary;
};

std::span<const CommandSpec> CommandTable();

// The command of a button, or nullptr for a button that starts nothing.
const CommandSpec* FindCommand(std::string_view button);

}  // namespace app
