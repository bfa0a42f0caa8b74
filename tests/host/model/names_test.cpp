/*
 * Checks that name lookups for layers, registered applications and blocks, and key lookups for
 * blocks, agree with a plain case-insensitive scan. The tables are changed by additions, renames,
 * a rename that throws, a deletion, undo and redo. Changes are grouped between BeginStep and
 * EndStep, so each Undo or Redo is expected to reverse or restore one whole group. After each
 * change, a check lambda tries every name in several spellings, including names already removed
 * and names never added.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/model/drawing.h"
#include "text/ascii_case.h"

namespace host {
namespace {

// What a scan of the table gives: the first name equal ignoring ASCII case.
template <class Rows>
const void* Scanned(const Rows& rows, const std::string& name) {
    // Returns the first matching row, so if two rows matched, the lookup would have to pick that
    // same first row.
    for (const auto& row : rows) {
        if (text::EqualsIgnoringAsciiCase(row.name, name)) {
            return &row;
        }
    }
    // The result is null when no row matches. Pointers are compared as void* so the same helper
    // works for every row type.
    return nullptr;
}

// Long tables are looked up in a hash: after every kind of change, each name (in other cases
// too, and names gone or never there) must be found where a scan finds it.
TEST(NameIndex, FindsWhatAScanFindsAfterEveryChange) {
    Drawing drawing;
    // Besides the names added below, the list holds names that exist only later ("gone",
    // "Renamed") and one that never exists ("never"), so misses are checked too.
    std::vector<std::string> names = {"0", "gone", "Renamed", "never", "ｱ層"};
    drawing.BeginStep("many");
    for (int i = 0; i < 40; ++i) {
        names.push_back("Layer" + std::to_string(i));
        drawing.AddLayer(names.back());
        drawing.RegisterApp("App" + std::to_string(i));
    }
    drawing.EndStep();
    const auto check = [&](const char* after) {
        for (const std::string& name : names) {
            for (const std::string& spelling :
                 {name, text::AsciiUpper(name), std::string("x") + name}) {
                EXPECT_EQ(static_cast<const void*>(drawing.FindLayer(spelling)),
                          Scanned(drawing.Layers(), spelling))
                    << spelling << " after " << after;
                // Spellings longer than five characters lose their first five. "Layer12" and
                // "LAYER12" both become "App12", while "xLayer12" becomes "Appr12", which never
                // exists. Short names such as "gone" become "Appgone".
                const std::string app = "App" + spelling.substr(spelling.size() > 5 ? 5 : 0);
                EXPECT_EQ(static_cast<const void*>(drawing.FindApp(app)),
                          Scanned(drawing.Apps(), app))
                    << app << " after " << after;
            }
        }
    };
    check("adding");
    drawing.BeginStep("more");
    // These are added in a step of their own so that a single Undo can take them out again.
    drawing.AddLayer("gone");
    drawing.AddLayer("ｱ層");
    drawing.RegisterApp("Appgone");
    drawing.EndStep();
    check("adding one more");
    // The layer is found by a lower-case spelling. Afterwards "Layer7" must miss and "Renamed"
    // must hit.
    drawing.ModifyLayer("layer7", [](LayerDef& layer) { layer.name = "Renamed"; });
    check("a rename");
    // The rename fails after changing the name, so lookups must still find layer 8 under its old
    // name and "never" must still miss.
    EXPECT_THROW(drawing.ModifyLayer("layer8",
                                     [](LayerDef& layer) {
                                         layer.name = "never";
                                         throw std::runtime_error("refused");
                                     }),
                 std::runtime_error);
    check("a rename that threw");
    // This Undo is checked as undoing the rename at 499, so the rename that threw must have left
    // nothing to undo.
    ASSERT_TRUE(drawing.Undo());
    check("undoing the rename");
    // The second Undo takes out the whole "more" step, so both "gone" and "Appgone" must
    // disappear.
    ASSERT_TRUE(drawing.Undo());
    EXPECT_EQ(drawing.FindLayer("GONE"), nullptr);
    EXPECT_EQ(drawing.FindApp("appgone"), nullptr);
    check("undoing an addition");
    ASSERT_TRUE(drawing.Redo());
    EXPECT_NE(drawing.FindLayer("GONE"), nullptr);
    check("redoing it");
}

// Blocks are found by name the same way, and by key in a list kept in key order: after adding,
// deleting, renaming, undo and redo, each name and key finds what a scan finds.
TEST(NameIndex, BlocksFoundByNameAndKeyAsAScanFindsThem) {
    Drawing drawing;
    std::vector<std::string> names = {"*Model_Space", "gone", "Renamed", "never"};
    drawing.BeginStep("blocks");
    for (int i = 0; i < 40; ++i) {
        names.push_back("*D" + std::to_string(i));
        drawing.AddBlock(names.back(), {});
    }
    drawing.AddBlock("gone", {});
    drawing.EndStep();
    const auto check = [&](const char* after) {
        for (const std::string& name : names) {
            for (const std::string& spelling : {name, text::AsciiUpper(name)}) {
                EXPECT_EQ(static_cast<const void*>(drawing.FindBlock(spelling)),
                          Scanned(drawing.Blocks(), spelling))
                    << spelling << " after " << after;
            }
        }
        // Keys 0 to 49 cover every block added plus some that are absent. The scan keeps only the
        // first block that matches each key.
        for (BlockKey key = 0; key < 50; ++key) {
            const BlockDef* scanned = nullptr;
            for (const BlockDef& block : drawing.Blocks()) {
                if (block.key == key && scanned == nullptr) {
                    scanned = &block;
                }
            }
            EXPECT_EQ(drawing.FindBlock(key), scanned) << key << " after " << after;
        }
    };
    check("adding");
    drawing.BeginStep("delete");
    // The block is found by a lower-case spelling of "*D7"; its key is then used for the deletion.
    drawing.DeleteBlock(drawing.FindBlock("*d7")->key);
    drawing.EndStep();
    check("a deletion");
    drawing.BeginStep("rename");
    drawing.ModifyBlock(drawing.FindBlock("*D8")->key,
                        [](BlockDef& block) { block.name = "Renamed"; });
    drawing.EndStep();
    check("a rename");
    // Undo runs backwards through the rename, then the deletion, then the step that added all the
    // blocks.
    ASSERT_TRUE(drawing.Undo());
    check("undoing the rename");
    ASSERT_TRUE(drawing.Undo());
    check("undoing the deletion");
    ASSERT_TRUE(drawing.Undo());
    EXPECT_EQ(drawing.FindBlock("GONE"), nullptr);
    check("undoing the additions");
    ASSERT_TRUE(drawing.Redo());
    EXPECT_NE(drawing.FindBlock("GONE"), nullptr);
    check("redoing them");
}

}  // namespace
}  // namespace host
