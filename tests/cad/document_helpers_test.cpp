// Document helpers on the embedded host: name rules, numbering, last entity.
#include "cad/document_helpers.h"

#include <numbers>

#include <gtest/gtest.h>

#include "support/recording_host.h"

namespace cad {
namespace {

using korvo::testing::HostFixture;
using Names = std::vector<std::string>;

// Keeps the collection's order, so the expected lists also check that a new layer is appended
// last.
Names LayerNames(Document& document) {
    Names names;
    const auto layers = document.Layers();
    for (int i = 0; i < layers->Count(); ++i) {
        names.push_back(layers->Item(i)->Name());
    }
    return names;
}

// The block definitions, without the layouts' (*Model_Space, *Paper_Space).
Names BlockNames(Document& document) {
    Names names;
    const auto blocks = document.Blocks();
    for (int i = 0; i < blocks->Count(); ++i) {
        const std::string name = blocks->Item(i)->Name();
        // Without this filter the size check after AddNumberedBlock would also count the layout
        // blocks.
        if (!name.starts_with('*')) {
            names.push_back(name);
        }
    }
    return names;
}

Names SelectionSetNames(Document& document) {
    Names names;
    const auto sets = document.SelectionSets();
    for (int i = 0; i < sets->Count(); ++i) {
        names.push_back(sets->Item(i)->Name());
    }
    return names;
}

// Gives each model-space item's entity name, such as AcDbLine or AcDbBlockReference, so a test can
// see whether a reference was exploded.
Names EntityNames(Document& document) {
    Names names;
    const auto space = document.ModelSpace();
    for (int i = 0; i < space->Count(); ++i) {
        names.push_back(space->Item(i)->EntityName());
    }
    return names;
}

// The result says whether the layer existed. When making it current, the written CLAYER value is
// the name as asked: in the second case, "h_text" is written although the layer is spelled H_TEXT.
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
        {"Japanese matches exactly", {"0", "求積"}, "求積", false, true, {"0", "求積"}},
        {"full-width letters are not folded",
         {"0", "ＨＥＮ"},
         "ｈｅｎ",
         false,
         false,
         {"0", "ＨＥＮ", "ｈｅｎ"}},
        {"accented letters are not folded", {"0", "É"}, "é", false, false, {"0", "É", "é"}},
        {"a longer name is another layer",
         {"0", "H_TEXT"},
         "H_TEXT2",
         false,
         false,
         {"0", "H_TEXT", "H_TEXT2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostFixture host;
        auto& document = *host.document;
        for (const std::string& name : c.existing) {
            if (name != "0") {  // every drawing has it
                document.Layers()->Add(name);
            }
        }
        EXPECT_EQ(EnsureLayer(document, c.wanted, c.makeCurrent), c.existed);
        EXPECT_EQ(LayerNames(document), c.after);
        if (c.makeCurrent) {
            // Making a layer current takes exactly one variable write, and otherwise there is
            // none.
            ASSERT_EQ(document.writes.size(), 1u);
            EXPECT_EQ(document.writes[0].first, "CLAYER");
            EXPECT_EQ(document.writes[0].second, Variant(c.wanted));
        } else {
            EXPECT_TRUE(document.writes.empty());
        }
    }
}

// The prefix is matched ignoring case, and only an all-digit suffix counts. For Korvo_1 and
// KORVO_7 the highest is 7, so the new block is Korvo_8. The 2147483647 case shows the count goes
// past the 32-bit range instead of wrapping.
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
        HostFixture host;
        auto& document = *host.document;
        for (const std::string& name : c.existing) {
            // The existing blocks get base {1,2,0}, so the origin check below shows the new
            // block's base is set on its own.
            document.Blocks()->Add({1, 2, 0}, name);
        }
        const NumberedBlock added = AddNumberedBlock(document, "Korvo_");
        EXPECT_EQ(added.name, c.expected);
        const Names names = BlockNames(document);
        // Exactly one block is added, and it comes last.
        ASSERT_EQ(names.size(), c.existing.size() + 1);
        EXPECT_EQ(names.back(), c.expected);
        EXPECT_EQ(host.drawing->FindBlock(c.expected)->base, Point3{});
        EXPECT_EQ(added.block->Name(), c.expected);
    }
}

// The table shows ssTemp_2 still counts, since the prefix is matched ignoring case, so the new set
// is SSTEMP_3. MYSET_9, SSTEMP, TEMP_7 and XSSTEMP_8 are not counted.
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
        HostFixture host;
        auto& document = *host.document;
        for (const std::string& name : c.existing) {
            document.SelectionSets()->Add(name);
        }
        {
            const SelectionSetGuard set = NewTempSelectionSet(document);
            EXPECT_EQ(set->Name(), c.expected);
            EXPECT_EQ(set->Count(), 0);
            EXPECT_EQ(SelectionSetNames(document).back(), c.expected);
        }
        EXPECT_EQ(SelectionSetNames(document), c.existing);
    }
}

