// The palette window built from the control table: every control with its caption, hint and
// state, the tab captions, the method switch, Enter moving on, up-downs, fonts, the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <string>
#include <vector>

#include "app/palette_form.h"
#include "app/settings_file.h"
#include "support/row_name.h"
#include "support/scratch_folder.h"
#include "ui/qt/palette_window.h"
#include "ui/qt/render/drawing_font.h"
#include "ui/qt/up_down.h"

namespace {

// Tests the Qt palette window against the form model's control table: captions, hints, enabled and
// hidden state, grouping, tab captions, the method switch, Enter moving focus, up-down stepping,
// fonts, edit sizes, window flags, waiting, the error box and the saved position. Every test makes
// a Palette. Its window is declared before the form because the form is constructed with it; the
// window is then built from the form, and only after that does FormCreate run, so the form's
// start-up code finds its widgets. Tests of focus or clicks first show and activate the window.
// The row-driven suites hold designed values apart from the table, so a changed table fails them.
struct Palette {
    // Only the position test passes a settings location; every other palette is made without one.
    explicit Palette(std::optional<app::SettingsLocation> settings = std::nullopt)
        : form(window, std::move(settings)) {
        window.Build(form);
        form.FormCreate();
    }

    template <class W>
    W* Widget(const std::string& name) {
        // qobject_cast gives null both for an unknown name and for a widget of another type. The
        // EXPECT reports the name and the null is still returned, so callers check it before use.
        W* widget = qobject_cast<W*>(window.ControlWidget(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Shows the window and makes it the active one, so that focus moves as a user sees it.
    void ShowActive() {
        window.show();
        QApplication::setActiveWindow(&window);
        // Waits until the window is really active and fails the test if it never becomes so,
        // because later focus and key checks depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    qt::PaletteWindow window;
    app::TForm1 form;
};

QString Text(std::string_view text) {
    // Converts by explicit length, so the view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// ---- Every control of the table ----

// The widget's caption or text, whichever its kind shows.
QString Caption(QWidget* widget) {
    // QAbstractButton is tried first, so push buttons, check boxes and radio buttons all give
    // their text. A widget of none of these four kinds gives an empty string.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        return group->title();
    }
    return {};
}

TEST(PaletteWindow, EveryControlOfTheTableIsShownAsTheModelHasIt) {
    Palette palette;
    // Each control of the model's table must have a widget whose object name is the control's
    // name.
    for (const app::Control& control : palette.form.Controls()) {
        SCOPED_TRACE(std::string(control.name()));
        QWidget* widget = palette.window.ControlWidget(control.name());
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName(), Text(control.name()));
        // A tab sheet's caption is the tab text held by the page control, not a property of the
        // page widget, so it is checked there and the other checks are skipped.
        if (control.kind() == app::ControlKind::TabSheet) {
            const int index = palette.window.Pages()->indexOf(widget);
            EXPECT_EQ(palette.window.Pages()->tabText(index), Text(control.text));
            continue;
        }
        // Images, up-downs, the page control and speed buttons have no text that Caption can read,
        // so their captions are not compared.
        if (control.kind() != app::ControlKind::Image &&
            control.kind() != app::ControlKind::UpDown &&
            control.kind() != app::ControlKind::PageControl &&
            control.kind() != app::ControlKind::SpeedButton) {
            EXPECT_EQ(Caption(widget), Text(control.text));
        }
        EXPECT_EQ(widget->toolTip(), Text(control.spec->hint));
        EXPECT_EQ(widget->isEnabled(), control.enabled);
        EXPECT_EQ(widget->isHidden(), !control.visible);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_EQ(edit->isReadOnly(), control.readOnly);
        }
        // Only checkable buttons have a checked state to compare; plain push buttons are skipped.
        if (auto* check = qobject_cast<QAbstractButton*>(widget); check && check->isCheckable()) {
            EXPECT_EQ(check->isChecked(), control.checked);
        }
    }
}

// Rows as the palette's design gives them, independent of the table.
struct ControlRow {
    // A row that leaves out enabled and hidden stands for an enabled, shown control.
    std::string name;
    std::string caption;
    std::string hint;
    bool enabled = true;
    bool hidden = false;
};

class DesignedControl : public ::testing::TestWithParam<ControlRow> {};

TEST_P(DesignedControl, HasItsCaptionHintAndState) {
    Palette palette;
    const ControlRow& row = GetParam();
    QWidget* widget = palette.window.ControlWidget(row.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(Caption(widget), QString::fromStdString(row.caption));
    EXPECT_EQ(widget->toolTip(), QString::fromStdString(row.hint));
    EXPECT_EQ(widget->isEnabled(), row.enabled);
    EXPECT_EQ(widget->isHidden(), row.hidden);
}

// Rows that end in false are disabled controls; the last two, with a fifth value of true, are
// hidden ones.
INSTANTIATE_TEST_SUITE_P(
    PaletteWindow, DesignedControl,
    ::testing::ValuesIn(std::vector<ControlRow>{
        {"Button10", "自動", "閉鎖領域内を１点指示すると、自動分割後、長さ、番号を記入"},
        {"Button12", "分割", "閉鎖領域内を１点指示すると、三角形に自動分割"},
        {"Button13", "群選択", "分割された線分をすべて選ぶと、三角形群を取得し、長さを記入"},
        {"Button8", "２辺指示", "線分を２本選ぶと、他の１辺を作成し、長さを記入"},
        {"Button6", "１点指示", "三角形内の１点を指示すると、長さを記入"},
        {"Button4", "最大", "図面内の番号の最大値を得る"},
        {"Button3", "作成", "求積表を作成する基点（左上）を指示"},
        {"CheckBox2", "全ﾃﾞｰﾀｰ", "ﾁｪｯｸを外した時は、番号を選択"},
        {"Button2", "文字回転", "文字を回転"},
        {"Button5", "番号移動", "番号の文字と円を選んで移動"},
        {"Button11", "長さ記入", "線分に長さを記入"},
        {"Edit8", "1000", ""},
        {"Edit17", "1000", ""},
        {"Edit11", "1500,3000,3000,3000,4500", ""},
        {"Edit20", "1500,3000,3000,4500", "", false},
        {"Label19", "幅2", "", false},
        {"CheckBox4", "現在の文字スタイルで作成", "", false},
        {"Button9", "a-b反転", "", false},
        {"Button7", "戻す", "", false},
        {"Button14", "番号更新", "", false},
        {"Edit23", "3", "", true, true},
        {"SpeedButton1", "", "", true, true},
    }),
    korvo::testing::RowName());

TEST(PaletteWindow, ControlsSitInTheirGroupsInTableOrder) {
    Palette palette;
    QWidget* group = palette.window.ControlWidget("GroupBox5");
    ASSERT_NE(group, nullptr);
    std::vector<QString> buttons;
    // children() keeps the order in which the widgets were made, and only push buttons are
    // collected, so the expected list is the order the table created them in.
    for (QObject* child : group->children()) {
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            buttons.push_back(button->text());
        }
    }
    EXPECT_EQ(buttons, (std::vector<QString>{"分割", "群選択", "自動"}));
    EXPECT_EQ(palette.window.ControlWidget("Edit16")->parentWidget(),
              palette.window.ControlWidget("GroupBox6"));
    // Below the visible height of their group: never seen.
    QWidget* hiddenBelow = palette.window.ControlWidget("Button14");
    // A control at or past the group's height lies outside the part the group shows.
    EXPECT_GE(hiddenBelow->y(), palette.window.ControlWidget("GroupBox7")->height());
}

// ---- Tabs and the method switch ----

TEST(PaletteWindow, FourTabsWithTheirCaptionsFitTheWindow) {
    Palette palette;
    palette.ShowActive();
    QTabWidget* pages = palette.window.Pages();
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), " ﾍﾛﾝ ");
    EXPECT_EQ(pages->tabText(1), " 設定1");
    EXPECT_EQ(pages->tabText(2), " 設定2");
    EXPECT_EQ(pages->tabText(3), " ﾂｰﾙ");
    EXPECT_EQ(pages->currentIndex(), 0);
    const QRect last = pages->tabBar()->tabRect(3);
    // The last tab's right edge, mapped into window coordinates, must stay within the window's
    // fixed width of 185.
    EXPECT_LE(pages->tabBar()->mapTo(&palette.window, last.topRight()).x(), 185);
    // Equal tops for the first and last tab mean that all four tabs sit on one row.
    EXPECT_EQ(pages->tabBar()->tabRect(0).top(), pages->tabBar()->tabRect(3).top());
}

TEST(PaletteWindow, ChoosingTheMethodRetitlesTheFirstTabAndSwitchesTheWidthFields) {
    Palette palette;
    palette.ShowActive();
    QTabWidget* pages = palette.window.Pages();
    // RadioItem takes the group's name and an item index: 0 is the first method and 1 the second.
    QRadioButton* sansha = palette.window.RadioItem("RadioGroup1", 1);
    QRadioButton* heron = palette.window.RadioItem("RadioGroup1", 0);
    ASSERT_NE(sansha, nullptr);
    ASSERT_NE(heron, nullptr);
    EXPECT_EQ(heron->text(), "ﾍﾛﾝ");
    EXPECT_EQ(sansha->text(), "三斜");

    // A click rather than setChecked, so the group's handler runs as it does for a user.
    QTest::mouseClick(sansha, Qt::LeftButton);
    EXPECT_EQ(palette.form.AreaMethod(), 1);
    EXPECT_TRUE(sansha->isChecked());
    // The first tab's caption follows the chosen method: the item's caption with a leading blank.
    EXPECT_EQ(pages->tabText(0), " 三斜");
    // Each method enables its own width field and label and disables those of the other method.
    EXPECT_TRUE(palette.window.ControlWidget("Edit20")->isEnabled());
    EXPECT_TRUE(palette.window.ControlWidget("Label19")->isEnabled());
    EXPECT_FALSE(palette.window.ControlWidget("Edit11")->isEnabled());
    EXPECT_FALSE(palette.window.ControlWidget("Label10")->isEnabled());

    QTest::mouseClick(heron, Qt::LeftButton);
    EXPECT_EQ(palette.form.AreaMethod(), 0);
    EXPECT_EQ(pages->tabText(0), " ﾍﾛﾝ");  // no trailing blank after the handler
    EXPECT_FALSE(palette.window.ControlWidget("Edit20")->isEnabled());
    EXPECT_TRUE(palette.window.ControlWidget("Edit11")->isEnabled());
}

TEST(PaletteWindow, ChoosingATabTellsTheModel) {
    Palette palette;
    palette.ShowActive();
    // Tab index 3 holds the sheet named TabSheet1, so sheet names and tab positions do not match.
    palette.window.Pages()->setCurrentIndex(3);
    EXPECT_EQ(palette.form.ActivePage(), "TabSheet1");
}

// ---- Keys ----

TEST(PaletteWindow, EnterMovesFromSideAToSideBToTheBaseLineButtonWithoutPressingIt) {
    Palette palette;
    int pressed = 0;
    // Button1's handler is replaced by a counter, so the test can tell focusing the button apart
    // from pressing it.
    palette.form.SetOperation("Button1", [&] { ++pressed; });
    // The edits are on this sheet, and widgets on a sheet that is not current are hidden and
    // cannot take focus.
    palette.form.SetActivePage("TabSheet1");
    palette.ShowActive();
    auto* sideA = palette.Widget<QLineEdit>("Edit1");
    auto* sideB = palette.Widget<QLineEdit>("Edit2");
    sideA->setFocus();
    ASSERT_TRUE(sideA->hasFocus());

    QTest::keyClick(sideA, Qt::Key_Return);
    EXPECT_TRUE(sideB->hasFocus());
    // Leaving a field with Enter also rewrites its text in one-decimal form, here 8.0.
    EXPECT_EQ(sideA->text(), "8.0");
    QTest::keyClick(sideB, Qt::Key_Return);
    EXPECT_TRUE(palette.window.ControlWidget("Button1")->hasFocus());
    EXPECT_EQ(sideB->text(), "10.0");
    EXPECT_EQ(pressed, 0);
    // Another Enter is the user's own press of the focused button.
    QTest::keyClick(palette.window.ControlWidget("Button1"), Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
}

TEST(PaletteWindow, TypingInAnEditChangesTheSetting) {
    Palette palette;
    palette.ShowActive();
    auto* height = palette.Widget<QLineEdit>("Edit3");
    height->setFocus();
    // With all text selected, the typed characters replace the default text instead of adding to
    // it.
    height->selectAll();
    QTest::keyClicks(height, "250");
    // The model follows each keystroke, so after typing 250 both the table's text and the parsed
    // height hold it.
    EXPECT_EQ(palette.form.Find("Edit3").text, "250");
    EXPECT_DOUBLE_EQ(palette.form.SideTextHeight(), 250.0);
}

// ---- Up-downs ----

struct StepRow {
    std::string name;
    std::string upDown;
    std::string edit;  // the edit showing the result
    int clicks;        // positive: upper arrow
    std::string shown;
    std::string field;  // a field the handler sets, "" for none
    std::string fieldValue;
};

class UpDownSteps : public ::testing::TestWithParam<StepRow> {};

TEST_P(UpDownSteps, ArrowsStepWithinTheRange) {
    const StepRow& row = GetParam();
    Palette palette;
    palette.ShowActive();
    auto* upDown = palette.Widget<qt::UpDown>(row.upDown);
    ASSERT_NE(upDown, nullptr);
    // The sign of clicks picks the arrow; its absolute value is the number of clicks.
    QToolButton* arrow = row.clicks > 0 ? upDown->UpButton() : upDown->DownButton();
    for (int i = 0; i < std::abs(row.clicks); ++i) {
        QTest::mouseClick(arrow, Qt::LeftButton);
    }
    // Stepping past a limit leaves the limit shown: nine clicks up on the length digits stop at 6.
    EXPECT_EQ(palette.Widget<QLineEdit>(row.edit)->text().toStdString(), row.shown);
    if (!row.field.empty()) {
        // Get reads a model field by name; for the counter that field is the up-down's own
        // position.
        EXPECT_EQ(palette.form.Get(row.field), row.fieldValue);
    }
}

// The scale and multiplier edits show a power of ten rather than the up-down position: two steps
// down on the scale show 10, and five steps down stop at 1.
INSTANTIATE_TEST_SUITE_P(PaletteWindow, UpDownSteps,
                         ::testing::ValuesIn(std::vector<StepRow>{
                             {"LengthDigitsStopAtSix", "UpDown2", "Edit7", 9, "6", "Keta1", "6"},
                             {"AreaDigitsStopAtZero", "UpDown6", "Edit18", -9, "0", "keta2", "0"},
                             {"TotalDigits", "UpDown1", "Edit4", 1, "3", "keta3", "3"},
                             {"ScaleShowsThePowerOfTen", "UpDown3", "Edit8", -2, "10", "", ""},
                             {"ScaleStopsAtOne", "UpDown3", "Edit8", -5, "1", "", ""},
                             {"MultiplierShowsThePowerOfTen", "UpDown5", "Edit17", -1, "100", "",
                              ""},
                             {"CounterStartsAtOne", "UpDown4", "Edit16", -3, "1", "UpDown4", "1"},
                             {"CounterSteps", "UpDown4", "Edit16", 4, "5", "UpDown4", "5"},
                         }),
                         korvo::testing::RowName{});

TEST(PaletteWindow, ArrowKeysInTheCounterStepIt) {
    Palette palette;
    palette.ShowActive();
    auto* counter = palette.Widget<QLineEdit>("Edit16");
    counter->setFocus();
    QTest::keyClick(counter, Qt::Key_Up);
    QTest::keyClick(counter, Qt::Key_Up);
    QTest::keyClick(counter, Qt::Key_Down);
    // The counter starts at its lowest value, 1, as CounterStartsAtOne shows, so two Up and one
    // Down give 2.
    EXPECT_EQ(counter->text(), "2");
    EXPECT_EQ(palette.form.Counter(), 2);
}

TEST(PaletteWindow, UncheckingTheArrowDisablesItsSize) {
    Palette palette;
    palette.form.SetActivePage("TabSheet1");
    palette.ShowActive();
    auto* arrow = palette.Widget<QCheckBox>("CheckBox3");
    // The box is checked by design, so the first click unchecks it and the second checks it again.
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_FALSE(palette.form.LeaderArrow());
    EXPECT_FALSE(palette.window.ControlWidget("Edit14")->isEnabled());
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_TRUE(palette.window.ControlWidget("Edit14")->isEnabled());
}

TEST(PaletteWindow, RoundingChoiceSetsOnlyItsGroup) {
    Palette palette;
    palette.form.SetActivePage("TabSheet3");
    palette.ShowActive();
    // RadioButton6 is the choice worth 2 in the second rounding group, so only Marume2 changes and
    // the other two groups keep 1.
    QTest::mouseClick(palette.Widget<QRadioButton>("RadioButton6"), Qt::LeftButton);
    EXPECT_EQ(palette.form.Marume2(), 2);
    EXPECT_EQ(palette.form.Marume1(), 1);
    EXPECT_EQ(palette.form.Marume3(), 1);
    EXPECT_TRUE(palette.Widget<QRadioButton>("RadioButton6")->isChecked());
    // RadioButton5 loses its check, so the two buttons are exclusive within one group.
    EXPECT_FALSE(palette.Widget<QRadioButton>("RadioButton5")->isChecked());
}

// ---- Fonts and the window ----

TEST(PaletteWindow, FontsAreIpaPGothicWithTheBoldOnesOfTheDesign) {
    Palette palette;
    EXPECT_EQ(palette.window.font().family(), qt::JapaneseFontFamily());
    // The size is set in pixels, since pixelSize() would be -1 for a font sized in points.
    EXPECT_EQ(palette.window.font().pixelSize(), 12);
    const QFont counter = palette.window.ControlWidget("Edit16")->font();
    EXPECT_TRUE(counter.bold());
    EXPECT_EQ(counter.pixelSize(), 16);
    const QFont sideA = palette.window.ControlWidget("Label1")->font();
    EXPECT_TRUE(sideA.bold());
    EXPECT_EQ(sideA.pixelSize(), 13);
    EXPECT_FALSE(palette.window.ControlWidget("Button10")->font().bold());
}

// QLineEdit scrolls a text that does not leave, inside its style's contents and text margins and
// its own two pixels a side, a pixel for the cursor and the font's overhangs.
TEST(PaletteWindow, EveryEditShowsItsWholeDefaultTextInItsDesignedSize) {
    Palette palette;
    for (const app::Control& control : palette.form.Controls()) {
        // Only visible edits with a designed width are measured; a width of zero gives no designed
        // size to check against.
        if (control.kind() != app::ControlKind::Edit || !control.spec->visible ||
            control.spec->place.width == 0) {
            continue;
        }
        SCOPED_TRACE(std::string(control.name()) + " \"" + control.text + '"');
        auto* edit = palette.Widget<QLineEdit>(std::string(control.name()));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->size(), QSize(control.spec->place.width, control.spec->place.height));
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        const QRect contents =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const int room = contents.marginsRemoved(edit->textMargins()).width() - 2 * 2;
        const QFontMetrics metrics(edit->font());
        // Negative bearings are glyph parts drawn beyond the advance, so only those add to the
        // room needed.
        const int need = metrics.horizontalAdvance(edit->text()) + 1 +
                         std::max(0, -metrics.minLeftBearing()) +
                         std::max(0, -metrics.minRightBearing());
        EXPECT_LE(need, room);
    }
}

class BoldControl : public ::testing::TestWithParam<std::string> {};

TEST_P(BoldControl, IsDrawnBold) {
    Palette palette;
    QWidget* widget = palette.window.ControlWidget(GetParam());
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->font().bold());
    // QFontInfo checks that the font actually matched is bold, not only the one requested.
    EXPECT_TRUE(QFontInfo(widget->font()).bold());
}

