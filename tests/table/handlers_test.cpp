// The commands "作成" and "最大" with the operation frame around them.
#include "table/handlers.h"

#include <gtest/gtest.h>

#include "fake_cad.h"
#include "table/table_layout.h"

namespace table {
namespace {

using testing::FakeApplication;
using testing::FakeDocument;
using testing::FakePlatform;
using testing::FakeText;
using testing::ScreenPick;
using testing::TablePalette;
using Texts = std::vector<std::string>;

const std::pair<std::string, std::string> kNoDataMessage{"Acad_Korvo",
                                                         "求積データが見つかりません．"};

struct Palette {
    std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();
    FakePlatform platform;
    cad::CadSession session{platform};
    TablePalette palette;

    Palette() {
        platform.application = std::make_shared<FakeApplication>(document);
        session.LastTriangleIds = {5, 6};
        session.LastTriangleRecording = true;
    }
    void Press(const char* button) { cad::FindHandler(Handlers(), button)(session, palette); }

    // The table's first column below the header, top to bottom, as placed.
    Texts NumberColumn() const {
        Texts numbers;
        for (const auto& text : document->modelSpace->All<FakeText>()) {
            if (text->TextAlignmentPoint().x == 1100) {
                numbers.push_back(text->TextString());
            }
        }
        return numbers;
    }
};

TEST(Button3Click, TabulatesTheNumberedTrianglesInNumberOrder) {
    Palette p;
    p.document->AddNumber("3", {3000, 4000, 5000});
    p.document->AddNumber("1", {3000, 4000, 5000});
    p.document->AddNumber("2", {3000, 4000, 5000});
    p.document->insertPoints.push_back(cad::Point3{});
    p.Press("Button3");

    EXPECT_EQ(p.NumberColumn(), (Texts{"1", "2", "3"}));
    EXPECT_TRUE(p.document->blocks->blocks.empty());
    EXPECT_TRUE(p.document->selectionSets->sets.empty());
    EXPECT_TRUE(p.palette.messages.empty());
    // The last-triangle record is reset and the flip button disabled; no cancel is sent.
    EXPECT_TRUE(p.session.LastTriangleIds.empty());
    EXPECT_FALSE(p.session.LastTriangleRecording);
    EXPECT_EQ(p.palette.button9Sets, std::vector<bool>{false});
}

TEST(Button3Click, EndsQuietlyOrWithItsMessageWhenThereIsNothingToTabulate) {
    struct Case {
        const char* name;
        bool allData;
        std::function<ScreenPick(FakeDocument&)> arrange;  // the on-screen answer
        bool message;
    };
    const Case cases[] = {
        {"empty drawing", true, [](FakeDocument&) { return ScreenPick(); }, false},
        {"texts without records", true,
         [](FakeDocument& d) {
             d.modelSpace->Put<FakeText>("12", cad::Point3{}, 400);
             return ScreenPick();
         },
         true},
        {"a record of another shape only", true,
         [](FakeDocument& d) {
             d.AddNumber("4", {3, 4, 5})->xdata.values.resize(1);
             return ScreenPick();
         },
         true},
        {"multi-line texts with records are not looked at", true,
         [](FakeDocument& d) {
             d.AddNumber("4", {3, 4, 5}, "MTEXT");
             return ScreenPick();
         },
         false},
        {"the user picks only lines", false,
         [](FakeDocument& d) {
             d.AddNumber("4", {3, 4, 5});
             auto line = d.modelSpace->Put<testing::FakeLine>(cad::Point3{}, cad::Point3{1, 1, 0});
             return ScreenPick(std::vector{line->ObjectID()});
         },
         false},
        {"the user presses Esc", false,
         [](FakeDocument& d) {
             d.AddNumber("4", {3, 4, 5});
             return ScreenPick();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Palette p;
        p.palette.allData = c.allData;
        p.document->selectionSets->screenPicks.push_back(c.arrange(*p.document));
        const std::size_t entities = p.document->modelSpace->entities.size();
        std::size_t foregroundAtMessage = 0;
        p.palette.onMessage = [&] { foregroundAtMessage = p.platform.foreground.size(); };
        p.Press("Button3");

        EXPECT_EQ(p.document->selectionSets->modes.at(0), c.allData ? "all" : "screen");
        EXPECT_EQ(p.palette.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(p.palette.messages[0], kNoDataMessage);
            // The CAD program comes to the front again once the box is closed.
            EXPECT_EQ(p.platform.foreground.size(), foregroundAtMessage + 1);
            EXPECT_EQ(p.platform.foreground.back(), 0x42);
        }
        EXPECT_TRUE(p.document->commands.empty());
        EXPECT_EQ(p.document->modelSpace->entities.size(), entities);
        EXPECT_TRUE(p.document->selectionSets->sets.empty());
    }
}

TEST(Button3Click, LetsErrorsThroughAndStillDeletesItsSelectionSet) {
    Palette p;
    p.document->AddNumber("1", {3, 4, 5});
    p.palette.fields["Edit11"] = "1500,3000,3000,4500";
    EXPECT_THROW(p.Press("Button3"), TableError);
    EXPECT_TRUE(p.document->selectionSets->sets.empty());
    EXPECT_TRUE(p.document->blocks->blocks.empty());
}

TEST(Button3Click, DoesNothingWhenTheCadProgramIsNotRunning) {
    Palette p;
    p.platform.running = false;
    p.document->AddNumber("1", {3, 4, 5});
    p.Press("Button3");
    EXPECT_TRUE(p.document->selectionSets->modes.empty());
    EXPECT_EQ(p.session.LastTriangleIds, (std::vector<cad::ObjectId>{5, 6}));
    EXPECT_TRUE(p.palette.button9Sets.empty());
}

TEST(Button4Click, SetsTheCounterOnePastTheHighestNumber) {
    struct Case {
        const char* name;
        Texts numbers;
        int counter;
    };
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
        p.palette.counter = 42;
        p.palette.allData = false;  // "最大" always takes the whole drawing
        for (const std::string& number : c.numbers) {
            p.document->AddNumber(number, {3, 4, 5});
        }
        p.Press("Button4");
        EXPECT_EQ(p.palette.counter, c.counter);
        EXPECT_EQ(p.palette.counterSets.at(0), 1);
        EXPECT_EQ(p.document->selectionSets->modes, Texts{"all"});
        EXPECT_TRUE(p.document->selectionSets->sets.empty());
        EXPECT_TRUE(p.palette.messages.empty());
        EXPECT_EQ(p.session.LastTriangleIds.size(), 2u);  // Button4 keeps the record
    }
}

TEST(Button4Click, SetsOneWhenTheCadProgramIsNotRunning) {
    Palette p;
    p.palette.counter = 42;
    p.platform.running = false;
    p.document->AddNumber("7", {3, 4, 5});
    p.Press("Button4");
    EXPECT_EQ(p.palette.counter, 1);
}

TEST(Handlers, NamesBothButtons) {
    EXPECT_EQ(Handlers().size(), 2u);
    EXPECT_EQ(cad::FindHandler(Handlers(), "Button3"), &Button3Click);
    EXPECT_EQ(cad::FindHandler(Handlers(), "Button4"), &Button4Click);
}

}  // namespace
}  // namespace table
