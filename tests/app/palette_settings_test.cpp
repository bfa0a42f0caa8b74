// Loading and saving the palette's settings file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <sstream>

#include "app/headless_view.h"
#include "app/palette_form.h"
#include "app/settings_keys.h"
#include "support/bytes.h"
#include "support/scratch_folder.h"

namespace app {
namespace {

using korvo::testing::ReadBytes;
using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

// The file a first run writes: both sections, all keys in order, every default.
constexpr std::string_view kDefaultFile =
    "[Form]\nTop=336\nLeft=589\n\n\n[LT_Korvo]\nKakudo=180.0\nYajirusi=400\nLeader=1\n"
    "Kyuuseki=0\nAllData=1\nA_Hen=8.0\nB_Hen=10.0\nAutoCheck=1\nJouritu=3\nSyakudo=3\n"
    "Keta1=2\nKeta2=4\nKeta3=2\nM_Layer=H_TEXT\nH_Layer=H_HEN\nT_Layer=H_TAKASA\nNagasa=1\n"
    "Menseki=1\nGoukei=1\nM_Taka1=300\nN_Taka1=400\nHankei1=500\nM_Taka2=400\nG_Taka=800\n"
    "Haba1=1500,3000,3000,3000,4500\nHaba2=1500,3000,3000,4500\nUseTextStyle=1\n";

// Each test gets its own scratch folder with the settings file path inside; Open writes the file
// when given content, then builds a form for that single location and runs FormCreate, with form
// owning it so the returned reference stays valid for the whole test.
class PaletteSettingsTest : public ::testing::Test {
  protected:
    // A palette created over the file holding `content` (none when nullptr).
    TForm1& Open(const char* content) {
        // nullptr leaves the file absent, the first-run case.
        if (content != nullptr) {
            WriteBytes(file, content);
        }
        form = std::make_unique<TForm1>(view, SettingsLocation::Single(file));
        form->FormCreate();
        return *form;
    }

