// The commands "作成" and "最大" with the operation frame around them.
#include "table/handlers.h"

#include <optional>

#include <gtest/gtest.h>

#include "table/table_layout.h"
#include "table_host.h"

namespace table {
namespace {

using Texts = std::vector<std::string>;

// The title and text pair that the palette records when Button3 finds texts but none it can
// tabulate. The tests compare it whole against an entry of palette.messages.
const std::pair<std::string, std::string> kNoDataMessage{"Acad_Korvo",
                                                         "求積データが見つかりません．"};

// Every test starts with a non-empty last-triangle record (ids 5 and 6) and recording switched on.
// This lets each test see whether a command clears the record or leaves it.
struct Palette : testing::TableHost {
    Palette() {
        session.LastTriangleIds = {5, 6};
        session.LastTriangleRecording = true;
    }
    // A number text with a record, each at its own place.
    std::shared_ptr<cad::Text> Number(const std::string& number) {
        // Each call moves 2000 further right, so the first number sits at x 2000 and the second at
        // 4000. Every text gets the same sides 3000, 4000, 5000, so the texts differ only in their
        // number and place.
        x_ += 2000;
        return TableHost::Number(number, {x_, 0, 0}, {3000, 4000, 5000});
    }
    // at(0) throws std::out_of_range when the command made no selection. An on-screen pick records
    // no mode, so this returns nullopt for it and SelectMode::All for a whole-drawing selection.
    std::optional<cad::SelectMode> FirstSelection() const {
        return document->selections.at(0).mode;
    }

