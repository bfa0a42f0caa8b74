// The settings file's keys, in the order both loading and saving handle them.
#pragma once

#include <span>
#include <string_view>

namespace app {

inline constexpr std::string_view kFormSection = "Form";
inline constexpr std::string_view kKorvoSection = "LT_Korvo";

// How a key is bound to the palette.
enum class SettingKind {
    WindowTop,
    WindowLeft,
    Text,      // an edit's text as it stands
    Check,     // a check box, 1 or 0
    Method,    // the radio group's item
    Position,  // an up-down's position
    Rounding,  // a Marume field and its group of three radio buttons
};

struct SettingKey {
    std::string_view section;
    std::string_view key;
    SettingKind kind;
    std::string_view control;  // for Rounding: the group's first (切捨) button
    std::string_view textDefault = {};
    int numberDefault = 0;
};

std::span<const SettingKey> SettingKeys();

}  // namespace app
