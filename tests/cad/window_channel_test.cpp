// The window channel: which windows match, the copy-data bytes, the typed characters.
#include "cad/window_channel.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace cad {
namespace {

using ::cad::testing::FakePlatform;
using Bytes = std::vector<std::uint8_t>;

// A frame matches when its title starts, case-sensitively, with AutoCAD, Autodesk or DWG TrueView
// followed by a blank. Its class must also start with AfxMDIFrame, or start with Afx: and contain
// :8:. IJCAD titles do not match here.
TEST(FindCadFrame, MatchesTitleWordsWithTheirBlankAndTheFrameClasses) {
    struct Case {
        const char* name;
        std::u16string title;
        std::u16string className;
        bool matches;
    };
    // Afx: plus these 247 units plus :8: is 254 units. One more x pushes the final colon past the
    // 254 units read, so :8: is no longer whole.
    const std::u16string filler(247, u'x');
    const Case cases[] = {
        {"AutoCAD and an MDI frame", u"AutoCAD 2023 - [a.dwg]", u"AfxMDIFrame140u", true},
        {"Autodesk and an :8: class", u"Autodesk AutoCAD Map 3D 2023", u"Afx:7FF6:8:10003:0:0",
         true},
        {"DWG TrueView", u"DWG TrueView 2023 - [a.dwg]", u"Afx:1:8:2", true},
        {"no trailing blank", u"AutoCAD", u"AfxMDIFrame140u", false},
        {"lower case word", u"autocad 2023", u"AfxMDIFrame140u", false},
        {"word not at the start", u"Drawing - AutoCAD 2023", u"AfxMDIFrame140u", false},
        {"empty title", u"", u"AfxMDIFrame140u", false},
        {"another MFC window kind", u"AutoCAD 2023", u"Afx:1:b:2", false},
        {"class not starting with Afx:", u"AutoCAD 2023", u"Qt:Afx:8:", false},
        {"MDI frame later in the class", u"AutoCAD 2023", u"MyAfxMDIFrame", false},
        {"class of 254 units is read whole", u"AutoCAD 2023", u"Afx:" + filler + u":8:", true},
        {"class beyond 254 units is cut", u"AutoCAD 2023", u"Afx:" + filler + u"x:8:", false},
        {"IJCAD is not AutoCAD", u"IJCAD 2023", u"Afx:1:8:2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        // A non-matching window comes first, so the search has to look past it.
        platform.Add(u"Desktop", u"Progman");
        const WindowHandle window = platform.Add(c.title, c.className);
        WindowChannel channel(platform);
        // 0 stands for no window found.
        EXPECT_EQ(channel.FindCadFrame(), c.matches ? window : 0);
    }
}

// The first matching window in enumeration order wins, and once found it is kept: with every
// window gone, the second search still returns it.
TEST(FindCadFrame, TakesTheFirstMatchAndKeepsItWhenALaterSearchFindsNothing) {
    FakePlatform platform;
    const WindowHandle first = platform.Add(u"AutoCAD 2022 - [a.dwg]", u"AfxMDIFrame140u");
    platform.Add(u"AutoCAD 2023 - [b.dwg]", u"AfxMDIFrame140u");
    WindowChannel channel(platform);
    EXPECT_EQ(channel.FindCadFrame(), first);
    platform.windows.clear();
    EXPECT_EQ(channel.FindCadFrame(), first);
}

// The text becomes UTF-16 plus a terminating zero unit, written little-endian: あ is U+3042, so
// 0x42 0x30, and the emoji is the pair D83D DE00. The record carries data id 1 and sender 0. Only
// after it is sent is a null message posted to the same frame.
TEST(SendCadCommand, SendsTheTextAsOneCopyDataRecordThenPostsANullMessage) {
    struct Case {
        const char* name;
        std::string text;
        Bytes data;
    };
    const Case cases[] = {
        {"the cancel character: 4 bytes", "\003", {3, 0, 0, 0}},
        {"UTF-8 becomes UTF-16 units", "aあ", {'a', 0, 0x42, 0x30, 0, 0}},
        {"a character beyond the BMP takes two units", "😀", {0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        const WindowHandle frame = platform.Add(u"AutoCAD 2023", u"AfxMDIFrame140u");
        WindowChannel channel(platform);
        EXPECT_TRUE(channel.SendCadCommand(c.text));
        ASSERT_EQ(platform.copyData.size(), 1u);
        EXPECT_EQ(platform.copyData[0].target, frame);
        EXPECT_EQ(platform.copyData[0].sender, 0);
        EXPECT_EQ(platform.copyData[0].record.dataId, 1u);
        EXPECT_EQ(platform.copyData[0].record.data, c.data);
        EXPECT_EQ(platform.log, (std::vector<std::string>{"SendCopyData", "PostNull"}));
        EXPECT_EQ(platform.nullPosts, std::vector<WindowHandle>{frame});
    }
}

// The text's units plus its terminator must not exceed 512: 511 a's fit, 512 do not, and 510 a's
// plus a surrogate pair also make 512 units. Nothing is sent or posted on refusal. A sent record
// holds 2 bytes per unit, terminator included.
TEST(SendCadCommand, RefusesWhatDoesNotFitTheBufferOrHasNowhereToGo) {
    struct Case {
        const char* name;
        std::string text;
        bool withFrame;
        bool sent;
    };
    const Case cases[] = {
        {"511 units fit", std::string(511, 'a'), true, true},
        {"512 units do not", std::string(512, 'a'), true, false},
        {"a pair of units at the end does not", std::string(510, 'a') + "😀", true, false},
        {"no CAD frame", "\003", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        if (c.withFrame) {
            platform.Add(u"AutoCAD 2023", u"AfxMDIFrame140u");
        }
        WindowChannel channel(platform);
        EXPECT_EQ(channel.SendCadCommand(c.text), c.sent);
        EXPECT_EQ(platform.copyData.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(platform.nullPosts.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(platform.copyData[0].record.data.size(), 2 * (c.text.size() + 1));
        }
    }
}

// After its frame is destroyed, the send returns false and adds no record, while CadFrameWindow
// still reports the old handle.
TEST(SendCadCommand, AFrameThatWentAwaySinceTheLastSearchGetsNothing) {
    FakePlatform platform;
    const WindowHandle frame = platform.Add(u"AutoCAD 2023", u"AfxMDIFrame140u");
    WindowChannel channel(platform);
    ASSERT_TRUE(channel.SendCadCommand("\003"));
    platform.Destroy(frame);
    EXPECT_FALSE(channel.SendCadCommand("\003"));
    EXPECT_EQ(channel.CadFrameWindow(), frame);
    EXPECT_EQ(platform.copyData.size(), 1u);
}

// The title must start with IJCAD and a blank, and the class must start with Afx: and contain :8:.
// An AfxMDIFrame class, which FindCadFrame accepts, is refused here. The matched window's process
// id is recorded, and it stays 0 when nothing matches.
TEST(FindIjcadFrame, MatchesTheIjcadTitleAndAnMfcFrameClass) {
    struct Case {
        const char* name;
        std::u16string title;
        std::u16string className;
        bool matches;
    };
    const Case cases[] = {
        {"IJCAD frame", u"IJCAD 2023 PRO - [a.dwg]", u"Afx:400000:8:10003:0:0", true},
        {"no trailing blank", u"IJCAD", u"Afx:400000:8:10003:0:0", false},
        {"MDI frame class is not enough", u"IJCAD 2023", u"AfxMDIFrame140u", false},
        {"no :8:", u"IJCAD 2023", u"Afx:400000:b:10003", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        const WindowHandle window = platform.Add(c.title, c.className, 42);
        WindowChannel channel(platform);
        EXPECT_EQ(channel.FindIjcadFrame(), c.matches ? window : 0);
        EXPECT_EQ(channel.IjcadProcessId(), c.matches ? 42u : 0u);
    }
}

// A text window must have a title holding IJCAD and the text-window words, and a :b: class rather
// than the :8: frame kind. Its process must be that of the IJCAD frame. The command input is the
// Edit two steps below it, reached through the Pane.
TEST(FindTextWindow, MatchesIjcadsTextWindowOfTheFramesProcess) {
    struct Case {
        const char* name;
        std::u16string title;
        std::u16string className;
        std::uint32_t processId;
        bool matches;
    };
    const Case cases[] = {
        {"text window", u"IJCAD 2023 テキスト ウィンドウ", u"Afx:400000:b:10003", 42, true},
        {"other process", u"IJCAD 2023 テキスト ウィンドウ", u"Afx:400000:b:10003", 7, false},
        {"frame class", u"IJCAD 2023 テキスト ウィンドウ", u"Afx:400000:8:10003", 42, false},
        {"not a text window", u"IJCAD 2023 ヘルプ", u"Afx:400000:b:10003", 42, false},
        {"not IJCAD", u"AutoCAD テキスト ウィンドウ", u"Afx:400000:b:10003", 42, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        // The IJCAD frame, with process 42, is added first; each candidate's process id is
        // compared against it.
        platform.Add(u"IJCAD 2023 - [a.dwg]", u"Afx:400000:8:10003:0:0", 42);
        const WindowHandle text = platform.Add(c.title, c.className, c.processId);
        const WindowHandle pane = platform.Add(u"", u"Pane", c.processId, text);
        const WindowHandle input = platform.Add(u"", u"Edit", c.processId, pane);
        WindowChannel channel(platform);
        EXPECT_EQ(channel.FindTextWindow(), c.matches ? text : 0);
        EXPECT_EQ(channel.CommandInputWindow(), c.matches ? input : 0);
    }
}

// IJCAD's windows: the frame, its command-line bar with the input window three steps down, and
// the separate text window with its own input two steps down.
struct IjcadWindows {
    // Besides the Edit, the tree holds decoys: a ToolBar beside the bar, and an Other under
    // History. The Other sits at the same depth as the Edit, which is reached from the frame
    // through the bar and the Panel.
    explicit IjcadWindows(FakePlatform& platform, bool withCommandLineBar = true) {
        frame = platform.Add(u"IJCAD 2023 - [a.dwg]", u"Afx:400000:8:10003:0:0", 42);
        platform.Add(u"", u"ToolBar", 42, frame);
        if (withCommandLineBar) {
            const WindowHandle bar = platform.Add(u"コマンド ライン", u"Afx:bar", 42, frame);
            const WindowHandle history = platform.Add(u"", u"History", 42, bar);
            const WindowHandle panel = platform.Add(u"", u"Panel", 42, bar);
            platform.Add(u"", u"Other", 42, history);
            barInput = platform.Add(u"", u"Edit", 42, panel);
        }
        text = platform.Add(u"IJCAD テキスト ウィンドウ", u"Afx:400000:b:1", 42);
        const WindowHandle pane = platform.Add(u"", u"Pane", 42, text);
        textInput = platform.Add(u"", u"Edit", 42, pane);
    }
    // Handles stay 0 for windows not built, as barInput does when there is no command-line bar.
    WindowHandle frame = 0, barInput = 0, text = 0, textInput = 0;
};

// The escape, the seven characters of _CLAYER, the blank, 0 and the carriage return make 11 UTF-16
// units, each sent as its own character to the bar's Edit.
TEST(TypeToCommandLine, TypesEveryUnitIntoTheCommandLineInput) {
    FakePlatform platform;
    const IjcadWindows ijcad(platform);
    WindowChannel channel(platform);
    EXPECT_TRUE(channel.TypeToCommandLine("\x1b_CLAYER 0\r"));
    EXPECT_EQ(platform.typed, u"\x1b_CLAYER 0\r");
    EXPECT_EQ(platform.typed.size(), 11u);
    EXPECT_EQ(platform.charTargets, std::vector<WindowHandle>(11, ijcad.barInput));
}

// Without the bar, the characters go to the text window's Edit; the two CJK characters take one
// unit each, so there are 12 units in all.
TEST(TypeToCommandLine, FallsBackToTheTextWindowsInput) {
    FakePlatform platform;
    const IjcadWindows ijcad(platform, false);
    WindowChannel channel(platform);
    EXPECT_TRUE(channel.TypeToCommandLine("\x1b_CLAYER 地盤\r"));
    EXPECT_EQ(platform.typed, u"\x1b_CLAYER 地盤\r");
    EXPECT_EQ(platform.charTargets, std::vector<WindowHandle>(12, ijcad.textInput));
}

// With only an AutoCAD frame there is no input to type into, so the call fails and types nothing.
// Once IJCAD's windows exist, an empty text still reports true and sends no character.
TEST(TypeToCommandLine, ReportsFalseWhenThereIsNoInputAndTrueForNothingToType) {
    FakePlatform platform;
    platform.Add(u"AutoCAD 2023", u"AfxMDIFrame140u");
    WindowChannel channel(platform);
    EXPECT_FALSE(channel.TypeToCommandLine("\x1b_CLAYER 0\r"));
    EXPECT_TRUE(platform.typed.empty());

    const IjcadWindows ijcad(platform);
    EXPECT_TRUE(channel.TypeToCommandLine(""));
    EXPECT_TRUE(platform.charTargets.empty());
}

// With no IJCAD frame, the bar is found among the top-level windows by its title. Its input is the
// Edit under the second child, passing over the Other under the first.
TEST(TypeToCommandLine, WithoutAnIjcadFrameSearchesTheTopLevelWindows) {
    FakePlatform platform;
    const WindowHandle bar = platform.Add(u"コマンド ライン", u"Floating");
    const WindowHandle first = platform.Add(u"", u"First", 1, bar);
    platform.Add(u"", u"Other", 1, first);
    const WindowHandle second = platform.Add(u"", u"Second", 1, bar);
    const WindowHandle input = platform.Add(u"", u"Edit", 1, second);
    WindowChannel channel(platform);
    EXPECT_TRUE(channel.TypeToCommandLine("x"));
    EXPECT_EQ(platform.charTargets, std::vector<WindowHandle>{input});
}

}  // namespace
}  // namespace cad
