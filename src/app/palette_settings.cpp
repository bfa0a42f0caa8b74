// The palette's LoadSettings and SaveSettings over the settings file.
#include <algorithm>
#include <string>

#include "app/number_text.h"
#include "app/palette_form.h"
#include "app/settings_keys.h"

namespace app {
namespace {

using S = SettingKind;

// The rows are applied in order when loading and written in the same order when saving. Top comes
// before Left because the Left case moves the window using both values. Loading a Check row runs
// its handler, so the rows above CheckBox3 are set before that handler enables or disables Edit14.
constexpr SettingKey kKeys[] = {
    {kFormSection, "Top", S::WindowTop, ""},
    {kFormSection, "Left", S::WindowLeft, ""},
    {kKorvoSection, "Kakudo", S::Text, "Edit13", "180.0"},
    {kKorvoSection, "Yajirusi", S::Text, "Edit14", "400.0"},
    {kKorvoSection, "Leader", S::Check, "CheckBox3", {}, 1},
    {kKorvoSection, "Kyuuseki", S::Method, "RadioGroup1", {}, 0},
    {kKorvoSection, "AllData", S::Check, "CheckBox2", {}, 1},
    {kKorvoSection, "A_Hen", S::Text, "Edit1", "8.0"},
    {kKorvoSection, "B_Hen", S::Text, "Edit2", "10.0"},
    {kKorvoSection, "AutoCheck", S::Check, "CheckBox1", {}, 1},
    {kKorvoSection, "Jouritu", S::Position, "UpDown5", {}, 3},
    {kKorvoSection, "Syakudo", S::Position, "UpDown3", {}, 3},
    {kKorvoSection, "Keta1", S::Position, "UpDown2", {}, 2},
    {kKorvoSection, "Keta2", S::Position, "UpDown6", {}, 4},
    {kKorvoSection, "Keta3", S::Position, "UpDown1", {}, 2},
    {kKorvoSection, "M_Layer", S::Text, "Edit12", "H_TEXT"},
    {kKorvoSection, "H_Layer", S::Text, "Edit15", "H_HEN"},
    {kKorvoSection, "T_Layer", S::Text, "Edit19", "H_TAKASA"},
    {kKorvoSection, "Nagasa", S::Rounding, "RadioButton1", {}, 1},
    {kKorvoSection, "Menseki", S::Rounding, "RadioButton4", {}, 1},
    {kKorvoSection, "Goukei", S::Rounding, "RadioButton7", {}, 1},
    {kKorvoSection, "M_Taka1", S::Text, "Edit3", "300"},
    {kKorvoSection, "N_Taka1", S::Text, "Edit5", "400"},
    {kKorvoSection, "Hankei1", S::Text, "Edit6", "500"},
    {kKorvoSection, "M_Taka2", S::Text, "Edit9", "400"},
    {kKorvoSection, "G_Taka", S::Text, "Edit10", "800"},
    {kKorvoSection, "Haba1", S::Text, "Edit11", "1500,3000,3000,3000,4500"},
    {kKorvoSection, "Haba2", S::Text, "Edit20", "1500,3000,3000,4500"},
    {kKorvoSection, "UseTextStyle", S::Check, "CheckBox4", {}, 1},
};

// The rounding groups of lengths, areas and the total, by their 切捨 button; buttons in code order.
constexpr std::string_view kRoundingButtons[3][3] = {
    {"RadioButton1", "RadioButton2", "RadioButton3"},
    {"RadioButton4", "RadioButton5", "RadioButton6"},
    {"RadioButton7", "RadioButton8", "RadioButton9"},
};

// Any name other than the first buttons of the first two groups maps to group 2. For example,
// RadioButton7 gives 2.
int RoundingGroup(std::string_view firstButton) {
    return firstButton == kRoundingButtons[0][0]   ? 0
           : firstButton == kRoundingButtons[1][0] ? 1
                                                   : 2;
}

}  // namespace

// Returns a view over the same static table that loading and saving walk.
std::span<const SettingKey> SettingKeys() {
    return kKeys;
}

void TForm1::LoadSettings(const std::filesystem::path& file) {
    // Member pointers indexed by rounding group, so one case can write Marume1_, Marume2_ or
    // Marume3_.
    int TForm1::*const kMarume[3] = {&TForm1::Marume1_, &TForm1::Marume2_, &TForm1::Marume3_};
    const std::optional<IniDocument> document = ReadSettingsFile(file);
    // A missing, irregular or unreadable file leaves every control untouched.
    if (!document) {
        return;  // the designed position and defaults stay
    }
    // The sizes are read once and serve only as fallbacks. For example, a 1920x1080 screen and a
    // 400x600 window centre to left 760 and top 240.
    const PixelSize screen = view_.Screen();
    const PixelSize window = view_.WindowSize();
    // A key that is absent or does not parse as an integer yields the fallback.
    const auto integer = [&](const SettingKey& key, int fallback) {
        const std::optional<std::string> text = document->Value(key.section, key.key);
        const std::optional<int> value = text ? ParseInteger(*text) : std::nullopt;
        return value.value_or(fallback);
    };

    for (const SettingKey& key : kKeys) {
        switch (key.kind) {
            case S::WindowTop:
                // The stored position is used even if that screen is gone.
                top_ = integer(key, (screen.height - window.height) / 2);
                break;
            case S::WindowLeft:
                left_ = integer(key, (screen.width - window.width) / 2);
                // The view hears of the move only here. Top is already set because its row comes
                // first.
                view_.WindowMoved(left_, top_);
                break;
            case S::Text:
                // An absent key gives the row's default text. A present value is used as it
                // stands.
                ChangeText(
                    key.control,
                    document->Value(key.section, key.key).value_or(std::string(key.textDefault)));
                break;
            case S::Check:
                // Any nonzero value counts as checked. The handler runs even when the state did
                // not change, so the controls that depend on the check box always match it.
                ChangeChecked(key.control, integer(key, key.numberDefault) != 0);
                RunHandler(Find(key.control).spec->onClick);
                break;
            case S::Method: {
                // Only 0 and 1 are ever written; anything above selects 三斜, below ﾍﾛﾝ.
                const int item = std::clamp(integer(key, key.numberDefault), 0, 1);
                if (item != Find(key.control).itemIndex) {
                    ChangeItemIndex(key.control, item);
                    RunHandler(Find(key.control).spec->onClick);
                }
                break;
            }
            case S::Position:
                // ChangePosition holds the value to the range before the handler copies it into a
                // field or rewrites an edit.
                ChangePosition(key.control, integer(key, key.numberDefault));
                RunHandler(Find(key.control).spec->onClick);
                break;
            case S::Rounding: {
                // The group's handler sets the field from the checked button, so a stored value
                // other than 0, 1 or 2 ends as 0 (切捨).
                const int group = RoundingGroup(key.control);
                const int stored = integer(key, key.numberDefault);
                // The raw value is stored first, and then the handler of the group's first button
                // recomputes the field from the checked button. For example, a stored 2 checks the
                // third button and leaves the field at 2.
                this->*kMarume[group] = stored;
                CheckRadio(kRoundingButtons[group][stored == 1 || stored == 2 ? stored : 0]);
                RunHandler(Find(key.control).spec->onClick);
                break;
            }
        }
    }
}

void TForm1::SaveSettings(const std::filesystem::path& file) const {
    int TForm1::*const kMarume[3] = {&TForm1::Marume1_, &TForm1::Marume2_, &TForm1::Marume3_};
    // UpdateSettingsFile starts from the file's existing contents, so keys and sections not in the
    // table survive the save.
    UpdateSettingsFile(file, [&](IniDocument& document) {
        for (const SettingKey& key : kKeys) {
            std::string value;
            switch (key.kind) {
                case S::WindowTop:
                    value = std::to_string(top_);
                    break;
                case S::WindowLeft:
                    value = std::to_string(left_);
                    break;
                case S::Text:
                    value = TextOf(key.control);
                    break;
                case S::Check:
                    // Written as 1 or 0. Loading treats any nonzero value as checked, so the two
                    // sides agree.
                    value = CheckedOf(key.control) ? "1" : "0";
                    break;
                case S::Method:
                    value = std::to_string(Find(key.control).itemIndex);
                    break;
                case S::Position:
                    value = std::to_string(PositionOf(key.control));
                    break;
                case S::Rounding:
                    // The field is saved, not the checked button. Both agree after any handler
                    // run.
                    value = std::to_string(this->*kMarume[RoundingGroup(key.control)]);
                    break;
            }
            // Every row is written, including those still at their defaults, so the next load
            // finds each key.
            document.SetValue(key.section, key.key, value);
        }
    });
}

}  // namespace app
