// Drawing the table: the temporary block, the INSERT command line, the wait, the explosion and
// the block's removal on every way out.
#include "table/area_table.h"

#include <gtest/gtest.h>

#include "fake_cad.h"
#include "table/table_layout.h"

namespace table {
namespace {

using testing::FakeApplication;
using testing::FakeDocument;
using testing::FakeLine;
using testing::FakeReference;
using testing::FakeText;
using testing::TablePalette;
using Texts = std::vector<std::string>;

const Texts kTwoTriangles = {"1,3000.00000000,4000.00000000,5000.00000000",
                             "2,6000.00000000,8000.00000000,10000.00000000"};

struct Host {
    std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();
    FakeApplication application{document};
    TablePalette palette;

    void Draw(const Texts& lines = kTwoTriangles) {
        DrawAreaTable(application, *document, palette, lines);
    }
    std::vector<std::string> KorvoBlocks() const {
        std::vector<std::string> names;
        for (const std::string& name : document->blocks->Names()) {
            if (name.rfind("Korvo_", 0) == 0 || name.rfind("KORVO_", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }
};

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

TEST(DrawAreaTable, PlacedTableIsExplodedAndItsBlockDeleted) {
    Host host;
    host.document->insertPoints.push_back(cad::Point3{100, 200, 0});
    host.document->busyPolls = 2;
    host.Draw();

    EXPECT_EQ(host.document->commands,
              Texts{"(command \"_-INSERT\" \"Korvo_1\" \"S\" 1 \"R\" 0)(princ)\r"});
    // Two busy answers, then idle: three polls, each after 200 ms with the palette kept alive.
    EXPECT_EQ(host.application.polls, 3);
    EXPECT_EQ(host.palette.sleeps, (std::vector<int>{200, 200, 200}));
    EXPECT_EQ(host.palette.eventsProcessed, 3);
    EXPECT_EQ(host.document->explodedBlocks, Texts{"Korvo_1"});
    EXPECT_TRUE(host.KorvoBlocks().empty());
    EXPECT_TRUE(host.document->modelSpace->All<FakeReference>().empty());
    EXPECT_TRUE(host.document->selectionSets->sets.empty());
    EXPECT_EQ(host.document->layers->names, (Texts{"0", "H_TEXT"}));

    const auto lines = host.document->modelSpace->All<FakeLine>();
    const auto texts = host.document->modelSpace->All<FakeText>();
    EXPECT_EQ(lines.size(), 6u + 6u);
    ASSERT_EQ(texts.size(), 5u + 10u + 4u);
    for (const auto& line : lines) {
        EXPECT_EQ(line->Layer(), "H_TEXT");
    }
    for (const auto& text : texts) {
        SCOPED_TRACE(text->TextString());
        EXPECT_EQ(text->Layer(), "H_TEXT");
        EXPECT_EQ(text->Rotation(), 0.0);
        EXPECT_EQ(text->Height(), 400.0);
        EXPECT_EQ(text->TextAlignmentPoint(), text->InsertionPoint());
    }
    // The block's origin is the table's upper-left corner, placed at the picked point.
    EXPECT_EQ(lines.front()->StartPoint(), (cad::Point3{100, 200, 0}));
    EXPECT_EQ(lines.front()->EndPoint(), (cad::Point3{15100, 200, 0}));
    EXPECT_EQ(texts.front()->TextString(), "No.");
    EXPECT_EQ(texts.front()->Alignment(), cad::acAlignmentMiddleCenter);
    EXPECT_EQ(texts.front()->TextAlignmentPoint(), (cad::Point3{850, -200, 0}));
    EXPECT_EQ(texts.back()->TextString(), "30.00  ");
    EXPECT_EQ(texts.back()->Alignment(), cad::acAlignmentMiddleRight);
    EXPECT_EQ(texts.back()->TextAlignmentPoint(), (cad::Point3{14700, -3400, 0}));
}

TEST(DrawAreaTable, TakesTheNextKorvoNumberAndLeavesOtherBlocksAlone) {
    Host host;
    host.document->blocks->Add({}, "Korvo_2");
    host.document->blocks->Add({}, "KORVO_7");
    host.document->insertPoints.push_back(cad::Point3{});
    host.Draw();
    EXPECT_EQ(host.document->commands,
              Texts{"(command \"_-INSERT\" \"Korvo_8\" \"S\" 1 \"R\" 0)(princ)\r"});
    EXPECT_EQ(host.document->blocks->Names(), (Texts{"Korvo_2", "KORVO_7"}));
}

TEST(DrawAreaTable, EscAtTheInsertionPromptLeavesNoTableAndNoBlock) {
    Host host;
    host.document->AddNumber("1", {3, 4, 5});
    const std::size_t before = host.document->modelSpace->entities.size();
    host.Draw();  // no insertion point scripted: the prompt is answered with Esc
    EXPECT_EQ(host.document->commands.size(), 1u);
    EXPECT_EQ(host.document->modelSpace->entities.size(), before);
    EXPECT_TRUE(host.document->explodedBlocks.empty());
    EXPECT_TRUE(host.KorvoBlocks().empty());
}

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
        host.document->insertPoints.push_back(cad::Point3{});
        EXPECT_ANY_THROW(host.Draw(c.lines));
        EXPECT_TRUE(host.document->blocks->blocks.empty());
        EXPECT_EQ(host.document->layers->names, Texts{"0"});
        EXPECT_TRUE(host.document->commands.empty());
        EXPECT_TRUE(host.document->modelSpace->entities.empty());
    }
}

TEST(DrawAreaTable, RemovesTheHalfBuiltBlockWhenDrawingFails) {
    struct Case {
        const char* name;
        std::function<void(Host&)> arrange;
        bool commandSent;
    };
    const Case cases[] = {
        {"a text refused half way", [](Host& h) { h.document->blocks->textFailsAt = 7; }, false},
        {"a block name the command line cannot carry",
         [](Host& h) { h.document->blocks->nameOverride = "Korvo_\"1"; }, false},
        {"the CAD program fails while the table is placed",
         [](Host& h) { h.application.stateFails = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.document->insertPoints.push_back(cad::Point3{});
        c.arrange(host);
        EXPECT_ANY_THROW(host.Draw());
        EXPECT_TRUE(host.document->blocks->blocks.empty());
        EXPECT_EQ(host.document->commands.size(), c.commandSent ? 1u : 0u);
        EXPECT_TRUE(host.document->modelSpace->All<FakeReference>().empty());
    }
}

}  // namespace
}  // namespace table
