// The palette's handlers, user actions, script access and button dispatch.
#include "app/palette_form.h"

#include <gtest/gtest.h>

#include <map>

#include "app/headless_view.h"
#include "cad/automation.h"

namespace app {
namespace {

// Each test starts from a form over a HeadlessView with FormCreate already run, so it sees the
// designed values; view is declared before form because form is constructed from it.
class PaletteFormTest : public ::testing::Test {
  protected:
    PaletteFormTest() { form.FormCreate(); }

    // Keeps only error-box notices, in the order the view recorded them, so other notices do not
    // disturb the comparisons.
    std::vector<Notice> Errors() const {
        std::vector<Notice> errors;
        for (const Notice& notice : view.notices) {
            if (notice.kind == Notice::Kind::Error) {
                errors.push_back(notice);
            }
        }
        return errors;
    }

    HeadlessView view;
    TForm1 form{view};
};

// The single error box the form is expected to raise: kind Error, the palette's fixed caption, and
// the given text.
Notice ErrorBox(const std::string& text) {
    return {Notice::Kind::Error, "Acad_Korvo 2023", text};
}

// After FormCreate the window sits at the designed position, the first page is TabSheet2 with its
// designed caption, and Get reports everything as text: checked state as "1" or "0", up-down
// positions and RadioGroup1's item index as numbers, and the Keta and Marume fields by name.
TEST_F(PaletteFormTest, OpensOnTheDesignedValues) {
    EXPECT_EQ(form.Left(), 589);
    EXPECT_EQ(form.Top(), 336);
    EXPECT_EQ(form.ActivePage(), "TabSheet2");
    EXPECT_EQ(form.Find("TabSheet2").text, " ﾍﾛﾝ ");
    for (const auto& [name, value] : std::map<std::string, std::string>{{"Edit8", "1000"},
                                                                        {"Edit17", "1000"},
                                                                        {"Keta1", "2"},
                                                                        {"keta2", "4"},
                                                                        {"keta3", "2"},
                                                                        {"Marume1", "1"},
                                                                        {"Marume2", "1"},
                                                                        {"Marume3", "1"},
                                                                        {"RadioButton2", "1"},
                                                                        {"RadioButton5", "1"},
                                                                        {"RadioButton8", "1"},
                                                                        {"Edit14", "400"},
                                                                        {"UpDown4", "1"},
                                                                        {"RadioGroup1", "0"}}) {
        EXPECT_EQ(form.Get(name), value) << name;
    }
    // Button9 and Edit20 start disabled; later tests enable them.
    EXPECT_FALSE(form.Find("Button9").enabled);
    EXPECT_FALSE(form.Find("Edit20").enabled);
}

// expected pairs a name passed to Get with the text it should then give.
struct StepCase {
    const char* name;
    const char* upDown;
    int position;
    std::vector<std::pair<std::string, std::string>> expected;
};

// Joins the form fixture with a parameter, so each row runs on a fresh form.
class UpDownStepTest : public PaletteFormTest, public ::testing::WithParamInterface<StepCase> {};

// SetPosition acts as a user moving the up-down, so its handler runs and may clamp the position
// and update the field and the associated edit.
TEST_P(UpDownStepTest, SetsFieldAndEditWithinRange) {
    form.SetPosition(GetParam().upDown, GetParam().position);
    for (const auto& [name, value] : GetParam().expected) {
        EXPECT_EQ(form.Get(name), value) << name;
    }
}

// Keta1 is held to 0..6: position 7 is pulled back to 6 on the up-down itself and -1 becomes 0.
// UpDown6 touches only keta2, leaving Keta1 at 2. UpDown3 position p makes Edit8 show 10 to the p
// (2 gives 100) and stops at 3, so 4 gives 1000; UpDown5 does the same for Edit17 (1 gives 10);
// UpDown4 stops at 1000 and copies into Edit16.
INSTANTIATE_TEST_SUITE_P(
    Handlers, UpDownStepTest,
    ::testing::Values(
        StepCase{"Keta1Top", "UpDown2", 6, {{"Keta1", "6"}, {"Edit7", "6"}}},
        StepCase{"Keta1PastTop", "UpDown2", 7, {{"Keta1", "6"}, {"UpDown2", "6"}}},
        StepCase{"Keta1BelowZero", "UpDown2", -1, {{"Keta1", "0"}, {"Edit7", "0"}}},
        StepCase{"Keta2", "UpDown6", 0, {{"keta2", "0"}, {"Edit18", "0"}, {"Keta1", "2"}}},
        StepCase{"Keta3", "UpDown1", 5, {{"keta3", "5"}, {"Edit4", "5"}}},
        StepCase{"ScaleOne", "UpDown3", 0, {{"Edit8", "1"}, {"Edit23", "0"}}},
        StepCase{"ScaleHundred", "UpDown3", 2, {{"Edit8", "100"}}},
        StepCase{"ScaleStopsAtThree", "UpDown3", 4, {{"Edit8", "1000"}, {"UpDown3", "3"}}},
        StepCase{"Multiplier", "UpDown5", 1, {{"Edit17", "10"}, {"Edit24", "1"}}},
        StepCase{"CounterLimit", "UpDown4", 1001, {{"UpDown4", "1000"}, {"Edit16", "1000"}}}),
    [](const auto& row) { return row.param.name; });

// The three Marume values expected after checking one button.
struct RoundingCase {
    const char* name;
    const char* button;
    int marume1;
    int marume2;
    int marume3;
};

class RoundingTest : public PaletteFormTest, public ::testing::WithParamInterface<RoundingCase> {};

// Checking a button changes only the Marume field of its own group: within each group of three,
// the first, second and third button give 0, 1 and 2, so RadioButton3 sets Marume1 to 2 and
// RadioButton4 sets Marume2 to 0 while the other fields stay at 1.
TEST_P(RoundingTest, OnlyItsGroupChanges) {
    form.SetChecked(GetParam().button, true);
    EXPECT_EQ(form.Marume1(), GetParam().marume1);
    EXPECT_EQ(form.Marume2(), GetParam().marume2);
    EXPECT_EQ(form.Marume3(), GetParam().marume3);
}

INSTANTIATE_TEST_SUITE_P(Handlers, RoundingTest,
                         ::testing::Values(RoundingCase{"LengthTruncate", "RadioButton1", 0, 1, 1},
                                           RoundingCase{"LengthRoundUp", "RadioButton3", 2, 1, 1},
                                           RoundingCase{"AreaRoundUp", "RadioButton6", 1, 2, 1},
                                           RoundingCase{"AreaTruncate", "RadioButton4", 1, 0, 1},
                                           RoundingCase{"TotalRoundUp", "RadioButton9", 1, 1, 2},
                                           RoundingCase{"TotalHalfUp", "RadioButton8", 1, 1, 1}),
                         [](const auto& row) { return row.param.name; });

// Checking RadioButton6 clears 4 and 5 of its own group, while the checked buttons of the other
// groups, 2 and 8, keep their check.
TEST_F(PaletteFormTest, CheckingARadioButtonUnchecksItsGroupOnly) {
    form.SetChecked("RadioButton6", true);
    EXPECT_EQ(form.Get("RadioButton5"), "0");
    EXPECT_EQ(form.Get("RadioButton4"), "0");
    EXPECT_EQ(form.Get("RadioButton2"), "1");
    EXPECT_EQ(form.Get("RadioButton8"), "1");
}

// Item 1 of RadioGroup1 relabels the first tab, enables Edit20 and Label19, disables Edit11 and
// Label10, and makes TableWidths and AreaMethod answer for that method from the four-width list;
// item 0 switches back to the five-width list.
TEST_F(PaletteFormTest, MethodSwitchesTabCaptionAndWidthFields) {
    form.SetItemIndex("RadioGroup1", 1);
    EXPECT_EQ(form.Find("TabSheet2").text, " 三斜");
    EXPECT_TRUE(form.Find("Edit20").enabled);
    EXPECT_TRUE(form.Find("Label19").enabled);
    EXPECT_FALSE(form.Find("Edit11").enabled);
    EXPECT_FALSE(form.Find("Label10").enabled);
    EXPECT_EQ(form.TableWidths(), "1500,3000,3000,4500");
    EXPECT_EQ(form.AreaMethod(), 1);

    form.SetItemIndex("RadioGroup1", 0);
    EXPECT_EQ(form.Find("TabSheet2").text, " ﾍﾛﾝ");  // without the designed trailing blank
    EXPECT_FALSE(form.Find("Edit20").enabled);
    EXPECT_TRUE(form.Find("Edit11").enabled);
    EXPECT_EQ(form.TableWidths(), "1500,3000,3000,3000,4500");
}

// One check box drives both LeaderArrow and whether Edit14 can be edited.
TEST_F(PaletteFormTest, ArrowCheckBoxEnablesArrowSize) {
    form.SetChecked("CheckBox3", false);
    EXPECT_FALSE(form.Find("Edit14").enabled);
    EXPECT_FALSE(form.LeaderArrow());
    form.SetChecked("CheckBox3", true);
    EXPECT_TRUE(form.Find("Edit14").enabled);
}

// KeyPress returns whether the key should still go on to the control: a digit passes and moves no
// focus, while Enter (13) is swallowed in Edit1, moving focus to Edit2, and in Edit2, moving it to
// Button1 without pressing it.
TEST_F(PaletteFormTest, EnterMovesFromSideAToSideBToTheBaseLineButton) {
    int baseLineRuns = 0;
    form.SetOperation("Button1", [&] { ++baseLineRuns; });
    EXPECT_TRUE(form.KeyPress("Edit1", U'5'));
    EXPECT_EQ(view.focused, "");
    EXPECT_FALSE(form.KeyPress("Edit1", 13));
    EXPECT_EQ(view.focused, "Edit2");
    EXPECT_FALSE(form.KeyPress("Edit2", 13));
    EXPECT_EQ(view.focused, "Button1");
    EXPECT_EQ(baseLineRuns, 0);
    EXPECT_TRUE(form.KeyPress("Edit3", 13));  // other fields keep their Enter
}

// Edit16's text becomes the counter only when it is an integer within the up-down's range: "abc"
// and 2000, past the 1000 limit, leave 25 in place. SetCounter goes the other way and writes
// Edit16.
TEST_F(PaletteFormTest, TypedCounterBecomesThePositionWhenValid) {
    form.SetText("Edit16", "25");
    EXPECT_EQ(form.Counter(), 25);
    form.SetText("Edit16", "abc");
    EXPECT_EQ(form.Counter(), 25);
    form.SetText("Edit16", "2000");
    EXPECT_EQ(form.Counter(), 25);
    form.SetCounter(7);
    EXPECT_EQ(form.Get("Edit16"), "7");
}

// Getters parse the field text on each call, so a changed Edit3 shows at once, and an unparsable
// Edit17 throws cad::BadNumber only when SideMultiplier reads it.
TEST_F(PaletteFormTest, OperationsReadFieldsWhenAsked) {
    EXPECT_DOUBLE_EQ(form.ScaleFactor(), 1000.0);
    EXPECT_DOUBLE_EQ(form.SideMultiplier(), 1000.0);
    EXPECT_DOUBLE_EQ(form.SideTextHeight(), 300.0);
    EXPECT_DOUBLE_EQ(form.NumberTextHeight(), 400.0);
    EXPECT_DOUBLE_EQ(form.NumberRadius(), 500.0);
    EXPECT_DOUBLE_EQ(form.TableTextHeight(), 400.0);
    EXPECT_DOUBLE_EQ(form.TableRowHeight(), 800.0);
    EXPECT_DOUBLE_EQ(form.RotationAngleDegrees(), 180.0);
    EXPECT_DOUBLE_EQ(form.ArrowSize(), 400.0);
    EXPECT_DOUBLE_EQ(form.SideA(), 8.0);
    EXPECT_DOUBLE_EQ(form.SideB(), 10.0);
    EXPECT_EQ(form.TextLayer(), "H_TEXT");
    EXPECT_EQ(form.SideLayer(), "H_HEN");
    EXPECT_EQ(form.HeightLayer(), "H_TAKASA");
    EXPECT_TRUE(form.AutoSide());
    EXPECT_TRUE(form.AllData());

    form.SetText("Edit3", "2.5");
    EXPECT_DOUBLE_EQ(form.SideTextHeight(), 2.5);
    form.SetText("Edit17", "abc");  // not checked when typed
    EXPECT_THROW(form.SideMultiplier(), cad::BadNumber);
}

TEST_F(PaletteFormTest, LastBaseTriangleIsAField) {
    // The triangle is stored as text in the pt3_temp field, points separated by blanks and
    // coordinates by commas, 3.5L written as 3.5; LastBaseTriangle parses it back, so p3.z is 7.
    form.SetLastBaseTriangle({{1, 2, 0}, {3.5L, 4, 0}, {5, 6, 7}});
    EXPECT_EQ(form.Get("pt3_temp"), "1,2,0 3.5,4,0 5,6,7");
    EXPECT_EQ(form.LastBaseTriangle().p3.z, 7.0L);
}

// Press looks a button up by name or by caption, runs its registered operation and returns true; a
// run that throws nothing adds no notice.
TEST_F(PaletteFormTest, PressRunsTheRegisteredOperationByNameOrCaption) {
    std::vector<std::string> ran;
    form.SetOperation("Button12", [&] { ran.push_back("divide"); });
    form.SetOperation("Button10", [&] { ran.push_back("auto"); });
    EXPECT_TRUE(form.Press("分割"));
    EXPECT_TRUE(form.Press("Button10"));
    EXPECT_EQ(ran, (std::vector<std::string>{"divide", "auto"}));
    EXPECT_TRUE(view.notices.empty());
}

// A button with no operation registered still counts as pressed, but yields one error box naming
// both its caption and its name.
TEST_F(PaletteFormTest, AnOperationNotBuiltSaysSo) {
    EXPECT_TRUE(form.Press("群選択"));
    EXPECT_EQ(Errors(), std::vector<Notice>{
                            ErrorBox("「群選択」(Button13) の処理はまだ組み込まれていません.")});
}

// body runs inside Button11's operation; shown is the error-box text it must cause.
struct EscapeCase {
    const char* name;
    std::function<void(TForm1&)> body;
    const char* shown;
};

class EscapingErrorTest : public PaletteFormTest,
                          public ::testing::WithParamInterface<EscapeCase> {};

// Press catches whatever leaves the operation, reports it as one error box and returns true
// instead of rethrowing; the text passes through the full-stop rule.
TEST_P(EscapingErrorTest, ReachesTheDefaultErrorBoxOnce) {
    form.SetText("Edit3", "abc");
    form.SetOperation("Button11", [&] { GetParam().body(form); });
    EXPECT_TRUE(form.Press("Button11"));
    EXPECT_EQ(Errors(), std::vector<Notice>{ErrorBox(GetParam().shown)});
    // The palette stays usable.
    form.SetOperation("Button11", [] {});
    EXPECT_TRUE(form.Press("Button11"));
    EXPECT_EQ(Errors().size(), 1u);
}

// The field getter throws BadNumber because Edit3 holds "abc"; the automation message gains a full
// stop; "Failed." keeps its single stop; a thrown int, not derived from std::exception, gets a
// fixed generic message.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, EscapingErrorTest,
    ::testing::Values(
        EscapeCase{"BadField", [](TForm1& f) { f.SideTextHeight(); },
                   "'abc' は数値ではありません."},
        EscapeCase{"Automation", [](TForm1&) { throw cad::AutomationError("Object not found"); },
                   "Object not found."},
        EscapeCase{"EndsInFullStop", [](TForm1&) { throw std::runtime_error("Failed."); },
                   "Failed."},
        EscapeCase{"NotAnException", [](TForm1&) { throw 42; }, "不明なエラーが発生しました."}),
    [](const auto& row) { return row.param.name; });

// Press on a disabled button returns false and runs nothing; after SetButton9Enabled(true) the
// same caption runs the operation, while the last button pressed stays disabled.
TEST_F(PaletteFormTest, DisabledButtonDoesNothingUntilEnabled) {
    int flips = 0;
    form.SetOperation("Button9", [&] { ++flips; });
    EXPECT_FALSE(form.Press("a-b反転"));
    form.SetButton9Enabled(true);
    EXPECT_TRUE(form.Press("a-b反転"));
    EXPECT_EQ(flips, 1);
    EXPECT_FALSE(form.Press("戻す"));  // disabled for good
}

// Press is refused while another operation runs: the nested Press returns false and Button3's
// operation never runs, yet a direct press after Button4 finishes works, so the guard is released.
TEST_F(PaletteFormTest, NoSecondOperationWhileOneRuns) {
    bool inner = true;
    int tableRuns = 0;
    form.SetOperation("Button3", [&] { ++tableRuns; });
    form.SetOperation("Button4", [&] { inner = form.Press("Button3"); });
    EXPECT_TRUE(form.Press("Button4"));
    EXPECT_FALSE(inner);
    EXPECT_EQ(tableRuns, 0);
    EXPECT_TRUE(form.Press("Button3"));
    EXPECT_EQ(tableRuns, 1);
}

// Only command buttons take operations: Button7 is refused like an edit, and Press throws
// ControlError for a name or caption that is not a button, rather than returning false as for a
// disabled one.
TEST_F(PaletteFormTest, OperationsOnlyForCommandButtons) {
    EXPECT_THROW(form.SetOperation("Button7", [] {}), ControlError);
    EXPECT_THROW(form.SetOperation("Edit1", [] {}), ControlError);
    EXPECT_THROW(form.Press("Edit1"), ControlError);
    EXPECT_THROW(form.Press("存在しない"), ControlError);
}

// One Set call and the Get text expected afterwards.
struct SetCase {
    const char* name;
    const char* control;
    const char* value;
    const char* read;      // what Get then gives for `readName`
    const char* readName;  // defaults to the control itself
};

class ScriptSetTest : public PaletteFormTest, public ::testing::WithParamInterface<SetCase> {};

// Set acts as the user would, so setting an up-down or radio button runs the same handlers, and
// the text checked may belong to another control or field.
TEST_P(ScriptSetTest, SetsAsTheUserWould) {
    form.Set(GetParam().control, GetParam().value);
    // A null readName means the control itself is read.
    const char* readName = GetParam().readName ? GetParam().readName : GetParam().control;
    EXPECT_EQ(form.Get(readName), GetParam().read);
}

// For example, UpDown3 set to 1 makes Edit8 read 10, RadioButton3 makes Marume1 2, and
// RadioButton7 unchecks RadioButton8.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptSetTest,
    ::testing::Values(SetCase{"EditText", "Edit3", "0.1", "0.1", nullptr},
                      SetCase{"CounterEdit", "UpDown4", "5", "5", "Edit16"},
                      SetCase{"DigitsRunHandler", "UpDown2", "4", "4", "Keta1"},
                      SetCase{"ScaleRunsHandler", "UpDown3", "1", "10", "Edit8"},
                      SetCase{"CheckBox", "CheckBox1", "0", "0", nullptr},
                      SetCase{"RadioRunsGroupHandler", "RadioButton3", "1", "2", "Marume1"},
                      SetCase{"RadioUnchecksSibling", "RadioButton7", "1", "0", "RadioButton8"},
                      SetCase{"RadioGroup", "RadioGroup1", "1", " 三斜", "TabSheet2"},
                      SetCase{"ArrowOff", "CheckBox3", "0", "0", "CheckBox3"}),
    [](const auto& row) { return row.param.name; });

