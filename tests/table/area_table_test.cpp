// Drawing the table: the temporary block, the INSERT command line, the wait, the explosion and
// the block's removal on every way out.
#include "table/area_table.h"

#include <gtest/gtest.h>

#include "table/table_layout.h"
#include "table_host.h"

namespace table {
namespace {

using Texts = std::vector<std::string>;

// The sides are 3-4-5 and 6-8-10 right triangles scaled by 1000. Their areas are 6,000,000 and
// 24,000,000.
const Texts kTwoTriangles = {"1,3000.00000000,4000.00000000,5000.00000000",
                             "2,6000.00000000,8000.00000000,10000.00000000"};

// Draw passes the host's palette and the given lines to DrawAreaTable. KorvoBlocks picks out block
// names with either capitalisation of the prefix. CommandLines lists the text of every command
// sent, in order.
struct Host : testing::TableHost {
    void Draw(const std::vector<std::string>& lines = kTwoTriangles) {
        DrawAreaTable(*app, doc(), palette, lines);
    }
    std::vector<std::string> KorvoBlocks() {
        std::vector<std::string> names;
        for (const std::string& name : BlockNames()) {
            // rfind(prefix, 0) == 0 is a starts-with test. Both spellings count because "KORVO_7"
            // takes part in the numbering test below.
            if (name.rfind("Korvo_", 0) == 0 || name.rfind("KORVO_", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }
    std::vector<std::string> CommandLines() const {
        std::vector<std::string> lines;
        for (const auto& command : document->commands) {
            lines.push_back(command.text);
        }
        return lines;
    }
};

// The block name goes between double quotes inside an INSERT call with scale 1 and rotation 0, and
// the line ends with a carriage return. Non-ASCII names pass. A quote, a backslash, CR, LF, NUL or
// DEL in the name throws TableError.
TEST(InsertCommandLine, QuotesTheBlockNameAndRefusesNamesThatLeaveTheQuotes) {
    EXPECT_EQ(InsertCommandLine("Korvo_1"),
              "(command \"_-INSERT\" \"Korvo_1\" \"S\" 1 \"R\" 0)(princ)\r");
    EXPECT_EQ(InsertCommandLine("求積_12"),
              "(command \"_-INSERT\" \"求積_12\" \"S\" 1 \"R\" 0)(princ)\r");
    for (const std::string& name : std::vector<std::string>{
             "Korvo_\"1", "Korvo_1\") (command \"ERASE", "Korvo\\1", "Korvo_1\r", "Korvo\n1",
             std::string("Korvo\0", 6), "Korvo\x7f"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(InsertCommandLine(name), TableError);
    }
}

// This follows one table all the way through. The scripted point (100, 200) answers the INSERT
// prompt, and the program reports busy twice before the table appears. Afterwards the table's
// block has been exploded and deleted, no reference or selection set is left, and only the layer
// H_TEXT has been added.
TEST(DrawAreaTable, PlacedTableIsExplodedAndItsBlockDeleted) {
    Host host;
    host.input->Point(100, 200);
    host.app->busyPolls = 2;
    host.Draw();

    EXPECT_EQ(host.CommandLines(),
              Texts{"(command \"_-INSERT\" \"Korvo_1\" \"S\" 1 \"R\" 0)(princ)\r"});
    EXPECT_EQ(host.input->Pending(), 0u);
    // Two busy answers, then idle: three polls, each after 200 ms with the palette kept alive.
    EXPECT_EQ(host.app->stateQueries, 3);
    EXPECT_EQ(host.palette.sleeps, (std::vector<int>{200, 200, 200}));
    EXPECT_EQ(host.palette.eventsProcessed, 3);
    EXPECT_EQ(host.document->log.explodedBlocks, Texts{"Korvo_1"});
    EXPECT_TRUE(host.KorvoBlocks().empty());
    EXPECT_EQ(host.References(), 0);
    EXPECT_EQ(host.SelectionSetCount(), 0);
    // The drawing starts with layer "0" only, so exactly one layer is created.
    EXPECT_EQ(host.LayerNames(), (Texts{"0", "H_TEXT"}));

    const auto lines = host.Lines();
    const auto texts = host.Texts();
    EXPECT_EQ(lines.size(), 6u + 6u);
    ASSERT_EQ(texts.size(), 5u + 10u + 4u);
    for (const auto& line : lines) {
        EXPECT_EQ(line->Layer(), "H_TEXT");
    }
    // Every text where the layout puts it, moved by the picked point; the host derives the
    // insertion point of an aligned text from its alignment point.
    const TableLayout layout = LayOutAreaTable(kTwoTriangles, ReadTableSettings(host.palette));
    ASSERT_EQ(texts.size(), layout.texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& text = texts[i];
        const TableText& laid = layout.texts[i];
        SCOPED_TRACE(laid.text);
        EXPECT_EQ(text->TextString(), laid.text);
        EXPECT_EQ(text->Layer(), "H_TEXT");
        EXPECT_EQ(text->Rotation(), 0.0);
        EXPECT_EQ(text->Height(), 400.0);
        EXPECT_EQ(text->Alignment(), laid.alignment);
        EXPECT_EQ(text->TextAlignmentPoint(),
                  (cad::Point3{laid.point.x + 100, laid.point.y + 200, laid.point.z}));
    }
    // The block's origin is the table's upper-left corner, placed at the picked point.
    EXPECT_EQ(lines.front()->StartPoint(), (cad::Point3{100, 200, 0}));
    // The first line runs 15000 units to the right of the picked point.
    EXPECT_EQ(lines.front()->EndPoint(), (cad::Point3{15100, 200, 0}));
    EXPECT_EQ(texts.front()->TextString(), "No.");
    EXPECT_EQ(texts.front()->Alignment(), cad::acAlignmentMiddleCenter);
    // The layout places "No." at (750, -400), and the picked point (100, 200) moves it to (850,
    // -200).
    EXPECT_EQ(texts.front()->TextAlignmentPoint(), (cad::Point3{850, -200, 0}));
    // 30.00 equals (6,000,000 + 24,000,000) / 1,000,000, the two triangles' areas added together.
    EXPECT_EQ(texts.back()->TextString(), "30.00  ");
    EXPECT_EQ(texts.back()->Alignment(), cad::acAlignmentMiddleRight);
    EXPECT_EQ(texts.back()->TextAlignmentPoint(), (cad::Point3{14700, -3400, 0}));
}

// The new number is one more than the highest number among blocks with either spelling of the
// prefix, so KORVO_7 gives Korvo_8. Existing blocks are left alone, and the new block is gone once
// drawing ends.
TEST(DrawAreaTable, TakesTheNextKorvoNumberAndLeavesOtherBlocksAlone) {
    Host host;
    host.doc().Blocks()->Add({}, "Korvo_2");
    host.doc().Blocks()->Add({}, "KORVO_7");
    host.input->Point(0, 0);
    host.Draw();
    EXPECT_EQ(host.CommandLines(),
              Texts{"(command \"_-INSERT\" \"Korvo_8\" \"S\" 1 \"R\" 0)(princ)\r"});
    EXPECT_EQ(host.BlockNames(), (Texts{"Korvo_2", "KORVO_7"}));
}

// Esc at the insertion prompt still sends the INSERT line once. Nothing is added and nothing is
// exploded, and the temporary block is removed. The number text added first makes the entity count
// a real before-and-after comparison.
TEST(DrawAreaTable, EscAtTheInsertionPromptLeavesNoTableAndNoBlock) {
    Host host;
    host.Number("1", {}, {3, 4, 5});
    const int before = host.EntityCount();
    host.input->Cancel();
    host.Draw();
    EXPECT_EQ(host.input->Pending(), 0u);
    EXPECT_EQ(host.document->commands.size(), 1u);
    EXPECT_EQ(host.EntityCount(), before);
    EXPECT_TRUE(host.document->log.explodedBlocks.empty());
    EXPECT_TRUE(host.KorvoBlocks().empty());
}

// Method 0 refuses four widths in Edit11, and method 1 refuses five in Edit20. Each case checks
// that nothing was created and nothing was sent. The queued point is still pending, which shows
// the settings and lines are read before the insertion prompt.
TEST(DrawAreaTable, RefusesBadSettingsAndLinesBeforeAnythingIsDrawn) {
    struct Case {
        const char* name;
        int method;
        std::string field;
        std::string text;
        Texts lines;
    };
    const Case cases[] = {
        {"ﾍﾛﾝ with four widths", 0, "Edit11", "1500,3000,3000,4500", kTwoTriangles},
        {"三斜 with five widths", 1, "Edit20", "1500,3000,3000,3000,4500", kTwoTriangles},
        {"a width that is not a number", 0, "Edit11", "1500,3000,x,3000,4500", kTwoTriangles},
        {"text height not a number", 1, "Edit9", "high", kTwoTriangles},
        {"a side that is not a number", 0, "Edit9", "400", {"1,3.0,4.0,5.0", "2,3.0,four,5.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.palette.areaMethod = c.method;
        host.palette.fields[c.field] = c.text;
        host.input->Point(0, 0);
        EXPECT_ANY_THROW(host.Draw(c.lines));
        EXPECT_TRUE(host.BlockNames().empty());
        EXPECT_EQ(host.LayerNames(), Texts{"0"});
        EXPECT_TRUE(host.document->commands.empty());
        EXPECT_EQ(host.EntityCount(), 0);
        // The scripted point is never used.
        EXPECT_EQ(host.input->Pending(), 1u);
    }
}

// A table the user placed before the CAD program failed stays, and so does its block: a block
// still referenced cannot be deleted, and the failure is the error the user sees.
TEST(DrawAreaTable, RemovesTheHalfBuiltBlockWhenDrawingFails) {
    // Each case makes a different step fail, then checks which block, command and reference are
    // left behind. None of the cases explodes anything.
    struct Case {
        const char* name;
        std::function<void(Host&)> arrange;
        bool commandSent;
        bool placed;  // the reference and its block are left
    };
    const Case cases[] = {
        {"a text refused half way", [](Host& h) { h.document->log.blockTextFailsAt = 7; }, false,
         false},
        {"a block name the command line cannot carry",
         [](Host& h) {
             // The literal is split in two because a hex escape takes in every hex digit after it.
             // Written as one literal, "\x7f1" would be read as a single escape.
             h.document->log.blockNameOverride =
                 "Korvo_\x7f"
                 "1";
         },
         false, false},
        {"the CAD program fails after the table is placed",
         [](Host& h) { h.app->stateFails = true; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.input->Point(0, 0);
        c.arrange(host);
        EXPECT_ANY_THROW(host.Draw());
        // A block survives only when a reference to it was placed.
        EXPECT_EQ(host.BlockNames(), c.placed ? Texts{"Korvo_1"} : Texts{});
        EXPECT_EQ(host.document->commands.size(), c.commandSent ? 1u : 0u);
        EXPECT_EQ(host.References(), c.placed ? 1 : 0);
        EXPECT_TRUE(host.document->log.explodedBlocks.empty());
    }
}

}  // namespace
}  // namespace table
