// The palette's user actions, button dispatch and script access.
#include <algorithm>
#include <cstdio>

#include "app/app_texts.h"
#include "app/number_text.h"
#include "app/palette_form.h"

namespace app {
namespace {

std::string Quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

// Seventeen significant digits for each of x, y and z, joined by commas.
std::string FormatPoint(const geom::TAcadPoint& p) {
    char text[96];
    std::snprintf(text, sizeof text, "%.17Lg,%.17Lg,%.17Lg", p.x, p.y, p.z);
    return text;
}

}  // namespace

// ---- User actions ----

void TForm1::SetText(std::string_view edit, std::string_view text) {
    UserControl(edit, ControlKind::Edit);
    ChangeText(edit, text);
    // An up-down reads its buddy's text: a whole number within range becomes its position.
    for (Control& upDown : controls_) {
        // Checks every up-down whose buddy is this edit. With min 0 and max 99, "12" sets position
        // 12 and notifies; "abc" or "150" leaves it alone. No click handler runs here.
        if (upDown.kind() == ControlKind::UpDown && upDown.spec->associate == edit) {
            const std::optional<int> value = ParseInteger(text);
            if (value && *value >= upDown.spec->min && *value <= upDown.spec->max &&
                *value != upDown.position) {
                upDown.position = *value;
                Notify(upDown);
            }
        }
    }
}

void TForm1::SetPosition(std::string_view upDown, int position) {
    const Control& control = UserControl(upDown, ControlKind::UpDown);
    // The new position is stored first, so the click handler reads it.
    ChangePosition(upDown, position);
    RunHandler(control.spec->onClick);
}

void TForm1::SetChecked(std::string_view checkOrRadio, bool checked) {
    const Control& control = Find(checkOrRadio);
    if (control.kind() == ControlKind::RadioButton) {
        UserControl(checkOrRadio, ControlKind::RadioButton);
        // A radio button can only be cleared by checking another one in its group.
        if (!checked) {
            throw ControlError(Quoted(checkOrRadio) +
                               " is unchecked by checking another button of its group");
        }
        CheckRadio(checkOrRadio);
    } else {
        UserControl(checkOrRadio, ControlKind::CheckBox);
        ChangeChecked(checkOrRadio, checked);
    }
    RunHandler(control.spec->onClick);
}

void TForm1::SetItemIndex(std::string_view radioGroup, int index) {
    const Control& control = UserControl(radioGroup, ControlKind::RadioGroup);
    // For example, a group of three items accepts 0, 1 or 2 only.
    if (index < 0 || index >= static_cast<int>(control.spec->items.size())) {
        throw ControlError(Quoted(radioGroup) + " has no item " + std::to_string(index));
    }
    // As with the toolkit's radio group, only a change of item clicks.
    if (index != control.itemIndex) {
        ChangeItemIndex(radioGroup, index);
        RunHandler(control.spec->onClick);
    }
}

// Only the two named key handlers are dispatched; any other edit's key runs nothing. The result is
// whether key is still non-zero after any handler ran.
bool TForm1::KeyPress(std::string_view edit, char32_t key) {
    const Control& control = UserControl(edit, ControlKind::Edit);
    if (control.spec->onKeyPress == "Edit1KeyPress") {
        Edit1KeyPress(key);
    } else if (control.spec->onKeyPress == "Edit2KeyPress") {
        Edit2KeyPress(key);
    }
    return key != 0;
}

void TForm1::SetActivePage(std::string_view page) {
    if (Find(page).kind() != ControlKind::TabSheet) {
        throw ControlError(Quoted(page) + " is not a tab");
    }
    // Choosing the page already shown sends the view nothing.
    if (activePage_ != page) {
        activePage_ = std::string(page);
        view_.ActivePageChanged(activePage_);
    }
}

// The front end moved the window; it needs no notice of its own move.
void TForm1::SetWindowPosition(int left, int top) {
    left_ = left;
    top_ = top;
}

// ---- Dispatch ----

bool TForm1::Press(std::string_view nameOrCaption) {
    // A name is tried first, then the first button whose current caption matches. A name that
    // belongs to a control other than a button throws, even when some button carries that caption.
    const Control* button = nullptr;
    if (const auto found = byName_.find(nameOrCaption); found != byName_.end()) {
        button = &controls_[found->second];
    } else {
        const auto byCaption = std::ranges::find_if(controls_, [&](const Control& control) {
            return control.kind() == ControlKind::Button && control.text == nameOrCaption;
        });
        button = byCaption == controls_.end() ? nullptr : &*byCaption;
    }
    if (button == nullptr || button->kind() != ControlKind::Button) {
        throw ControlError("no button named or captioned " + Quoted(nameOrCaption));
    }
    // An operation waiting for a pick keeps the event loop running: a second press must wait.
    if (!button->enabled || !button->visible || busy_) {
        return false;
    }
    RunOperation(*button);
    return true;
}

void TForm1::RunOperation(const Control& button) {
    // busy_ is cleared on every way out, including the early return and any exception.
    struct BusyGuard {
        bool& busy;
        explicit BusyGuard(bool& flag) : busy(flag) { busy = true; }
        ~BusyGuard() { busy = false; }
    } guard(busy_);

    const auto found = operations_.find(button.name());
    // A missing or empty operation shows the not-built message with the caption and the name.
    // snprintf truncates the message at 256 bytes.
    if (found == operations_.end() || !found->second) {
        char message[256];
        std::snprintf(message, sizeof message, kNotBuiltFormat, button.text.c_str(),
                      std::string(button.name()).c_str());
        ShowDefaultError(message);
        return;
    }
    try {
        // A wrapper set by the front end decides how to run the operation, and receives the button
        // as well.
        if (wrapper_) {
            wrapper_(button, found->second);
        } else {
            found->second();
        }
    } catch (const std::exception& e) {
        ShowDefaultError(e.what());
    } catch (...) {
        ShowDefaultError(std::string(kUnknownError));
    }
}

// Captures the counter's up-down, its Edit16 text, the last triangle and Button9's enabled state.
// RestoreOperationState puts back the same four values.
TForm1::OperationState TForm1::CaptureOperationState() const {
    return {PositionOf("UpDown4"), TextOf("Edit16"), pt3_temp_, Find("Button9").enabled};
}

void TForm1::RestoreOperationState(const OperationState& state) {
    ChangePosition("UpDown4", state.counter);
    ChangeText("Edit16", state.counterText);
    pt3_temp_ = state.lastTriangle;
    ChangeEnabled("Button9", state.flipEnabled);
}

void TForm1::SetOperation(std::string_view button, Operation operation) {
    // The buttons with a click handler in the control table are the ones with an operation.
    const auto found = byName_.find(button);
    // Only buttons with a click handler in the control table accept an operation. A second call
    // for the same button replaces the first.
    if (found == byName_.end() || controls_[found->second].kind() != ControlKind::Button ||
        controls_[found->second].spec->onClick.empty()) {
        throw ControlError(Quoted(button) + " starts no operation");
    }
    operations_[std::string(button)] = std::move(operation);
}

void TForm1::ShowDefaultError(const std::string& message) {
    view_.ShowErrorBox(std::string(kApplicationTitle), WithFullStop(message));
}

// ---- Script access ----

void TForm1::Set(std::string_view name, std::string_view value) {
    // The value is read by the control's kind. The flag and number checks run only in their own
    // case, so Set("UpDown4", "7") becomes SetPosition with 7, while "x" there throws.
    const Control& control = Find(name);
    const auto flag = [&]() {
        if (value != "0" && value != "1") {
            throw ControlError(Quoted(name) + " takes 1 or 0, not " + Quoted(value));
        }
        return value == "1";
    };
    const auto number = [&]() {
        const std::optional<int> parsed = ParseInteger(value);
        if (!parsed) {
            throw ControlError(Quoted(name) + " takes a whole number, not " + Quoted(value));
        }
        return *parsed;
    };
    switch (control.kind()) {
        case ControlKind::Edit:
            SetText(name, value);
            break;
        case ControlKind::UpDown:
            SetPosition(name, number());
            break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            SetChecked(name, flag());
            break;
        case ControlKind::RadioGroup:
            SetItemIndex(name, number());
            break;
        default:
            throw ControlError(Quoted(name) + " holds no value to set");
    }
}

std::string TForm1::Get(std::string_view name) const {
    // These field names are checked before any control, so they never reach Find.
    const std::map<std::string_view, int> fields = {
        {"Keta1", Keta1_},     {"keta2", keta2_},     {"keta3", keta3_},
        {"Marume1", Marume1_}, {"Marume2", Marume2_}, {"Marume3", Marume3_},
    };
    if (const auto field = fields.find(name); field != fields.end()) {
        return std::to_string(field->second);
    }
    if (name == "pt3_temp") {
        // The last triangle is given as its three points, separated by spaces.
        return FormatPoint(pt3_temp_.p1) + " " + FormatPoint(pt3_temp_.p2) + " " +
               FormatPoint(pt3_temp_.p3);
    }
    const Control& control = Find(name);
    switch (control.kind()) {
        case ControlKind::UpDown:
            return std::to_string(control.position);
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            return control.checked ? "1" : "0";
        case ControlKind::RadioGroup:
            return std::to_string(control.itemIndex);
        // Edits, labels, buttons and every other kind give their text.
        default:
            return control.text;
    }
}

}  // namespace app