struct RefusedCase {
    const char* name;
    const char* control;
    const char* value;
};

class ScriptRefusedTest : public PaletteFormTest,
                          public ::testing::WithParamInterface<RefusedCase> {};

// Set must validate before changing anything; the snapshot joins three values the refused cases
// would otherwise alter.
TEST_P(ScriptRefusedTest, ThrowsAndChangesNothing) {
    const std::string before = form.Get("Marume1") + form.Get("CheckBox4") + form.Get("Edit8");
    EXPECT_THROW(form.Set(GetParam().control, GetParam().value), ControlError);
    EXPECT_EQ(form.Get("Marume1") + form.Get("CheckBox4") + form.Get("Edit8"), before);
}

// Refused: unknown names, fields, unchecking a radio button, a check value other than 0 or 1, a
// non-numeric position, an item index RadioGroup1 lacks, a disabled check box, read-only, disabled
// or hidden edits, and buttons.
INSTANTIATE_TEST_SUITE_P(Script, ScriptRefusedTest,
                         ::testing::Values(RefusedCase{"UnknownName", "Edit99", "1"},
                                           RefusedCase{"FieldIsNotSettable", "Keta1", "3"},
                                           RefusedCase{"UncheckRadio", "RadioButton2", "0"},
                                           RefusedCase{"CheckNotZeroOrOne", "CheckBox1", "2"},
                                           RefusedCase{"UpDownNotANumber", "UpDown4", "x"},
                                           RefusedCase{"NoSuchItem", "RadioGroup1", "2"},
                                           RefusedCase{"DisabledCheckBox", "CheckBox4", "0"},
                                           RefusedCase{"ReadOnlyEdit", "Edit8", "5"},
                                           RefusedCase{"DisabledEdit", "Edit20", "1"},
                                           RefusedCase{"HiddenEdit", "Edit23", "1"},
                                           RefusedCase{"Button", "Button1", "1"}),
                         [](const auto& row) { return row.param.name; });

