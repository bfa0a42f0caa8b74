// The palette model: controls built from the table, start-up and close, the handlers.
#include "app/palette_form.h"

#include <algorithm>
#include <system_error>

#include "app/app_texts.h"
#include "app/number_text.h"

namespace app {
namespace {

constexpr int kCarriageReturn = 13;

// Group boxes and radio groups both become the group of the controls placed under them. The
// constructor uses this to fill in each control's group.
bool IsGroup(ControlKind kind) {
    return kind == ControlKind::GroupBox || kind == ControlKind::RadioGroup;
}

// Wraps a control name in single quotes for the messages of ControlError.
std::string Quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

// The code of the last checked button of a rounding group (切捨 0, 四捨 1, 切上 2); the current
// value when none is checked.
int CheckedCode(const TForm1& form, int firstButton, int current) {
    // The buttons of a group are taken as consecutively numbered, with the code equal to the
    // offset from firstButton. For example, firstButton 4 with RadioButton5 checked gives code 1.
    // Find throws ControlError if any of the three names is missing.
    for (int code = 0; code < 3; ++code) {
        const std::string name = "RadioButton" + std::to_string(firstButton + code);
        if (form.Find(name).checked) {
            current = code;
        }
    }
    return current;
}

}  // namespace

// Builds one Control per table row, copying the row's initial state. The window starts at the
// design position and the first page is active until FormCreate runs.
TForm1::TForm1(PaletteView& view, std::optional<SettingsLocation> settings)
    : view_(view),
      settings_(std::move(settings)),
      activePage_(kFirstPage),
      left_(kForm.designLeft),
      top_(kForm.designTop) {
    const auto table = ControlTable();
    // byName_ holds indices into controls_, not pointers. Reserving up front lets the table be
    // copied in without regrowing the vector.
    controls_.reserve(table.size());
    for (const ControlSpec& spec : table) {
        Control control;
        control.spec = &spec;
        // The order always equals the control's index in controls_, which is also its row in the
        // table.
        control.order = static_cast<int>(controls_.size());
        control.text = std::string(spec.text);
        control.enabled = spec.enabled;
        control.visible = spec.visible;
        control.readOnly = spec.readOnly;
        control.checked = spec.checked;
        control.position = spec.position;
        control.itemIndex = spec.itemIndex;
        // emplace never overwrites, so a repeated name stays bound to its first control. The later
        // control is still shown through Controls() but cannot be found by name.
        byName_.emplace(std::string(spec.name), controls_.size());
        controls_.push_back(std::move(control));
    }
    // Parents come before children in the table, so each parent's tab and group are known.
    for (Control& control : controls_) {
        // A control whose parent is not the name of a control keeps the tab and group it was built
        // with.
        const auto parent = byName_.find(control.spec->parent);
        if (parent == byName_.end()) {
            continue;
        }
        const Control& above = controls_[parent->second];
        // A child of a tab sheet takes that sheet as its tab. Any other child inherits its
        // parent's tab. It takes the parent as its group when the parent is a group box or radio
        // group, and otherwise inherits the parent's group. For example, an edit in a group box on
        // a sheet gets that sheet and that box.
        if (above.kind() == ControlKind::TabSheet) {
            control.tab = above.name();
        } else {
            control.tab = above.tab;
            control.group = IsGroup(above.kind()) ? above.name() : above.group;
        }
    }
}

// ---- Start-up and close ----

void TForm1::FormCreate() {
    // The fields go back to their initial values before loading. LoadSettings then changes them
    // only through the handlers it runs.
    Keta1_ = 2;
    keta2_ = 4;
    keta3_ = 2;
    Marume1_ = 1;
    Marume2_ = 1;
    Marume3_ = 1;
    // Without a settings location, the table's values and these fields stay as they are.
    if (settings_) {
        LoadSettings(settings_->readFile);
    }
    // Edit8 is always rebuilt from UpDown3's position after loading, so it follows the loaded
    // exponent rather than any stored text.
    ChangeText("Edit8", PowerOfTenText(PositionOf("UpDown3")));
    // A multiplier typed in an earlier run is not kept; only its exponent is.
    ChangeText("Edit17", PowerOfTenText(PositionOf("UpDown5")));
    // The page is reset after loading and the view is told, so a front end always starts on the
    // first page.
    activePage_ = kFirstPage;
    view_.ActivePageChanged(activePage_);
}

// A palette without a location saves nothing on close.
void TForm1::FormDestroy() {
    if (!settings_) {
        return;
    }
    // Any std::exception from making the folder or saving ends in the default error box instead of
    // leaving the close.
    try {
        if (settings_->createFolder) {
            // A folder that cannot be made fails the save below, which reports it.
            const std::filesystem::path folder = settings_->writeFile.parent_path();
            // The error_code overloads keep the filesystem calls from throwing here. A failure
            // shows up later, when SaveSettings throws.
            std::error_code ignored;
            // create_directories returns false when it made nothing. Permissions are therefore
            // replaced only on a folder this call created, and an existing folder keeps its own.
            if (!std::filesystem::exists(folder, ignored) &&
                std::filesystem::create_directories(folder, ignored)) {
                // Personal configuration folders are private to their owner.
                std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::replace, ignored);
            }
        }
        SaveSettings(settings_->writeFile);
    } catch (const std::exception& e) {
        ShowDefaultError(e.what());
    }
}

