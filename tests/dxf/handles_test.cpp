// New handles lie above $HANDSEED and every handle seen, duplicates and references included.
#include <gtest/gtest.h>

#include "dxf/document.h"
#include "dxf/error.h"
#include "dxf/group_code.h"
#include "dxf/handles.h"
#include "support/dxf_text.h"

namespace dxf {
namespace {

using korvo::testing::CorpusFile;
using korvo::testing::Dxf;

// ParseHandle then value(), so text that is not a handle throws and fails the test instead of
// reading as 0.
std::uint64_t Handle(std::string_view text) {
    return ParseHandle(text).value();
}

// The largest handle or handle reference anywhere outside the header.
std::uint64_t LargestHandle(const Document& document) {
    // The test computes the largest handle on its own, so NewHandle is compared against a value
    // that does not come from the reader's handle tracking.
    std::uint64_t largest = 0;
    const auto see = [&](const TagGroup& group) {
        for (const Tag& tag : group.tags) {
            // Codes 5 and 105 are a record's own handle; IsPointerCode selects the codes whose
            // values refer to other records.
            const bool own = tag.Code() == 5 || tag.Code() == 105;
            if (!own && !IsPointerCode(tag.Code())) {
                continue;
            }
            // Values that do not parse as handles are skipped.
            if (const auto value = ParseHandle(tag.Value())) {
                largest = std::max(largest, *value);
            }
        }
    };
    for (const Section& section : document.sections) {
        // The header is skipped because $HANDSEED is itself stored under code 5 and is checked
        // separately against the seed.
        if (section.Name() == "HEADER") {
            continue;
        }
        // Every kind of record a section can hold is visited: plain records, table heads and
        // entries, block starts and block entities, entities and their attached records.
        for (const auto& group : section.records) {
            see(group);
        }
        for (const auto& table : section.tables) {
            see(table.head);
            for (const auto& entry : table.entries) {
                see(entry);
            }
        }
        for (const auto& block : section.blocks) {
            see(block.begin);
            for (const auto& entity : block.entities) {
                see(entity.group);
            }
        }
        for (const auto& entity : section.entities) {
            see(entity.group);
            for (const auto& sub : entity.attached) {
                see(sub);
            }
        }
    }
    return largest;
}

TEST(Handles, NewHandlesAboveEverythingInCorpusFiles) {
    for (const char* stem : {"r13_duplicate_handles_dimension", "r2018_uncommon_entities",
                             "r2000_binary", "r12_leica_disto_s910_survey"}) {
        Document document = Document::Load(CorpusFile(stem));
        const std::uint64_t largest = LargestHandle(document);
        const std::uint64_t seed = Handle(document.FindHeader()->Get("$HANDSEED").value());
        // NewHandle returns hex text and advances each time it is called.
        const std::uint64_t first = Handle(document.NewHandle());
        const std::uint64_t second = Handle(document.NewHandle());
        EXPECT_GT(first, largest) << stem;
        // The first new handle lies above every handle seen and not below the seed; the second
        // follows it and the stored seed moves past it.
        EXPECT_GE(first, seed) << stem;
        EXPECT_EQ(second, first + 1) << stem;
        EXPECT_EQ(Handle(document.FindHeader()->Get("$HANDSEED").value()), second + 1) << stem;
    }
}

TEST(Handles, DuplicatesAndDanglingReferencesAreAvoided) {
    struct Row {
        const char* name;
        const char* seed;
        std::vector<std::pair<int, std::string_view>> tags;
        const char* expected;
    };
    // Worked cases: seed 100 above everything gives 100; handle 2A above seed 10 gives 2B; a
    // duplicate 40 gives 41; an owner reference FF with no such record still pushes the next
    // handle to 100; a 1005 extended data handle 3FF gives 400; FFFF under code 1 is text, so 20
    // plus one gives 21.
    const Row rows[] = {
        {"SeedAboveAll", "100", {{5, "20"}, {330, "1F"}}, "100"},
        {"HandleAboveSeed", "10", {{5, "2A"}, {330, "1F"}}, "2B"},
        {"DuplicateHandles", "10", {{5, "40"}, {330, "1F"}, {5, "40"}}, "41"},
        {"DanglingOwnerAboveAll", "10", {{5, "20"}, {330, "FF"}}, "100"},
        {"ExtendedDataHandle", "10", {{5, "20"}, {1005, "3FF"}}, "400"},
        {"TextIsNoHandle", "10", {{5, "20"}, {1, "FFFF"}}, "21"},
    };
    for (const Row& row : rows) {
        // clang-format off
        std::string file = Dxf({
            {0, "SECTION"}, {2, "HEADER"},
            {9, "$ACADVER"}, {1, "AC1015"},
            {9, "$HANDSEED"}, {5, row.seed},
            {0, "ENDSEC"},
            {0, "SECTION"}, {2, "ENTITIES"},
        });
        // clang-format on
        for (const auto& [code, value] : row.tags) {
            // Each code 5 opens a new LINE, so the codes after it attach to that same LINE.
            if (code == 5) {
                file += "0\nLINE\n";
            }
            file += std::to_string(code) + "\n" + std::string(value) + "\n";
        }
        file += "0\nENDSEC\n0\nEOF\n";
        Document document = Document::Parse(file);
        EXPECT_EQ(document.NewHandle(), row.expected) << row.name;
    }
}

TEST(Handles, SeedSurvivesSaveAndLoad) {
    Document document = Document::Load(CorpusFile("r13_duplicate_handles_dimension"));
    const std::string handle = document.NewHandle();
    const Document again = Document::Parse(document.Serialize());
    // The saved seed lies above the handle already given, so a reloaded document does not give it
    // again.
    EXPECT_GT(Handle(again.FindHeader()->Get("$HANDSEED").value()), Handle(handle));
}

// Surrounding spaces are ignored and lower-case hex is accepted; 16 hex digits reach UINT64_MAX
// while 17 overflow to nullopt, and a sign or a non-hex character is refused. FormatHandle writes
// upper case without leading zeros.
TEST(Handles, ParseAndFormat) {
    EXPECT_EQ(ParseHandle(" 1f "), 0x1Fu);
    EXPECT_EQ(ParseHandle("FFFFFFFFFFFFFFFF"), UINT64_MAX);
    EXPECT_EQ(ParseHandle("10000000000000000"), std::nullopt);
    EXPECT_EQ(ParseHandle("-1"), std::nullopt);
    EXPECT_EQ(ParseHandle("x1"), std::nullopt);
    EXPECT_EQ(FormatHandle(0xABCu), "ABC");
}

// Above the largest while there is room, then the lowest free ones below it, never one seen or
// given before; refused only when none is left. The seed stays above the largest where it can.
TEST(HandleAllocator, TakesFreeHandlesBelowOnceNothingIsLeftAbove) {
    // last is the highest handle the allocator may give, observed are handles already in use, and
    // seed is the value Seed() must report at the end.
    struct Row {
        const char* name;
        std::uint64_t last;
        std::vector<std::uint64_t> observed;
        std::vector<std::uint64_t> later;     // observed after the first handle is given
        std::size_t count;                    // handles asked for
        std::vector<std::uint64_t> expected;  // those given; fewer than count: then refused
        std::uint64_t seed;
    };
    const std::uint64_t top = UINT64_MAX;
    // Traces: in UpToTheLastThenBelow top-1 is the largest, so top is given, then nothing is left
    // above and the lowest free ones below follow, 2 and 3, since 1 is taken. In
    // SeenAfterTheSearchBegan, with last 6 and 1 and 6 taken, 2 is given; 3 and 4 are then
    // observed, so the next free handle is 5. NothingFreeAtAll shows 0 is not given.
    const Row rows[] = {
        {"AboveTheLargest", top, {5, 3, 9, 0}, {}, 2, {10, 11}, 12},
        {"UpToTheLastThenBelow", top, {top - 1, 1}, {}, 3, {top, 2, 3}, top},
        {"LastSeenGapsLowestFirst", top, {top, 4, 1, 2, 6, 2}, {}, 4, {3, 5, 7, 8}, top},
        {"SeenAfterTheSearchBegan", 6, {6, 1}, {4, 3}, 2, {2, 5}, 6},
        {"FullIsRefused", 4, {4, 2}, {}, 3, {1, 3}, 4},
        {"NothingFreeAtAll", 3, {3, 1, 2}, {}, 1, {}, 3},
    };
    for (const Row& row : rows) {
        HandleAllocator handles(row.last);
        for (const std::uint64_t handle : row.observed) {
            handles.Observe(handle);
        }
        std::vector<std::uint64_t> given;
        try {
            while (given.size() < row.count) {
                given.push_back(handles.Next());
                for (const std::uint64_t handle :
                     given.size() == 1 ? row.later : std::vector<std::uint64_t>()) {
                    handles.Observe(handle);
                }
            }
        } catch (const Error& error) {
            // Once no handle is left, Next throws with a message naming last; the handles given
            // before stay in given.
            EXPECT_EQ(error.what(), "no free handle left: the drawing holds every handle up to " +
                                        FormatHandle(row.last))
                << row.name;
        }
        EXPECT_EQ(given, row.expected) << row.name;
        // The seed is checked even after a refusal.
        EXPECT_EQ(handles.Seed(), row.seed) << row.name;
    }
}

// A document whose largest handle is the last one opens, and new records take free handles.
TEST(Handles, DocumentAtTheTopOfTheRangeTakesFreeHandles) {
    // clang-format off
    Document document = Document::Parse(Dxf({
        {0, "SECTION"}, {2, "HEADER"},
        {9, "$ACADVER"}, {1, "AC1015"},
        {9, "$HANDSEED"}, {5, "FFFFFFFFFFFFFFFF"},
        {0, "ENDSEC"},
        {0, "SECTION"}, {2, "ENTITIES"},
        {0, "LINE"}, {5, "FFFFFFFFFFFFFFFF"}, {330, "1"},
        {0, "LINE"}, {5, "2"},
        {0, "ENDSEC"}, {0, "EOF"},
    }));
    // clang-format on
    EXPECT_EQ(document.NewHandle(), "3");
    // The largest handle sits at the top of the range, so the lowest free ones below are taken: 1
    // is used as a reference and 2 as a handle, so 3 comes first.
    EXPECT_EQ(document.NewHandle(), "4");
    // With nothing free above the top, the seed stays there.
    EXPECT_EQ(document.FindHeader()->Get("$HANDSEED"), "FFFFFFFFFFFFFFFF");
}

}  // namespace
}  // namespace dxf