// A front end that mirrors the model from the change notices alone.
class MirrorView final : public PaletteView {
  public:
    void ShowErrorBox(const std::string&, const std::string&) override {}
    void ShowMessageBox(const std::string&, const std::string&) override {}
    void ProcessEvents() override {}
    void Sleep(int) override {}
    void FocusControl(std::string_view) override {}
    // Stores a full copy of the control under its name on each notice, so the map matches the
    // model only if every change is notified.
    void ControlChanged(const Control& control) override {
        mirror[std::string(control.name())] = control;
    }
    void ActivePageChanged(std::string_view) override {}
    void WindowMoved(int, int) override {}
    // Fixed sizes for any placement the form works out from them.
    PixelSize Screen() const override { return {1920, 1080}; }
    PixelSize WindowSize() const override { return {185, 266}; }

    std::map<std::string, Control> mirror;
};

// Compares only the state a front end shows, not the name or spec.
bool SameState(const Control& a, const Control& b) {
    return a.text == b.text && a.enabled == b.enabled && a.visible == b.visible &&
           a.readOnly == b.readOnly && a.checked == b.checked && a.position == b.position &&
           a.itemIndex == b.itemIndex;
}

// The mirror is seeded from Controls() before FormCreate, so start-up values, handler side
// effects, SetCounter, SetButton9Enabled and typed text must all reach ControlChanged for the
// final comparison to hold.
TEST(PaletteFormNotices, AFrontEndCanMirrorEveryChange) {
    MirrorView view;
    TForm1 form(view);
    for (const Control& control : form.Controls()) {
        view.mirror[std::string(control.name())] = control;
    }
    form.FormCreate();
    form.Set("RadioGroup1", "1");
    form.Set("RadioButton6", "1");
    form.Set("UpDown3", "1");
    form.Set("UpDown5", "2");
    form.Set("CheckBox3", "0");
    form.Set("Edit16", "12");
    form.SetCounter(40);
    form.SetButton9Enabled(true);
    form.Set("Edit12", "文字");
    for (const Control& control : form.Controls()) {
        EXPECT_TRUE(SameState(view.mirror.at(std::string(control.name())), control))
            << control.name();
    }
}

}  // namespace
}  // namespace app