// ---- Handlers ----

void TForm1::UpDown1Click() {
    // These handlers copy a position into the field that the Keta getters return. The getters read
    // the field, not the up-down.
    keta3_ = PositionOf("UpDown1");
}
void TForm1::UpDown2Click() {
    Keta1_ = PositionOf("UpDown2");
}
void TForm1::UpDown6Click() {
    keta2_ = PositionOf("UpDown6");
}

// The scale edit is rewritten from its exponent every time the up-down moves, which replaces
// anything typed into Edit8.
void TForm1::UpDown3Click() {
    ChangeText("Edit8", PowerOfTenText(PositionOf("UpDown3")));
}
void TForm1::UpDown5Click() {
    ChangeText("Edit17", PowerOfTenText(PositionOf("UpDown5")));
}

// Each rounding handler passes the first button of its group. The field keeps its old value when
// no button of the group is checked.
void TForm1::RadioButton1Click() {
    Marume1_ = CheckedCode(*this, 1, Marume1_);
}
void TForm1::RadioButton4Click() {
    Marume2_ = CheckedCode(*this, 4, Marume2_);
}
void TForm1::RadioButton7Click() {
    Marume3_ = CheckedCode(*this, 7, Marume3_);
}

void TForm1::RadioGroup1Click() {
    // Item 0 enables Label10 and Edit11 and disables Label19 and Edit20; any other item does the
    // reverse. TableWidths reads the same edit that this leaves enabled.
    const bool heron = Find("RadioGroup1").itemIndex == 0;
    ChangeText("TabSheet2", heron ? kHeronTabCaption : kSanshaTabCaption);
    ChangeEnabled("Label19", !heron);
    ChangeEnabled("Edit20", !heron);
    ChangeEnabled("Label10", heron);
    ChangeEnabled("Edit11", heron);
}

void TForm1::CheckBox3Click() {
    // The arrow size edit is enabled only while CheckBox3 is checked.
    ChangeEnabled("Edit14", CheckedOf("CheckBox3"));
}

// Setting key to 0 marks the key as swallowed for the caller. Other keys pass through unchanged.
void TForm1::Edit1KeyPress(char32_t& key) {
    if (key == kCarriageReturn) {
        key = 0;
        view_.FocusControl("Edit2");
    }
}

void TForm1::Edit2KeyPress(char32_t& key) {
    if (key == kCarriageReturn) {
        key = 0;
        view_.FocusControl("Button1");  // focus only: the base-line tool is not started
    }
}

// Handler names come from the table's onClick column. An unknown name, or a row without a handler,
// does nothing, so every row can be passed here.
void TForm1::RunHandler(std::string_view handler) {
    using Handler = void (TForm1::*)();
    // Built once, on the first call, and shared by every palette.
    static const std::map<std::string_view, Handler> kHandlers = {
        {"UpDown1Click", &TForm1::UpDown1Click},
        {"UpDown2Click", &TForm1::UpDown2Click},
        {"UpDown3Click", &TForm1::UpDown3Click},
        {"UpDown5Click", &TForm1::UpDown5Click},
        {"UpDown6Click", &TForm1::UpDown6Click},
        {"RadioButton1Click", &TForm1::RadioButton1Click},
        {"RadioButton4Click", &TForm1::RadioButton4Click},
        {"RadioButton7Click", &TForm1::RadioButton7Click},
        {"RadioGroup1Click", &TForm1::RadioGroup1Click},
        {"CheckBox3Click", &TForm1::CheckBox3Click},
    };
    const auto found = kHandlers.find(handler);
    if (found != kHandlers.end()) {
        (this->*found->second)();
    }
}