  private:
    double x_ = 0;
};

// The numbers are written 3, 1, 2 from left to right, so the number column at x 1100 proves the
// rows are sorted by number and not by drawing order.
TEST(Button3Click, TabulatesTheNumberedTrianglesInNumberOrder) {
    Palette p;
    p.Number("3");
    p.Number("1");
    p.Number("2");
    p.input->Point(0, 0);
    p.Press("Button3");

    // Zero pending answers means the scripted insertion point (0, 0) was taken by the insertion
    // prompt.
    EXPECT_EQ(p.input->Pending(), 0u);
    EXPECT_EQ(p.Column(1100), (Texts{"1", "2", "3"}));
    EXPECT_TRUE(p.BlockNames().empty());
    EXPECT_EQ(p.SelectionSetCount(), 0);
    EXPECT_TRUE(p.palette.messages.empty());
    // The last-triangle record is reset and the flip button disabled; no cancel is sent.
    EXPECT_TRUE(p.session.LastTriangleIds.empty());
    EXPECT_FALSE(p.session.LastTriangleRecording);
    // button9Sets logs each enable call, so this expects exactly one call, with false.
    EXPECT_EQ(p.palette.button9Sets, std::vector<bool>{false});
    EXPECT_TRUE(p.platform.typed.empty());
}

TEST(Button3Click, EndsQuietlyOrWithItsMessageWhenThereIsNothingToTabulate) {
    struct Case {
        const char* name;
        bool allData;
        // The arrange step builds the drawing and scripts whatever the user answers on screen.
        std::function<void(Palette&)> arrange;  // the drawing and the on-screen answer
        bool message;
    };
    // allData picks a whole-drawing selection or an on-screen pick. message says whether the
    // no-data box is expected: it is expected for texts that lack a usable record, but not for an
    // empty drawing.
    const Case cases[] = {
        {"empty drawing", true, [](Palette&) {}, false},
        {"texts without records", true, [](Palette& p) { p.AddText("12", {}, 400); }, true},
        {"a record of another shape only", true,
         [](Palette& p) {
             // The xdata is replaced by one that keeps the LT_KORVO name but has no 1010 sides
             // point, so the text carries the name without the sides.
             p.Number("4")->SetXData({{1001}, {std::string("LT_KORVO")}});
         },
         true},
        {"multi-line texts with records are not looked at", true,
         [](Palette& p) {
             host::Entity mtext;
             mtext.geometry = host::OtherData{"MTEXT", "AcDbMText", {{0, 0, 0}}, {{{{0, 0}}}}, ""};
             // The MTEXT gets the same LT_KORVO record with sides that Number writes. The case
             // expects no message, the same as for an empty drawing.
             mtext.xdata.push_back({"LT_KORVO", {{1010}, {cad::Point3{3, 4, 5}}}});
             p.drawing->AddEntity(p.drawing->ModelSpace(), std::move(mtext));
         },
         false},
        {"the user picks only lines", false,
         [](Palette& p) {
             p.Number("4");
             p.AddLine({0, 0, 0}, {1, 1, 0});
             // The pick at (0.5, 0.5) lies on the line and away from the text at x 2000, so the
             // selection holds no number.
             p.input->AtPoints({{0.5, 0.5, 0}});
         },
         false},
        {"the user presses Esc", false,
         [](Palette& p) {
             p.Number("4");
             p.input->Cancel();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Palette p;
        p.palette.allData = c.allData;
        c.arrange(p);
        // The count is taken before the press, so the check below proves the command added or left
        // nothing, including any temporary block contents.
        const int entities = p.EntityCount();
        std::size_t foregroundAtMessage = 0;
        // The hook stores how many foreground calls had happened when the box appeared, so the
        // check below proves the CAD window was raised after the box and not before it.
        p.palette.onMessage = [&] { foregroundAtMessage = p.platform.foreground.size(); };
        p.Press("Button3");

        EXPECT_EQ(p.FirstSelection(),
                  c.allData ? std::optional(cad::SelectMode::All) : std::nullopt);
        EXPECT_EQ(p.palette.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(p.palette.messages[0], kNoDataMessage);
            // The CAD program comes to the front again once the box is closed.
            EXPECT_EQ(p.platform.foreground.size(), foregroundAtMessage + 1);
            EXPECT_EQ(p.platform.foreground.back(), p.app->HWND());
        }
        // No case sends a command line to the CAD program.
        EXPECT_TRUE(p.document->commands.empty());
        EXPECT_EQ(p.EntityCount(), entities);
        EXPECT_EQ(p.SelectionSetCount(), 0);
    }
}

// The palette starts on the ﾍﾛﾝ method, which needs five widths, so four widths in Edit11 make the
// settings throw TableError. The selection set must be deleted even though the error leaves the
// handler.
TEST(Button3Click, LetsErrorsThroughAndStillDeletesItsSelectionSet) {
    Palette p;
    p.Number("1");
    p.palette.fields["Edit11"] = "1500,3000,3000,4500";
    EXPECT_THROW(p.Press("Button3"), TableError);
    EXPECT_EQ(p.SelectionSetCount(), 0);
    EXPECT_TRUE(p.BlockNames().empty());
}

TEST(Button3Click, DoesNothingWhenTheCadProgramIsNotRunning) {
    Palette p;
    // With the CAD program reported as not running, the handler returns before selecting anything.
    // It leaves the last-triangle record and the flip button untouched.
    p.platform.running = false;
    p.Number("1");
    p.Press("Button3");
    EXPECT_TRUE(p.document->selections.empty());
    EXPECT_EQ(p.session.LastTriangleIds, (std::vector<cad::ObjectId>{5, 6}));
    EXPECT_TRUE(p.palette.button9Sets.empty());
}

TEST(Button4Click, SetsTheCounterOnePastTheHighestNumber) {
    struct Case {
        const char* name;
        Texts numbers;
        int counter;
    };
    // Texts that are not integers ("A", "") are ignored. The result is kept within the counter's
    // range: a highest number of -5 gives 1 rather than -4, and 1000 gives 1000 rather than 1001.
    const Case cases[] = {
        {"highest 7", {"3", "7", "5"}, 8},
        {"integers, not texts", {"9", "10"}, 11},
        {"duplicates", {"5", "5"}, 6},
        {"no numbers", {}, 1},
        {"a text reading A", {"A"}, 1},
        {"an empty text", {""}, 1},
        {"only negative numbers: the counter's range", {"-5"}, 1},
        {"past the counter's range", {"1000"}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Palette p;
        // Starting at 42 makes sure that a result of 1 comes from the command and not from the
        // starting value.
        p.palette.counter = 42;
        p.palette.allData = false;  // "最大" always takes the whole drawing
        for (const std::string& number : c.numbers) {
            p.Number(number);
        }
        p.Press("Button4");
        EXPECT_EQ(p.palette.counter, c.counter);
        // The first value written to the counter is 1, and any later write raises it. In the cases
        // with no numbers, the counter ends on that first value.
        EXPECT_EQ(p.palette.counterSets.at(0), 1);
        ASSERT_EQ(p.document->selections.size(), 1u);
        EXPECT_EQ(p.FirstSelection(), cad::SelectMode::All);
        EXPECT_EQ(p.SelectionSetCount(), 0);
        EXPECT_TRUE(p.palette.messages.empty());
        // Unlike Button3, Button4 keeps the last-triangle record from the fixture.
        EXPECT_EQ(p.session.LastTriangleIds.size(), 2u);  // Button4 keeps the record
    }
}

TEST(Button4Click, SetsOneWhenTheCadProgramIsNotRunning) {
    Palette p;
    p.palette.counter = 42;
    p.platform.running = false;
    p.Number("7");
    p.Press("Button4");
    // Even with a 7 in the drawing, the counter is reset to 1 when the CAD program is not running.
    EXPECT_EQ(p.palette.counter, 1);
}

TEST(Handlers, NamesBothButtons) {
    // The handler table holds exactly two entries, and FindHandler is checked by function address
    // for each button name.
    EXPECT_EQ(Handlers().size(), 2u);
    EXPECT_EQ(cad::FindHandler(Handlers(), "Button3"), &Button3Click);
    EXPECT_EQ(cad::FindHandler(Handlers(), "Button4"), &Button4Click);
}

}  // namespace
}  // namespace table