    // dir comes before file because file is built from it.
    ScratchFolder dir;
    std::filesystem::path file = dir / "korvo.ini";
    HeadlessView view;
    std::unique_ptr<TForm1> form;
};

// FormDestroy is what saves: afterwards the file equals kDefaultFile byte for byte, and no notice
// was raised.
TEST_F(PaletteSettingsTest, FirstRunUsesTheDesignAndWritesEveryKey) {
    TForm1& palette = Open(nullptr);
    EXPECT_EQ(palette.Left(), 589);
    EXPECT_EQ(palette.Top(), 336);
    EXPECT_EQ(palette.Get("Edit14"), "400");  // the design text, not the key's default
    EXPECT_EQ(palette.Find("TabSheet2").text, " ﾍﾛﾝ ");
    palette.FormDestroy();
    EXPECT_EQ(ReadBytes(file), kDefaultFile);
    EXPECT_TRUE(view.notices.empty());
}

// Only [Form] is present, so every [LT_Korvo] key takes its default; here Edit14 shows the key's
// text, unlike the first-run case, and Yajirusi is left out of the loop.
TEST_F(PaletteSettingsTest, FormSectionAloneGivesEveryOtherDefault) {
    TForm1& palette = Open("[Form]\nTop=100\nLeft=-1500\n");
    EXPECT_EQ(palette.Top(), 100);
    EXPECT_EQ(palette.Left(), -1500);  // a lost second monitor is not corrected
    EXPECT_EQ(palette.Get("Edit14"), "400.0");
    for (const SettingKey& key : SettingKeys()) {
        if (key.kind == SettingKind::Text && key.key != "Yajirusi") {
            EXPECT_EQ(palette.Get(key.control), key.textDefault) << key.key;
        }
    }
    // Integer defaults become texts through a power of ten: Syakudo and Jouritu default to 3, so
    // both fields show 10 to the 3, which is 1000.
    EXPECT_EQ(palette.Get("Edit8"), "1000");
    EXPECT_EQ(palette.Get("Edit17"), "1000");
}

// Without a [Form] position the window is centred from the view's sizes: left (1920 - 200) / 2 =
// 860, top (1080 - 300) / 2 = 390.
TEST_F(PaletteSettingsTest, MissingPositionIsCentredOnTheScreen) {
    view.screen = {1920, 1080};
    view.window = {200, 300};
    TForm1& palette = Open("[LT_Korvo]\nKeta1=3\n");
    EXPECT_EQ(palette.Left(), 860);
    EXPECT_EQ(palette.Top(), 390);
}

struct LoadCase {
    const char* name;
    const char* file;
    std::vector<std::pair<std::string, std::string>> expected;  // Get(name) after start-up
};

class LoadSettingsTest : public PaletteSettingsTest,
                         public ::testing::WithParamInterface<LoadCase> {};

// Values are read after start-up, so side effects of loading, such as which radio button is
// checked, are visible too.
TEST_P(LoadSettingsTest, AppliesTheKey) {
    TForm1& palette = Open(GetParam().file);
    for (const auto& [name, value] : GetParam().expected) {
        EXPECT_EQ(palette.Get(name), value) << name;
    }
}

// Out-of-range integers are clamped: Syakudo 9 to 3 and -2 to 0, Keta1 7 to 6, Keta2 -1 to 0, and
// Kyuuseki above one counts as 1. A non-integer such as 2.0 or "two" keeps the default. Nagasa 7
// and Goukei -1 fall to 0. Booleans are true for any non-zero integer; texts are taken as they
// stand, even empty; section and key names ignore case, and CRLF line ends are read.
INSTANTIATE_TEST_SUITE_P(
    Keys, LoadSettingsTest,
    ::testing::Values(
        LoadCase{"ScaleOne", "[LT_Korvo]\nSyakudo=0\n", {{"Edit8", "1"}, {"UpDown3", "0"}}},
        LoadCase{"ScaleTen", "[LT_Korvo]\nSyakudo=1\n", {{"Edit8", "10"}}},
        LoadCase{"ScaleHundred", "[LT_Korvo]\nSyakudo=2\n", {{"Edit8", "100"}}},
        LoadCase{"ScaleClamped", "[LT_Korvo]\nSyakudo=9\n", {{"Edit8", "1000"}, {"UpDown3", "3"}}},
        LoadCase{"ScaleNegative", "[LT_Korvo]\nSyakudo=-2\n", {{"Edit8", "1"}}},
        LoadCase{"ScaleNotInteger", "[LT_Korvo]\nSyakudo=2.0\n", {{"Edit8", "1000"}}},
        LoadCase{"MultiplierFromExponent",
                 "[LT_Korvo]\nJouritu=1\n",
                 {{"Edit17", "10"}, {"UpDown5", "1"}}},
        LoadCase{"Digits",
                 "[LT_Korvo]\nKeta1=6\nKeta2=0\nKeta3=5\n",
                 {{"Keta1", "6"}, {"keta2", "0"}, {"keta3", "5"}, {"Edit7", "6"}, {"Edit18", "0"}}},
        LoadCase{"DigitsClamped",
                 "[LT_Korvo]\nKeta1=7\nKeta2=-1\n",
                 {{"Keta1", "6"}, {"keta2", "0"}, {"UpDown2", "6"}}},
        LoadCase{"DigitsNotInteger", "[LT_Korvo]\nKeta3=two\n", {{"keta3", "2"}}},
        LoadCase{"LengthRoundUp",
                 "[LT_Korvo]\nNagasa=2\n",
                 {{"Marume1", "2"}, {"RadioButton3", "1"}, {"RadioButton2", "0"}}},
        LoadCase{"LengthOutOfRange",
                 "[LT_Korvo]\nNagasa=7\n",
                 {{"Marume1", "0"}, {"RadioButton1", "1"}, {"RadioButton2", "0"}}},
        LoadCase{"LengthTruncate", "[LT_Korvo]\nNagasa=0\n", {{"Marume1", "0"}}},
        LoadCase{"AreaRoundUp",
                 "[LT_Korvo]\nMenseki=2\n",
                 {{"Marume2", "2"}, {"RadioButton6", "1"}, {"Marume1", "1"}}},
        LoadCase{
            "TotalNegative", "[LT_Korvo]\nGoukei=-1\n", {{"Marume3", "0"}, {"RadioButton7", "1"}}},
        LoadCase{"TotalNotInteger", "[LT_Korvo]\nGoukei=x\n", {{"Marume3", "1"}}},
        LoadCase{
            "Sansha", "[LT_Korvo]\nKyuuseki=1\n", {{"RadioGroup1", "1"}, {"TabSheet2", " 三斜"}}},
        LoadCase{"MethodAboveOne", "[LT_Korvo]\nKyuuseki=4\n", {{"RadioGroup1", "1"}}},
        LoadCase{"MethodNegative",
                 "[LT_Korvo]\nKyuuseki=-1\n",
                 {{"RadioGroup1", "0"}, {"TabSheet2", " ﾍﾛﾝ "}}},
        LoadCase{"LeaderOff", "[LT_Korvo]\nLeader=0\n", {{"CheckBox3", "0"}}},
        LoadCase{"BooleanAnyNonZero",
                 "[LT_Korvo]\nAllData=2\nAutoCheck=-1\n",
                 {{"CheckBox2", "1"}, {"CheckBox1", "1"}}},
        LoadCase{"BooleanNotInteger",
                 "[LT_Korvo]\nAllData=no\nUseTextStyle=0\n",
                 {{"CheckBox2", "1"}, {"CheckBox4", "0"}}},
        LoadCase{"TextsAsTheyStand",
                 "[LT_Korvo]\nM_Taka1=abc\nHaba2=1,2\nH_Layer=\nKakudo=90\n",
                 {{"Edit3", "abc"}, {"Edit20", "1,2"}, {"Edit15", ""}, {"Edit13", "90"}}},
        LoadCase{"NamesIgnoreCase",
                 "[lt_korvo]\nkyuuseki=1\nm_layer=X\n",
                 {{"RadioGroup1", "1"}, {"Edit12", "X"}}},
        LoadCase{"WindowsLineEnds",
                 "[Form]\r\nTop=5\r\n[LT_Korvo]\r\nA_Hen=12.5\r\n",
                 {{"Edit1", "12.5"}}}),
    [](const auto& row) { return row.param.name; });

// Kyuuseki=1 at load enables and disables the same controls as picking item 1 by hand.
TEST_F(PaletteSettingsTest, SanshaEnablesTheSecondWidths) {
    TForm1& palette = Open("[LT_Korvo]\nKyuuseki=1\n");
    EXPECT_TRUE(palette.Find("Edit20").enabled);
    EXPECT_TRUE(palette.Find("Label19").enabled);
    EXPECT_FALSE(palette.Find("Edit11").enabled);
    EXPECT_FALSE(palette.Find("Label10").enabled);
}

// Leader=0 disables Edit14 as unchecking CheckBox3 would.
TEST_F(PaletteSettingsTest, LeaderOffDisablesArrowSize) {
    TForm1& palette = Open("[LT_Korvo]\nLeader=0\n");
    EXPECT_FALSE(palette.Find("Edit14").enabled);
}

TEST_F(PaletteSettingsTest, ReadsShiftJisFromJapaneseWindows) {
    // "文字" and "ﾍﾛﾝ" in code page 932.
    TForm1& palette =
        Open("[LT_Korvo]\r\nM_Layer=\x95\xB6\x8E\x9A\r\nT_Layer=\xCD\xDB\xDD\r\nKyuuseki=1\r\n");
    EXPECT_EQ(palette.TextLayer(), "文字");
    EXPECT_EQ(palette.HeightLayer(), "ﾍﾛﾝ");
    EXPECT_EQ(palette.AreaMethod(), 1);
    palette.FormDestroy();
    // FormDestroy must write the names back as UTF-8, since the searched lines are UTF-8 literals.
    const std::string written = ReadBytes(file);
    EXPECT_NE(written.find("M_Layer=文字\n"), std::string::npos);
    EXPECT_NE(written.find("T_Layer=ﾍﾛﾝ\n"), std::string::npos);
}

// Saving rewrites only the keys it owns: the leading comment, [Printer] and the unknown key Mine
// stay where they were, Keta1 changes in place, and each later section is preceded by two blank
// lines, as in kDefaultFile.
TEST_F(PaletteSettingsTest, SavingLeavesOtherKeysAndSectionsAlone) {
    TForm1& palette =
        Open("; kept\n[Printer]\nName=A3\n[LT_Korvo]\nKeta1=5\nMine=1\n[Form]\nTop=10\nLeft=20\n");
    palette.Set("UpDown2", "3");
    palette.FormDestroy();
    const std::string written = ReadBytes(file);
    EXPECT_TRUE(
        written.starts_with("; kept\n\n\n[Printer]\nName=A3\n\n\n[LT_Korvo]\nKeta1=3\nMine=1\n"))
        << written;
    EXPECT_NE(written.find("[Form]\nTop=10\nLeft=20\n"), std::string::npos) << written;
    // The old value must be gone, not left beside the new one.
    EXPECT_EQ(written.find("Keta1=5"), std::string::npos);
}

// A full round trip: values set through Set, saved by FormDestroy and read by a second form on
// another view must match for every control, its enabled state, and the six fields.
TEST_F(PaletteSettingsTest, EverySettingSurvivesARoundTrip) {
    TForm1& first = Open(nullptr);
    first.SetWindowPosition(40, 30);
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"Edit13", "90.5"},
                                                          {"Edit14", "250"},
                                                          {"CheckBox3", "0"},
                                                          {"RadioGroup1", "1"},
                                                          {"CheckBox2", "0"},
                                                          {"Edit1", "3.25"},
                                                          {"Edit2", "4.75"},
                                                          {"CheckBox1", "0"},
                                                          {"UpDown5", "1"},
                                                          {"UpDown3", "2"},
                                                          {"UpDown2", "0"},
                                                          {"UpDown6", "6"},
                                                          {"UpDown1", "3"},
                                                          {"Edit12", "文字"},
                                                          {"Edit15", "辺"},
                                                          {"Edit19", "高さ"},
                                                          {"RadioButton3", "1"},
                                                          {"RadioButton4", "1"},
                                                          {"RadioButton9", "1"},
                                                          {"Edit3", "250"},
                                                          {"Edit5", "350"},
                                                          {"Edit6", "450"},
                                                          {"Edit9", "300"},
                                                          {"Edit10", "700"},
                                                          {"Edit20", "1000,2000,2000,3000"}}) {
        first.Set(name, value);
    }
    // Saves here, before second opens the same file.
    first.FormDestroy();

    HeadlessView otherView;
    TForm1 second(otherView, SettingsLocation::Single(file));
    second.FormCreate();
    EXPECT_EQ(second.Left(), 40);
    EXPECT_EQ(second.Top(), 30);
    for (const Control& control : first.Controls()) {
        EXPECT_EQ(second.Get(control.name()), first.Get(control.name())) << control.name();
        EXPECT_EQ(second.Find(control.name()).enabled, control.enabled) << control.name();
    }
    // These fields are not controls, so the loop above does not reach them.
    for (const char* field : {"Keta1", "keta2", "keta3", "Marume1", "Marume2", "Marume3"}) {
        EXPECT_EQ(second.Get(field), first.Get(field)) << field;
    }

    // Keys in the order both routines handle them.
    std::istringstream lines(ReadBytes(file));
    std::vector<std::string> keys;
    for (std::string line; std::getline(lines, line);) {
        if (const auto equals = line.find('='); equals != std::string::npos) {
            keys.push_back(line.substr(0, equals));
        }
    }
    std::vector<std::string> expected;
    for (const SettingKey& key : SettingKeys()) {
        expected.emplace_back(key.key);
    }
    // Every key is written exactly once, in SettingKeys() order, 29 in all.
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(expected.size(), 29u);
}

