// Document helpers against an in-memory drawing: name rules, numbering, last entity.
#include "cad/document_helpers.h"

#include <numbers>

#include <gtest/gtest.h>

#include "fake_document.h"

namespace cad {
namespace {

using ::cad::testing::FakeBlockReference;
using ::cad::testing::FakeDocument;
using ::cad::testing::FakeLine;
using Names = std::vector<std::string>;

TEST(EnsureLayer, MatchesAsciiLettersIgnoringCaseAndAllElseExactly) {
    struct Case {
        const char* name;
        Names existing;
        std::string wanted;
        bool makeCurrent;
        bool existed;
        Names after;
    };
    const Case cases[] = {
        {"lower case finds upper", {"0", "H_TEXT"}, "h_text", false, true, {"0", "H_TEXT"}},
        {"found and made current", {"0", "H_TEXT"}, "h_text", true, true, {"0", "H_TEXT"}},
        {"added as spelled", {"0"}, "h_Hen", false, false, {"0", "h_Hen"}},
        {"added and made current", {"0"}, "H_TAKASA", true, false, {"0", "H_TAKASA"}},
        {"Japanese matches exactly", {"求積"}, "求積", false, true, {"求積"}},
        {"full-width letters are not folded",
         {"ＨＥＮ"},
         "ｈｅｎ",
         false,
         false,
         {"ＨＥＮ", "ｈｅｎ"}},
        {"accented letters are not folded", {"É"}, "é", false, false, {"É", "é"}},
        {"a longer name is another layer",
         {"H_TEXT"},
         "H_TEXT2",
         false,
         false,
         {"H_TEXT", "H_TEXT2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument document;
        document.layers->names = c.existing;
        EXPECT_EQ(EnsureLayer(document, c.wanted, c.makeCurrent), c.existed);
        EXPECT_EQ(document.layers->names, c.after);
        if (c.makeCurrent) {
            ASSERT_EQ(document.writes.size(), 1u);
            EXPECT_EQ(document.writes[0].first, "CLAYER");
            EXPECT_EQ(document.writes[0].second, Variant(c.wanted));
        } else {
            EXPECT_TRUE(document.writes.empty());
        }
    }
}

TEST(AddNumberedBlock, NumbersOneAboveTheHighestSuffixOfThePrefix) {
    struct Case {
        const char* name;
        Names existing;
        const char* expected;
    };
    const Case cases[] = {
        {"a non-number suffix counts as 0", {"Korvo_2", "KORVO_X"}, "Korvo_3"},
        {"the highest number of any case wins", {"Korvo_1", "KORVO_7"}, "Korvo_8"},
        {"first block", {}, "Korvo_1"},
        {"other names are ignored", {"Korvo", "Other_9", "korvo_5x", "XKorvo_6"}, "Korvo_1"},
        {"negative numbers never lower the start", {"korvo_-4"}, "Korvo_1"},
        {"the largest 32-bit suffix does not overflow", {"korvo_2147483647"}, "Korvo_2147483648"},
        {"a suffix past 32 bits counts as 0", {"korvo_99999999999", "Korvo_2"}, "Korvo_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument document;
        for (const std::string& name : c.existing) {
            document.blocks->Put(name);
        }
        const NumberedBlock added = AddNumberedBlock(document, "Korvo_");
        EXPECT_EQ(added.name, c.expected);
        ASSERT_EQ(document.blocks->blocks.size(), c.existing.size() + 1);
        EXPECT_EQ(document.blocks->blocks.back()->Name(), c.expected);
        EXPECT_EQ(document.blocks->blocks.back()->basePoint, Point3{});
        EXPECT_EQ(added.block, document.blocks->blocks.back());
    }
}

TEST(NewTempSelectionSet, NumbersAboveTheProgramsOwnSetsAndDeletesOnTheWayOut) {
    struct Case {
        const char* name;
        Names existing;
        const char* expected;
    };
    const Case cases[] = {
        {"above the highest", {"SSTEMP_1", "SSTEMP_4"}, "SSTEMP_5"},
        {"first set", {}, "SSTEMP_1"},
        {"foreign names are ignored",
         {"ssTemp_2", "MYSET_9", "SSTEMP", "TEMP_7", "XSSTEMP_8"},
         "SSTEMP_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument document;
        for (const std::string& name : c.existing) {
            document.selectionSets->Add(name);
        }
        {
            const SelectionSetGuard set = NewTempSelectionSet(document);
            EXPECT_EQ(set->Name(), c.expected);
            EXPECT_EQ(set->Count(), 0);
            EXPECT_EQ(document.selectionSets->Names().back(), c.expected);
        }
        EXPECT_EQ(document.selectionSets->Names(), c.existing);
    }
}

TEST(DeleteBlockByName, DeletesTheFirstMatchIgnoringCase) {
    struct Case {
        const char* name;
        Names existing;
        const char* wanted;
        bool failingDelete;
        bool deleted;
        Names after;
    };
    const Case cases[] = {
        {"case ignored", {"A", "Korvo_3"}, "KORVO_3", false, true, {"A"}},
        {"only the first match", {"korvo_3", "KORVO_3"}, "Korvo_3", false, true, {"KORVO_3"}},
        {"no match", {"Korvo_3"}, "Korvo_4", false, false, {"Korvo_3"}},
        {"empty collection", {}, "Korvo_1", false, false, {}},
        {"a failing deletion is swallowed", {"Korvo_3"}, "Korvo_3", true, false, {"Korvo_3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument document;
        for (const std::string& name : c.existing) {
            document.blocks->Put(name)->deleteFails = c.failingDelete;
        }
        EXPECT_EQ(DeleteBlockByName(document, c.wanted), c.deleted);
        EXPECT_EQ(document.blocks->Names(), c.after);
    }
}

TEST(LastBlockReference, LeavesTheDrawingAloneUnlessTheLastEntityIsThatBlocksReference) {
    struct Case {
        const char* name;
        const char* lastBlock;  // null: the last entity is a line
        Names after;
        bool found;
    };
    const Case cases[] = {
        {"last entity is a line", nullptr, {"AcDbLine", "AcDbLine"}, false},
        {"reference of another block", "Other", {"AcDbLine", "AcDbBlockReference"}, false},
        {"block name case matters", "KORVO_1", {"AcDbLine", "AcDbBlockReference"}, false},
        {"exploded and deleted", "Korvo_1", {"AcDbLine", "AcDbLine"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument document;
        document.drawing.Add<FakeLine>(Point3{}, Point3{1, 0, 0});
        if (c.lastBlock) {
            document.drawing.Add<FakeBlockReference>(c.lastBlock, Point3{5, 6, 0});
        } else {
            document.drawing.Add<FakeLine>(Point3{2, 0, 0}, Point3{3, 0, 0});
        }
        const std::optional<Point3> insertion = LastBlockReference(document, "Korvo_1");
        EXPECT_EQ(insertion.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(*insertion, (Point3{5, 6, 0}));
        }
        EXPECT_EQ(document.drawing.Names(), c.after);
        EXPECT_TRUE(document.selectionSets->sets.empty());
    }
}

TEST(LastBlockReference, SelectsTheLastEntityWithZeroPointArrays) {
    FakeDocument document;
    document.drawing.Add<FakeLine>(Point3{}, Point3{1, 0, 0});
    LastBlockReference(document, "Korvo_1");
    ASSERT_EQ(document.selectionSets->created.size(), 1u);
    EXPECT_EQ(document.selectionSets->created[0]->corners,
              std::make_pair(std::optional(Point3{}), std::optional(Point3{})));
}

TEST(LastEntityId, IsZeroOnAnEmptyDrawingAndTheLastIdOtherwise) {
    FakeDocument document;
    EXPECT_EQ(LastEntityId(document), 0);
    document.drawing.Add<FakeLine>(Point3{}, Point3{1, 0, 0});
    const auto last = document.drawing.Add<FakeLine>(Point3{}, Point3{2, 0, 0});
    EXPECT_EQ(LastEntityId(document), last->ObjectID());
    EXPECT_TRUE(document.selectionSets->sets.empty());
    const std::pair<std::optional<Point3>, std::optional<Point3>> noPoints;
    EXPECT_EQ(document.selectionSets->created.back()->corners, noPoints);
}

TEST(ReadAngleSettings, ReadsWhileAunitsIsZeroAndSetsItBack) {
    FakeDocument document;
    document.variables = {
        {"AUNITS", std::int16_t{1}}, {"ANGBASE", 90.0}, {"ANGDIR", std::int16_t{1}}};
    const AngleSettings settings = ReadAngleSettings(document);
    EXPECT_DOUBLE_EQ(settings.angleBase, std::numbers::pi / 2);
    EXPECT_EQ(settings.angleDirection, 1);
    const std::vector<std::pair<std::string, Variant>> writes = {{"AUNITS", std::int32_t{0}},
                                                                 {"AUNITS", std::int32_t{1}}};
    EXPECT_EQ(document.writes, writes);
}

TEST(ReadAngleSettings, SetsAunitsBackWhenAReadFails) {
    for (const char* failing : {"ANGBASE", "ANGDIR"}) {
        SCOPED_TRACE(failing);
        FakeDocument document;
        document.variables = {
            {"AUNITS", std::int16_t{3}}, {"ANGBASE", 0.0}, {"ANGDIR", std::int16_t{0}}};
        document.failingReads = {failing};
        EXPECT_THROW(ReadAngleSettings(document), AutomationError);
        EXPECT_EQ(document.variables["AUNITS"], Variant(std::int32_t{3}));
    }
}

}  // namespace
}  // namespace cad