// The result is true only when a block was actually removed. Only the first name matching while
// ignoring case is deleted.
TEST(DeleteBlockByName, DeletesTheFirstMatchIgnoringCase) {
    struct Case {
        const char* name;
        Names existing;
        const char* wanted;
        bool referenced;  // deleting a referenced block fails
        bool deleted;
        Names after;
    };
    const Case cases[] = {
        {"case ignored", {"A", "Korvo_3"}, "KORVO_3", false, true, {"A"}},
        {"only the match", {"korvo_3", "B"}, "Korvo_3", false, true, {"B"}},
        {"no match", {"Korvo_3"}, "Korvo_4", false, false, {"Korvo_3"}},
        {"empty collection", {}, "Korvo_1", false, false, {}},
        {"a failing deletion is swallowed", {"Korvo_3"}, "Korvo_3", true, false, {"Korvo_3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostFixture host;
        auto& document = *host.document;
        for (const std::string& name : c.existing) {
            document.Blocks()->Add({}, name);
            // An insert of each block makes it referenced, so the host refuses the deletion. The
            // helper then returns false instead of throwing.
            if (c.referenced) {
                host.Add(host::InsertData{host::SharedName(name), {}});
            }
        }
        EXPECT_EQ(DeleteBlockByName(document, c.wanted), c.deleted);
        EXPECT_EQ(BlockNames(document), c.after);
    }
}

// The block name is compared case-sensitively. Only when the last entity references Korvo_1 is it
// exploded, leaving the block's line in its place, and its insertion point returned. Either way no
// selection set is left behind.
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
        HostFixture host;
        auto& document = *host.document;
        host.AddLine(0, 0, 1, 0);
        if (c.lastBlock) {
            // The block's one piece: a line from its base point.
            document.Blocks()->Add({}, c.lastBlock)->AddLine({}, {1, 0, 0});
            // The reference is inserted at {5,6,0}, the point the found case expects back.
            host.Add(host::InsertData{c.lastBlock, {5, 6, 0}});
        } else {
            host.AddLine(2, 0, 3, 0);
        }
        const std::optional<Point3> insertion = LastBlockReference(document, "Korvo_1");
        EXPECT_EQ(insertion.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(*insertion, (Point3{5, 6, 0}));
        }
        EXPECT_EQ(EntityNames(document), c.after);
        EXPECT_EQ(document.SelectionSets()->Count(), 0);
    }
}

// The Last selection is made with both corners given as zero points, not left out.
TEST(LastBlockReference, SelectsTheLastEntityWithZeroPointArrays) {
    HostFixture host;
    host.AddLine(0, 0, 1, 0);
    LastBlockReference(*host.document, "Korvo_1");
    ASSERT_EQ(host.document->selections.size(), 1u);
    EXPECT_EQ(host.document->selections[0].mode, SelectMode::Last);
    EXPECT_EQ(host.document->selections[0].corner1, std::optional(Point3{}));
    EXPECT_EQ(host.document->selections[0].corner2, std::optional(Point3{}));
}

TEST(LastEntityId, IsZeroOnAnEmptyDrawingAndTheLastIdOtherwise) {
    HostFixture host;
    auto& document = *host.document;
    EXPECT_EQ(LastEntityId(document), 0);
    host.AddLine(0, 0, 1, 0);
    const ObjectId last = host.AddLine(0, 0, 2, 0);
    EXPECT_EQ(LastEntityId(document), last);
    EXPECT_EQ(document.SelectionSets()->Count(), 0);
    // Unlike LastBlockReference, this selection is made with no corner points at all.
    EXPECT_EQ(document.selections.back().corner1, std::nullopt);
    EXPECT_EQ(document.selections.back().corner2, std::nullopt);
}

// AUNITS is set to 0 while the angle variables are read and then set back to its old value 1. A
// stored ANGBASE of 90.0 comes back as pi/2, and both writes are 32-bit integers.
TEST(ReadAngleSettings, ReadsWhileAunitsIsZeroAndSetsItBack) {
    HostFixture host;
    auto& document = *host.document;
    document.SetVariable("AUNITS", std::int16_t{1});
    document.SetVariable("ANGBASE", 90.0);
    document.SetVariable("ANGDIR", std::int16_t{1});
    // Clears the setup's own writes so that only ReadAngleSettings' writes are compared.
    document.writes.clear();
    const AngleSettings settings = ReadAngleSettings(document);
    EXPECT_DOUBLE_EQ(settings.angleBase, std::numbers::pi / 2);
    EXPECT_EQ(settings.angleDirection, 1);
    const std::vector<std::pair<std::string, Variant>> writes = {{"AUNITS", std::int32_t{0}},
                                                                 {"AUNITS", std::int32_t{1}}};
    EXPECT_EQ(document.writes, writes);
}

// Whichever of the two reads fails, the AutomationError still reaches the caller only after AUNITS
// is back at its old value 3.
TEST(ReadAngleSettings, SetsAunitsBackWhenAReadFails) {
    for (const char* failing : {"ANGBASE", "ANGDIR"}) {
        SCOPED_TRACE(failing);
        HostFixture host;
        auto& document = *host.document;
        document.SetVariable("AUNITS", std::int16_t{3});
        // Makes reading the named variable fail inside the host fixture.
        document.failingReads = {failing};
        EXPECT_THROW(ReadAngleSettings(document), AutomationError);
        EXPECT_EQ(VariantToInt(document.GetVariable("AUNITS")), 3);
    }
}

}  // namespace
}  // namespace cad
