// "作成" and "最大" on the embedded host, with the user's answers scripted.
#include <gtest/gtest.h>

#include "table/handlers.h"
#include "table/table_layout.h"
#include "table_host.h"

namespace table {
namespace {

using Texts = std::vector<std::string>;

// Runs the same handlers on the embedded host, with the user's answers scripted through input.
struct HostPalette : testing::TableHost {
    // Three numbered triangles, written in the order 3, 1, 2.
    void ThreeNumbers() {
        // Numbers 3 and 1 are 3-4-5 triangles with area 6 at scale 1000. Number 2 is a 6-8-10
        // triangle with area 24, so the total is 36.
        Number("3", {0, 0, 0}, {3000, 4000, 5000});
        Number("1", {5000, 0, 0}, {3000, 4000, 5000});
        Number("2", {10000, 0, 0}, {6000, 8000, 10000});
    }
};

TEST(HostTable, PlacesTheTableAtThePickedCornerInNumberOrder) {
    HostPalette p;
    p.ThreeNumbers();
    // The scripted point becomes the table's top-left corner, so every expected x below is the
    // layout's own x plus 1000.
    p.input->Point(1000, 2000);
    p.Press("Button3");

    EXPECT_EQ(p.input->Pending(), 0u);
    EXPECT_TRUE(p.palette.messages.empty());
    EXPECT_TRUE(p.BlockNames().empty());
    // The table ends up as loose lines and texts, and no block reference is left in the drawing.
    EXPECT_TRUE(p.References() == 0);
    // Worked-example columns, moved by the picked corner (1000, 2000).
    EXPECT_EQ(p.Column(1000 + 1100), (Texts{"1", "2", "3"}));
    // Areas in number order 1, 2, 3 are 6, 24 and 6, followed by the total 36 and the final area.
    // The final area carries two trailing blanks because it has 2 digits against the area's 4.
    EXPECT_EQ(p.Column(1000 + 14600), (Texts{"6.0000", "24.0000", "6.0000", "36.0000", "36.00  "}));
    // The third side column gives 5, 10, 5. The summary labels share this right-aligned column
    // with it.
    EXPECT_EQ(p.Column(1000 + 10100), (Texts{"5.00", "10.00", "5.00", "合計", "面積"}));
    // Header, 3 rows of 5 and two summary rows of 2; 7 horizontal and 6 vertical lines.
    EXPECT_EQ(p.Texts().size(), 3u + 5u + 15u + 4u);
    const auto lines = p.Lines();
    ASSERT_EQ(lines.size(), 13u);
    for (const auto& e : lines) {
        EXPECT_EQ(e->Layer(), "H_TEXT");
    }
    const auto& top = lines.front();
    EXPECT_EQ(top->StartPoint(), (cad::Point3{1000, 2000, 0}));
    EXPECT_EQ(top->EndPoint(), (cad::Point3{16000, 2000, 0}));
    // The 7 horizontal lines come first, then the verticals from the left. Index 7 is x 0 and
    // index 8 is x 1500 (2500 once moved). That line stops after the header and 3 triangle rows, 4
    // × 800 down.
    const auto& inner = lines[8];  // x(1): down to the last triangle row
    EXPECT_EQ(inner->StartPoint(), (cad::Point3{2500, 2000, 0}));
    EXPECT_EQ(inner->EndPoint(), (cad::Point3{2500, 2000 - 4 * 800, 0}));
}

TEST(HostTable, EscAtTheInsertionPromptLeavesNoTableAndNoKorvoBlock) {
    HostPalette p;
    p.ThreeNumbers();
    // Esc answers the insertion prompt. Afterwards only the three number texts remain and no
    // temporary block is left.
    p.input->Cancel();
    p.Press("Button3");
    EXPECT_EQ(p.input->Pending(), 0u);
    EXPECT_EQ(p.EntityCount(), 3);
    EXPECT_TRUE(p.BlockNames().empty());
    EXPECT_TRUE(p.palette.messages.empty());
}

TEST(HostTable, NumbersTheTemporaryBlockAfterTheDrawingsKorvoBlocks) {
    HostPalette p;
    p.ThreeNumbers();
    // Korvo blocks already in the drawing, differing in case. The temporary block must be numbered
    // past them and removed again, so only these two names remain.
    p.doc().Blocks()->Add({}, "Korvo_2");
    p.doc().Blocks()->Add({}, "KORVO_7");
    p.input->Point(0, 0);
    p.Press("Button3");
    EXPECT_EQ(p.BlockNames(), (Texts{"Korvo_2", "KORVO_7"}));
    EXPECT_EQ(p.Column(14600).size(), 5u);
    const Texts prompts = p.input->Prompts();
    ASSERT_FALSE(prompts.empty());
    // The last prompt issued is the insertion prompt, so the temporary block was made without
    // extra questions.
    EXPECT_EQ(prompts.back(), "挿入位置を指定: ");
}

TEST(HostTable, OnScreenSelectionTabulatesThePickedNumbersOnly) {
    HostPalette p;
    p.ThreeNumbers();
    p.palette.allData = false;
    // The window spans x -1000 to 6000 around y 0, so it encloses the texts at x 0 and 5000 but
    // not the one at 10000.
    p.input->Window({-1000, -1000, 0}, {6000, 1000, 0});  // numbers 3 and 1
    // The corner is placed well below the numbers so that the table's texts do not fall in their
    // area.
    p.input->Point(0, -10000);
    p.Press("Button3");
    EXPECT_EQ(p.input->Pending(), 0u);
    EXPECT_EQ(p.Column(1100), (Texts{"1", "3"}));
}

TEST(HostTable, RefusalsLeaveNoKorvoBlockAndSendNothing) {
    struct Case {
        const char* name;
        std::string field;
        std::string text;
    };
    // Both refusals come before the insertion prompt: a widths count that does not match the
    // method, and a layer name the drawing rejects.
    const Case cases[] = {
        {"widths of another count", "Edit11", "1500,3000,3000,4500"},
        {"a text layer the drawing refuses", "Edit12", "H<TEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostPalette p;
        p.ThreeNumbers();
        p.palette.fields[c.field] = c.text;
        p.input->Point(0, 0);
        EXPECT_ANY_THROW(p.Press("Button3"));
        // The one scripted point is still pending, so the handler threw before asking for the
        // insertion point.
        EXPECT_EQ(p.input->Pending(), 1u);  // the insertion point was never asked for
        EXPECT_TRUE(p.BlockNames().empty());
        EXPECT_EQ(p.EntityCount(), 3);
    }
}

TEST(HostTable, TextsWithoutRecordsGetTheMessage) {
    HostPalette p;
    p.AddText("12", {0, 0, 0}, 400);
    p.Press("Button3");
    EXPECT_EQ(p.palette.messages, (std::vector<std::pair<std::string, std::string>>{
                                      {"Acad_Korvo", "求積データが見つかりません．"}}));
    EXPECT_TRUE(p.BlockNames().empty());
}

TEST(HostTable, MaxContinuesAfterTheHighestNumber) {
    struct Case {
        const char* name;
        Texts numbers;
        int counter;
    };
    const Case cases[] = {
        {"highest 7", {"3", "7", "5"}, 8},
        {"no numbers", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostPalette p;
        p.palette.counter = 30;
        double x = 0;
        for (const std::string& number : c.numbers) {
            // The argument both advances x and reads it, so the numbers sit at x 2000, 4000 and
            // 6000.
            p.Number(number, {x += 2000, 0, 0}, {3, 4, 5});
        }
        // The counter starts at 30. It must end one past the highest number, or at 1 when there
        // are none.
        p.Press("Button4");
        EXPECT_EQ(p.palette.counter, c.counter);
    }
}

}  // namespace
}  // namespace table
