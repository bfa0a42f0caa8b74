// The declarative control table holds together.
#include "app/control_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/headless_view.h"
#include "app/palette_form.h"

namespace app {
namespace {

// Walks the table in order with a set seeded by the form's name, so a spec passes only if its
// parent is the form or an earlier row; insert(...).second is false for a name already seen.
TEST(ControlTable, NamesAreUniqueAndParentsComeFirst) {
    std::set<std::string_view> seen = {kForm.name};
    for (const ControlSpec& spec : ControlTable()) {
        EXPECT_TRUE(seen.contains(spec.parent))
            << spec.name << " before its parent " << spec.parent;
        EXPECT_TRUE(seen.insert(spec.name).second) << spec.name << " twice";
    }
}

// Checked on a built form rather than the bare table, so each up-down's position is the one a
// TForm1 holds after construction, and its associate must be an Edit showing that position as
// decimal text.
TEST(ControlTable, UpDownsAndRadioButtonsAreWiredToRealControls) {
    HeadlessView view;
    const TForm1 form(view);
    for (const Control& control : form.Controls()) {
        if (control.kind() == ControlKind::UpDown) {
            EXPECT_EQ(form.Find(control.spec->associate).kind(), ControlKind::Edit)
                << control.name();
            EXPECT_EQ(form.Find(control.spec->associate).text, std::to_string(control.position));
            EXPECT_LT(control.spec->min, control.spec->max);
        }
        // Radio buttons must be direct children of a GroupBox.
        if (control.kind() == ControlKind::RadioButton) {
            EXPECT_EQ(form.Find(control.spec->parent).kind(), ControlKind::GroupBox);
        }
    }
}

// Table order is page order, so the expected list fixes both the order and the exact captions,
// leading blanks included; kFirstPage must be the first of them.
TEST(ControlTable, TabsInDesignedOrder) {
    std::vector<std::pair<std::string_view, std::string_view>> tabs;
    for (const ControlSpec& spec : ControlTable()) {
        if (spec.kind == ControlKind::TabSheet) {
            tabs.emplace_back(spec.name, spec.text);
        }
    }
    const std::vector<std::pair<std::string_view, std::string_view>> expected = {
        {"TabSheet2", " ﾍﾛﾝ "},
        {"TabSheet3", " 設定1"},
        {"TabSheet4", " 設定2"},
        {"TabSheet1", " ﾂｰﾙ"}};
    EXPECT_EQ(tabs, expected);
    EXPECT_EQ(kFirstPage, "TabSheet2");
}

TEST(ControlTable, EachControlKnowsItsTabAndGroup) {
    HeadlessView view;
    const TForm1 form(view);
    struct Row {
        const char* name;
        const char* tab;
        const char* group;
    };
    // An empty string means none: RadioGroup1 is in no group box, and a TabSheet belongs to no
    // tab.
    for (const Row& row :
         {Row{"Edit16", "TabSheet2", "GroupBox6"}, Row{"RadioGroup1", "TabSheet2", ""},
          Row{"RadioButton5", "TabSheet3", "GroupBox10"}, Row{"Edit20", "TabSheet4", "GroupBox1"},
          Row{"UpDown5", "TabSheet1", "GroupBox3"}, Row{"TabSheet3", "", ""}}) {
        EXPECT_EQ(form.Find(row.name).tab, row.tab) << row.name;
        EXPECT_EQ(form.Find(row.name).group, row.group) << row.name;
    }
}

}  // namespace
}  // namespace app