// ---- Controls ----

const Control& TForm1::Find(std::string_view name) const {
    // byName_ takes string_view keys directly through its transparent hash and equal_to<>, so no
    // string is built for the lookup.
    const auto found = byName_.find(name);
    if (found == byName_.end()) {
        throw ControlError("no control named " + Quoted(name));
    }
    return controls_[found->second];
}

Control& TForm1::Mutable(std::string_view name) {
    // Pointer subtraction turns the const reference from Find into an index, giving write access
    // without const_cast. An unknown name throws as in Find.
    return controls_[&Find(name) - controls_.data()];
}

// The kind is checked before the state. A hidden edit of the wrong kind therefore reports its
// kind.
const Control& TForm1::UserControl(std::string_view name, ControlKind kind) const {
    const Control& control = Find(name);
    if (control.kind() != kind) {
        throw ControlError(Quoted(name) + " is not a control of that kind");
    }
    if (!control.visible || !control.enabled || control.readOnly) {
        throw ControlError(Quoted(name) + " cannot be changed by the user now");
    }
    return control;
}

void TForm1::Notify(const Control& control) {
    view_.ControlChanged(control);
}

// Each Change method notifies only when the value really differs, as PaletteView requires for
// ControlChanged.
void TForm1::ChangeText(std::string_view name, std::string_view text) {
    Control& control = Mutable(name);
    if (control.text != text) {
        control.text = std::string(text);
        Notify(control);
    }
}

void TForm1::ChangeEnabled(std::string_view name, bool enabled) {
    Control& control = Mutable(name);
    if (control.enabled != enabled) {
        control.enabled = enabled;
        Notify(control);
    }
}

void TForm1::ChangeChecked(std::string_view name, bool checked) {
    Control& control = Mutable(name);
    if (control.checked != checked) {
        control.checked = checked;
        Notify(control);
    }
}

// Checking a radio button unchecks the others of its group.
void TForm1::CheckRadio(std::string_view name) {
    // A radio button's group is the set of buttons with the same table parent. Each other checked
    // button is unchecked and notified before the named one is checked. Checking an already
    // checked button sends no notice for it.
    const std::string_view parent = Find(name).spec->parent;
    for (Control& other : controls_) {
        if (other.kind() == ControlKind::RadioButton && other.spec->parent == parent &&
            other.name() != name && other.checked) {
            other.checked = false;
            Notify(other);
        }
    }
    ChangeChecked(name, true);
}

// The attached edit shows the position, as the up-down control writes it into its buddy.
void TForm1::ChangePosition(std::string_view name, int position) {
    Control& control = Mutable(name);
    // For example, with a range of 0 to 10, a position of 15 becomes 10.
    position = std::clamp(position, control.spec->min, control.spec->max);
    if (control.position != position) {
        control.position = position;
        Notify(control);
    }
    // The associated edit is rewritten even when the position did not change, so text typed over
    // it is replaced by the position.
    if (!control.spec->associate.empty()) {
        ChangeText(control.spec->associate, std::to_string(position));
    }
}

void TForm1::ChangeItemIndex(std::string_view name, int index) {
    Control& control = Mutable(name);
    // The index is stored without a range check.
    if (control.itemIndex != index) {
        control.itemIndex = index;
        Notify(control);
    }
}

const std::string& TForm1::TextOf(std::string_view name) const {
    return Find(name).text;
}

double TForm1::NumberOf(std::string_view name) const {
    // The text is parsed on every call, so readers see the edit as it stands now.
    return ParseFieldNumber(TextOf(name));
}

bool TForm1::CheckedOf(std::string_view name) const {
    return Find(name).checked;
}

int TForm1::PositionOf(std::string_view name) const {
    return Find(name).position;
}

}  // namespace app
