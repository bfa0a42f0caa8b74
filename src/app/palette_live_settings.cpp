// What the operations read from the palette: its fields parsed when asked, and its services.
#include "app/number_text.h"
#include "app/palette_form.h"

namespace app {

// ---- cad::Palette ----

double TForm1::ScaleFactor() const {
    // Each getter parses or reads its control when called. An operation therefore sees the current
    // text of each field, not a copy made earlier.
    return NumberOf("Edit8");
}
double TForm1::SideMultiplier() const {
    return NumberOf("Edit17");
}
double TForm1::SideTextHeight() const {
    return NumberOf("Edit3");
}
double TForm1::NumberTextHeight() const {
    return NumberOf("Edit5");
}
double TForm1::NumberRadius() const {
    return NumberOf("Edit6");
}
double TForm1::TableTextHeight() const {
    return NumberOf("Edit9");
}
double TForm1::TableRowHeight() const {
    return NumberOf("Edit10");
}
std::string TForm1::TableWidths() const {
    // Item 0 of RadioGroup1 reads Edit11 and any other item reads Edit20. These are the same edits
    // that RadioGroup1Click enables.
    return TextOf(AreaMethod() == 0 ? "Edit11" : "Edit20");
}
std::string TForm1::TextLayer() const {
    return TextOf("Edit12");
}
std::string TForm1::SideLayer() const {
    return TextOf("Edit15");
}
std::string TForm1::HeightLayer() const {
    return TextOf("Edit19");
}
double TForm1::RotationAngleDegrees() const {
    return NumberOf("Edit13");
}
double TForm1::ArrowSize() const {
    return NumberOf("Edit14");
}
bool TForm1::LeaderArrow() const {
    return CheckedOf("CheckBox3");
}
double TForm1::SideA() const {
    return NumberOf("Edit1");
}
double TForm1::SideB() const {
    return NumberOf("Edit2");
}
bool TForm1::AutoSide() const {
    return CheckedOf("CheckBox1");
}
int TForm1::AreaMethod() const {
    return Find("RadioGroup1").itemIndex;
}
bool TForm1::AllData() const {
    return CheckedOf("CheckBox2");
}
// The counter lives in UpDown4's position. SetCounter goes through ChangePosition, so the value is
// held to the control's range and the associated edit is rewritten.
int TForm1::Counter() const {
    return PositionOf("UpDown4");
}
void TForm1::SetCounter(int position) {
    ChangePosition("UpDown4", position);
}
void TForm1::SetButton9Enabled(bool enabled) {
    // The view is notified only when the enabled state actually flips.
    ChangeEnabled("Button9", enabled);
}

// These services only forward to the view; the palette keeps no state for them.
void TForm1::ShowMessage(const std::string& caption, const std::string& text) {
    view_.ShowMessageBox(caption, text);
}

void TForm1::ProcessEvents() {
    view_.ProcessEvents();
}
void TForm1::Sleep(int milliseconds) {
    view_.Sleep(milliseconds);
}

}  // namespace app