// A plain file named blocker stands where a folder is needed, so the save cannot happen; the
// failure reaches the user as one error box at FormDestroy rather than as an exception.
TEST_F(PaletteSettingsTest, UnwritableFileIsReportedAtClose) {
    WriteBytes(dir / "blocker", "");
    const auto unwritable = dir / "blocker" / "korvo.ini";
    TForm1 palette(view, SettingsLocation::Single(unwritable));
    palette.FormCreate();
    palette.FormDestroy();
    EXPECT_EQ(view.notices, (std::vector<Notice>{{Notice::Kind::Error, "Acad_Korvo 2023",
                                                  unwritable.string() + " に書き込めません."}}));
}

// Open(nullptr) writes nothing, so the form reads this short file; the full save, as long as
// kDefaultFile, needs far more than the 64 bytes allowed below.
TEST_F(PaletteSettingsTest, FailedSaveKeepsTheOldFile) {
    WriteBytes(file, "[LT_Korvo]\nKeta1=5\n");
    TForm1& palette = Open(nullptr);
    // A file size limit fails the write part way, as a full disk would, even for root.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The kernel sends SIGXFSZ when a write crosses the limit, which by default ends the process;
    // ignoring it makes the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 64;
    // The limit covers only this process and is lifted right after FormDestroy, before the
    // assertions run.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    palette.FormDestroy();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The failed save must leave the old content whole, so the file is not cut short before the
    // new content is complete.
    EXPECT_EQ(ReadBytes(file), "[LT_Korvo]\nKeta1=5\n");
    EXPECT_EQ(view.notices, (std::vector<Notice>{{Notice::Kind::Error, "Acad_Korvo 2023",
                                                  file.string() + " に書き込めません."}}));
    // Only one entry in the folder: no partly written file is left beside the original.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// SettingsLocation gets file, a personal path in folders not yet made, and true; the test expects
// the save to go to personal, create its folder with owner-only permissions, and leave file
// uncreated.
TEST_F(PaletteSettingsTest, PersonalFolderIsMadeOnFirstSave) {
    const auto personal = dir / "config" / "korvo" / "korvo.ini";
    TForm1 palette(view, SettingsLocation{file, personal, true});
    palette.FormCreate();
    palette.FormDestroy();
    EXPECT_EQ(ReadBytes(personal), kDefaultFile);
    EXPECT_EQ(std::filesystem::status(personal.parent_path()).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A form built without a location saves nothing: the folder stays empty and no notice appears.
TEST_F(PaletteSettingsTest, WithoutALocationNothingIsSaved) {
    TForm1 palette(view);
    palette.FormCreate();
    palette.FormDestroy();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_TRUE(view.notices.empty());
}

}  // namespace
}  // namespace app