INSTANTIATE_TEST_SUITE_P(PaletteWindow, BoldControl,
                         ::testing::Values("Label24", "Label25", "Edit16", "Label1", "Edit1",
                                           "Label2", "Edit2"));

struct SizeRow {
    std::string name;
    QSize size;
};

class DesignedUpDown : public ::testing::TestWithParam<SizeRow> {};

TEST_P(DesignedUpDown, HasItsDesignedSize) {
    Palette palette;
    QWidget* upDown = palette.window.ControlWidget(GetParam().name);
    ASSERT_NE(upDown, nullptr);
    EXPECT_EQ(upDown->size(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(PaletteWindow, DesignedUpDown,
                         ::testing::ValuesIn(std::vector<SizeRow>{
                             {"UpDown1", {19, 20}},
                             {"UpDown2", {19, 20}},
                             {"UpDown3", {26, 28}},
                             {"UpDown4", {15, 24}},
                             {"UpDown5", {24, 20}},
                             {"UpDown6", {19, 20}},
                         }),
                         korvo::testing::RowName{});

// Read-only fields keep the normal window colour behind their text, as editable ones have it.
TEST(PaletteWindow, ReadOnlyFieldsAreDrawnOnTheWindowColour) {
    Palette palette;
    palette.form.SetActivePage("TabSheet3");
    palette.ShowActive();
    for (const char* name : {"Edit8", "Edit7", "Edit18", "Edit4", "Edit12"}) {
        SCOPED_TRACE(name);
        auto* edit = palette.Widget<QLineEdit>(name);
        ASSERT_NE(edit, nullptr);
        // The edit is grabbed into an image, and the pixel four from its right edge at mid height
        // must show the active Base colour of its palette.
        const QImage shown = edit->grab().toImage();
        EXPECT_EQ(shown.pixelColor(shown.width() - 4, shown.height() / 2),
                  edit->palette().color(QPalette::Active, QPalette::Base));
    }
}

TEST(PaletteWindow, IsASmallFixedToolWindowOnTop) {
    Palette palette;
    EXPECT_EQ(palette.window.windowTitle(), "■ Doze23_Korvo 2023. 2.10");
    // Equal minimum and maximum sizes fix the window at 185 by 266.
    EXPECT_EQ(palette.window.minimumSize(), QSize(185, 266));
    EXPECT_EQ(palette.window.maximumSize(), QSize(185, 266));
    // Above its owner as its tool window, not above every window: the program's dialogs come
    // above it.
    EXPECT_FALSE(palette.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(palette.window.windowType(), Qt::Tool);
    EXPECT_EQ(palette.window.pos(), QPoint(589, 336));
}

TEST(PaletteWindow, NumericFieldsTakeNoInputMethod) {
    Palette palette;
    // The two number fields take keys without the input method, while Edit12 keeps it.
    EXPECT_FALSE(palette.window.ControlWidget("Edit1")->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(palette.window.ControlWidget("Edit16")->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(palette.window.ControlWidget("Edit12")->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(PaletteWindow, WaitingKeepsTheEventLoopRunning) {
    Palette palette;
    bool delivered = false;
    QTimer::singleShot(5, [&] { delivered = true; });
    // Sleep must keep handling events while it waits: the timer is due after 5 ms and can only be
    // delivered inside the 100 ms wait if the event loop runs.
    palette.window.Sleep(100);
    EXPECT_TRUE(delivered);
}

TEST(PaletteWindow, DefaultErrorBoxHasTheStopIconCaptionAndFullStop) {
    Palette palette;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    // ShowDefaultError blocks in the modal box, so this zero-delay timer, queued before the call,
    // runs inside the box's own event loop, reads the box and accepts it so that the call returns.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            icon = box->icon();
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    palette.form.ShowDefaultError("'abc' は数値ではありません");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(caption, "Acad_Korvo 2023");
    // The given text comes back with a full stop added.
    EXPECT_EQ(text, "'abc' は数値ではありません.");
}

TEST(PaletteWindow, PositionIsSavedAndRestoredThroughTheSettingsFile) {
    const korvo::testing::ScratchFolder folder;
    const auto settings = app::SettingsLocation::Single(folder / "korvo.ini");
    {
        Palette palette(settings);
        palette.ShowActive();
        // Moving the window updates the model's Left and Top straight away.
        palette.window.move(123, 77);
        EXPECT_EQ(palette.form.Left(), 123);
        EXPECT_EQ(palette.form.Top(), 77);
        // FormDestroy writes the position to the settings file, and the second palette, built from
        // the same file, must open at that position.
        palette.form.FormDestroy();
    }
    {
        Palette palette(settings);
        EXPECT_EQ(palette.window.pos(), QPoint(123, 77));
    }
}

}  // namespace
