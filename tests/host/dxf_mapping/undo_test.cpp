// The undo history on drawings read from files: every kind of change undone gives back the file
// byte for byte, and redone gives back the changed drawing's bytes.
#include <gtest/gtest.h>

#include <functional>

#include "dxf_mapping_support.h"
#include "support/bytes.h"
#include "support/dxf_text.h"
#include "support/row_name.h"

namespace dxf_mapping {
namespace {

using korvo::testing::CorpusFile;
using korvo::testing::ReadBytes;

// The first live model-space entity: one the file holds.
host::ObjectId FirstEntity(const host::Drawing& drawing) {
    // The id at index 0 of model space's entity list. at() throws if the list is empty.
    return drawing.Block(drawing.ModelSpace()).entities.at(0);
}

// One row: stem names a corpus file to read, and each function in steps is one change. The test
// expects UndoCount to equal the number of steps, including rows with outsideSteps set, where no
// BeginStep/EndStep surrounds them.
struct UndoCase {
    const char* name;
    const char* stem;
    // Each change is one step.
    std::vector<std::function<void(host::Drawing&)>> steps;
    bool outsideSteps = false;  // made with no step begun
};

const UndoCase kCases[] = {
    {"AddedEntity", "r2013_qcad_line_xdata", {[](host::Drawing& d) {
         host::Entity line;
         line.layer = "NEW";  // the layer is made too
         line.geometry = host::LineData{{0, 0, 0}, {10, 10, 0}};
         d.AddEntity(d.ModelSpace(), std::move(line));
     }}},
    {"ModifiedEntity", "r2013_qcad_line_xdata", {[](host::Drawing& d) {
         // The two Modify calls are inside one step and must undo together.
         d.Modify(FirstEntity(d), [](host::Entity& e) { e.color = 1; });
         d.Modify(FirstEntity(d), [](host::Entity& e) { e.layer = "0"; });
     }}},
    {"ErasedEntityInTheMiddle",
     "r2007_dxfrw_layout_text_insert",
     {[](host::Drawing& d) { d.Erase(d.Block(d.ModelSpace()).entities.at(1)); },
      [](host::Drawing& d) { d.Erase(FirstEntity(d)); }}},
    {"ExtendedData", "r2013_qcad_line_xdata", {[](host::Drawing& d) {
         cad::GroupData data;
         data.codes = {1001, 1000};
         data.values = {std::string("KORVO"), std::string("tri 1")};
         d.SetXData(FirstEntity(d), data);
     }}},
    {"Layers",
     "r2018_text_lwpolyline_attrib",
     {[](host::Drawing& d) { d.AddLayer("H_TEXT"); },
      [](host::Drawing& d) { d.ModifyLayer("0", [](host::LayerDef& l) { l.color = 3; }); }}},
    {"BlocksAddedAndDeleted",
     "r2013_nested_inserts_text",
     {[](host::Drawing& d) {
          // The key that AddBlock returns is where the new line is added.
          const host::BlockKey key = d.AddBlock("Korvo_1", {});
          host::Entity line;
          line.geometry = host::LineData{{0, 0, 0}, {1, 0, 0}};
          d.AddEntity(key, std::move(line));
      },
      [](host::Drawing& d) { d.DeleteBlock(d.FindBlock("Korvo_1")->key); },
      [](host::Drawing& d) {
          d.ModifyBlock(d.ModelSpace(), [](host::BlockDef& b) { b.description = "x"; });
      }}},
    {"ApplicationsAndVariables",
     "r2010_custom_blocks_xdata",
     {[](host::Drawing& d) { d.RegisterApp("KORVO"); },
      [](host::Drawing& d) {
          d.SetVariable("OSMODE", std::int16_t{0});
          d.SetVariable("LASTPOINT", cad::Point3{1, 2, 0});
      },
      [](host::Drawing& d) {
          d.AddLayer("L2");
          d.SetVariable("CLAYER", std::string("L2"));
      }}},
    // Runs of additions are one edit each, split by other edits, over two blocks' lists.
    {"EntitiesAddedInRuns",
     "r2013_nested_inserts_text",
     {[](host::Drawing& d) {
          const host::BlockKey key = d.AddBlock("Korvo_2", {});
          for (int i = 0; i < 6; ++i) {
              host::Entity line;
              line.geometry = host::LineData{{0, 0, 0}, {i + 1.0, 0, 0}};
              // Even i goes to model space and odd i to Korvo_2, so the additions alternate
              // between two blocks' lists.
              const host::ObjectId id =
                  d.AddEntity(i % 2 == 0 ? d.ModelSpace() : key, std::move(line));
              if (i == 2) {
                  // Erasing the third line right after adding it splits the run of additions.
                  d.Erase(id);
              }
          }
      },
      [](host::Drawing& d) {
          for (int i = 0; i < 3; ++i) {
              host::Entity circle;
              circle.geometry = host::CircleData{{1, 1, 0}, i + 1.0};
              d.AddEntity(d.ModelSpace(), std::move(circle));
          }
      }}},
    {"ChangesOutsideAStepAreOneStep",
     "r2000_binary",
     {[](host::Drawing& d) { d.Erase(FirstEntity(d)); }},
     true},
};

class UndoOnFiles : public ::testing::TestWithParam<UndoCase> {};

// Applies every step, then checks three things. The changed bytes must differ from the file.
// Undoing until Undo returns false must give back the file exactly, with one redo for each step.
// Redoing until Redo returns false must give back the changed bytes.
TEST_P(UndoOnFiles, UndoneAllSavesTheFileRedoneAllTheChangedOne) {
    const std::string original = ReadBytes(CorpusFile(GetParam().stem));
    const DrawingFile file = DrawingFile::Parse(original);
    host::Drawing& drawing = file.drawing();
    const bool loose = GetParam().outsideSteps;
    for (const auto& step : GetParam().steps) {
        if (!loose) {
            drawing.BeginStep("STEP");
        }
        step(drawing);
        if (!loose) {
            drawing.EndStep();
        }
    }
    const std::string changed = file.Serialize();
    ASSERT_NE(changed, original);
    // Each step, or each loose change when no step is begun, is one history entry.
    ASSERT_EQ(drawing.UndoCount(), GetParam().steps.size());

    while (drawing.Undo()) {
    }
    EXPECT_TRUE(file.Serialize() == original) << "undone all differs from the file";
    EXPECT_EQ(drawing.RedoCount(), GetParam().steps.size());

    while (drawing.Redo()) {
    }
    EXPECT_TRUE(file.Serialize() == changed) << "redone all differs from the changed drawing";
    EXPECT_EQ(drawing.HistoryBytes() > 0, true);
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoOnFiles, ::testing::ValuesIn(kCases),
                         korvo::testing::RowName());

// Opening a file starts with no history. After a line is added and undone, adding another line
// reuses the undone line's handle and empties the redo list. The saved bytes then equal those
// after the first addition.
TEST(UndoOnFiles, NewRecordsAfterAnUndoneOneTakeItsHandleAndOpeningEmptiesTheHistory) {
    const std::string original = ReadBytes(CorpusFile("r2013_qcad_line_xdata"));
    const DrawingFile file = DrawingFile::Parse(original);
    host::Drawing& drawing = file.drawing();
    EXPECT_EQ(drawing.UndoCount(), 0u);
    const auto addLine = [&] {
        drawing.BeginStep("LINE");
        host::Entity line;
        line.geometry = host::LineData{{0, 0, 0}, {1, 1, 0}};
        const host::ObjectId id = drawing.AddEntity(drawing.ModelSpace(), std::move(line));
        drawing.EndStep();
        return drawing.Get(id).handle;
    };
    const std::string first = addLine();
    const std::string once = file.Serialize();
    drawing.Undo();
    EXPECT_EQ(addLine(), first);
    EXPECT_EQ(drawing.RedoCount(), 0u);  // the new change emptied it
    EXPECT_TRUE(file.Serialize() == once);
}

// Erasing many at once records what erasing them one at a time would: the same drawing and the
// same blocks' lists after it, after undoing it and after redoing it, over several blocks' lists
// and out of drawing order. (A saved file follows its records' order, not the lists'.)
TEST(UndoOnFiles, ErasingManyAtOnceIsErasingThemOneAtATime) {
    using Lists = std::vector<std::vector<host::ObjectId>>;
    // A snapshot of every block's entity id list, in Blocks() order.
    const auto listsOf = [](const host::Drawing& drawing) {
        Lists lists;
        for (const host::BlockDef& block : drawing.Blocks()) {
            lists.push_back(block.entities);
        }
        return lists;
    };
    const std::string original = ReadBytes(CorpusFile("r2013_nested_inserts_text"));
    std::string files[2][3];
    Lists lists[2][3];
    Lists before;
    // Runs twice, each time on a freshly parsed file. Pass 0 erases ids one by one and pass 1
    // erases them in a single call. Stages 0, 1 and 2 hold the state after erasing, after undo and
    // after redo.
    for (int atOnce = 0; atOnce < 2; ++atOnce) {
        const DrawingFile file = DrawingFile::Parse(original);
        host::Drawing& drawing = file.drawing();
        before = listsOf(drawing);
        std::vector<host::ObjectId> all;
        for (const auto& list : before) {
            all.insert(all.end(), list.begin(), list.end());
        }
        // A third in drawing order, then a third from the last: places below and above.
        std::vector<host::ObjectId> ids;
        // With 10 ids this loop takes indices 0, 3, 6 and 9. The loop below, counting down, takes
        // 8, 5 and 2. No index is taken twice, since the first picks i%3==0 and the second i%3==2.
        for (std::size_t i = 0; i < all.size(); i += 3) {
            ids.push_back(all[i]);
        }
        // i-- > 0 counts from size-1 down to 0 without the unsigned index wrapping.
        for (std::size_t i = all.size(); i-- > 0;) {
            if (i % 3 == 2) {
                ids.push_back(all[i]);
            }
        }
        // Ensures ids[0] and ids[1] exist for the repeated-id call, and that enough ids are chosen
        // across the lists.
        ASSERT_GE(ids.size(), 4u);
        if (atOnce == 1) {
            // A repeated id erases nothing.
            EXPECT_THROW(drawing.Erase(std::vector<host::ObjectId>{ids[0], ids[1], ids[0]}),
                         cad::AutomationError);
            EXPECT_EQ(listsOf(drawing), before);
        }
        drawing.BeginStep("ERASE");
        if (atOnce == 1) {
            drawing.Erase(ids);
        } else {
            for (host::ObjectId id : ids) {
                drawing.Erase(id);
            }
        }
        drawing.EndStep();
        const auto keep = [&](int stage) {
            files[atOnce][stage] = file.Serialize();
            lists[atOnce][stage] = listsOf(drawing);
        };
        keep(0);
        drawing.Undo();
        keep(1);
        drawing.Redo();
        keep(2);
    }
    // Pass 1 must match pass 0 after erasing and after redoing. After undoing, pass 1 must match
    // the original bytes, and both passes must restore the original lists.
    EXPECT_TRUE(files[1][0] == files[0][0]) << "erased";
    EXPECT_EQ(lists[1][0], lists[0][0]);
    EXPECT_TRUE(files[1][1] == original) << "undone";
    EXPECT_EQ(lists[1][1], before);
    EXPECT_EQ(lists[0][1], before);
    EXPECT_TRUE(files[1][2] == files[0][0]) << "redone";
    EXPECT_EQ(lists[1][2], lists[0][0]);
    EXPECT_EQ(lists[0][2], lists[0][0]);
}

}  // namespace
}  // namespace dxf_mapping
