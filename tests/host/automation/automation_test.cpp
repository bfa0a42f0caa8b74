// The automation interface served by the embedded host: system variables, prompts, selection
// sets, text properties, layers and blocks, as the operations rely on them.
#include <gtest/gtest.h>

#include "support/row_name.h"

#include <cmath>
#include <sstream>
#include <string>

#include "support/embedded_host.h"

namespace host {
namespace {

using korvo::testing::EmbeddedHost;

struct VariableCase {
    const char* name;
    const char* variable;
    // Value handed to SetVariable; its Variant type matters, since an integer and a real of the
    // same number are treated differently.
    cad::Variant value;
    bool accepted;
    // What GetVariable must return after an accepted set, possibly of another type than value.
    cad::Variant readBack;
};

class VariableTest : public ::testing::TestWithParam<VariableCase> {};

TEST_P(VariableTest, SetAndReadBack) {
    const VariableCase& c = GetParam();
    EmbeddedHost f;
    // Creates the layer the CLAYER rows name, so that only the missing-layer row is refused.
    f.drawing->AddLayer("H_TEXT");
    // Records the value of a known variable so that a refused set can be shown to leave it
    // unchanged; unknown names skip that check.
    const bool known = f.drawing->Variables().Has(c.variable);
    const cad::Variant before = known ? f.doc().GetVariable(c.variable) : cad::Variant{};
    if (c.accepted) {
        f.doc().SetVariable(c.variable, c.value);
        EXPECT_EQ(f.doc().GetVariable(c.variable), c.readBack);
    } else {
        EXPECT_THROW(f.doc().SetVariable(c.variable, c.value), cad::AutomationError);
        if (known) {
            EXPECT_EQ(f.doc().GetVariable(c.variable), before);
        }
    }
}

// SNAPMODE takes a 32-bit 1, reads it back as 16-bit, and refuses 2 or a real. DIMASZ takes an
// integer as a real and refuses text. CLAYER takes any spelling of an existing layer and stores
// the layer's own spelling. VIEWSIZE and EXTMAX refuse any write.
const VariableCase kVariables[] = {
    {"SnapmodeFrom32Bit", "SNAPMODE", std::int32_t{1}, true, std::int16_t{1}},
    {"SnapmodeOutOfRange", "SNAPMODE", std::int32_t{2}, false, {}},
    {"SnapmodeRefusesReal", "snapmode", 1.0, false, {}},
    {"AunitsBack", "AUNITS", std::int32_t{0}, true, std::int16_t{0}},
    {"DimaszFromInteger", "DIMASZ", std::int32_t{4}, true, 4.0},
    {"DimaszRefusesText", "DIMASZ", std::string("4"), false, {}},
    {"DimldrblkDot", "DIMLDRBLK", std::string("."), true, std::string(".")},
    {"ClayerTakesTheLayersSpelling", "CLAYER", std::string("h_text"), true, std::string("H_TEXT")},
    {"ClayerRefusesMissingLayer", "CLAYER", std::string("NOWHERE"), false, {}},
    {"ViewsizeIsReadOnly", "VIEWSIZE", 100.0, false, {}},
    {"ExtmaxIsReadOnly", "EXTMAX", cad::Point3{}, false, {}},
    {"LastpointTakesAPoint", "LASTPOINT", cad::Point3{1, 2, 3}, true, cad::Point3{1, 2, 3}},
    {"UnknownVariable", "NOSUCHVAR", std::int32_t{1}, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Variables, VariableTest, ::testing::ValuesIn(kVariables),
                         korvo::testing::RowName());

TEST(Variables, ExtentsFollowTheModel) {
    EmbeddedHost f;
    // An empty drawing reports the EXTMIN point given here. Once a line exists, EXTMIN and EXTMAX
    // are the corners of its bounding box, with z at 0.
    EXPECT_EQ(f.doc().GetVariable("EXTMIN"), cad::Variant(cad::Point3{1e20, 1e20, 1e20}));
    f.AddLine(-1, 2, 5, 7);
    EXPECT_EQ(f.doc().GetVariable("EXTMIN"), cad::Variant(cad::Point3{-1, 2, 0}));
    EXPECT_EQ(f.doc().GetVariable("EXTMAX"), cad::Variant(cad::Point3{5, 7, 0}));
}

TEST(Utility, GetEntityPicksOrCancels) {
    EmbeddedHost f;
    f.doc().ModelSpace()->AddLine({0, 0, 0}, {10, 0, 0});
    // Queued answers in order: a pick 0.01 from the line, a pick far from everything, then Esc.
    f.input->Pick(5, 0.01);
    f.input->Pick(5, 50);
    f.input->Cancel();
    const auto picked = f.doc().Utility()->GetEntity("Pick: ");
    // The first call takes the near pick and reports the line together with the exact pick point.
    EXPECT_EQ(picked.entity->EntityName(), "AcDbLine");
    EXPECT_EQ(picked.pickPoint, (cad::Point3{5, 0.01, 0}));
    // The next two calls both end in Cancelled, using up the far pick and the queued Esc between
    // them.
    EXPECT_THROW(f.doc().Utility()->GetEntity("Pick: "), cad::Cancelled);
    EXPECT_THROW(f.doc().Utility()->GetEntity("Pick: "), cad::Cancelled);
    // An empty queue answers Esc.
    EXPECT_THROW(f.doc().Utility()->GetPoint(std::nullopt, "Point: "), cad::Cancelled);
    // Four prompting calls leave four prompts.
    EXPECT_EQ(f.input->Prompts().size(), 4u);
}

TEST(Utility, GetPointSetsLastpointAndTakesTypedPoints) {
    EmbeddedHost f;
    // The second typed point starts with @, so it is relative to the first: (3,4) plus (1,1) gives
    // (4,5).
    f.input->Text("3,4");
    f.input->Text("@1,1");
    EXPECT_EQ(f.doc().Utility()->GetPoint(std::nullopt, "P: "), (cad::Point3{3, 4, 0}));
    EXPECT_EQ(f.doc().Utility()->GetPoint(std::nullopt, "P: "), (cad::Point3{4, 5, 0}));
    // Each GetPoint stores its result in LASTPOINT.
    EXPECT_EQ(f.doc().GetVariable("LASTPOINT"), cad::Variant(cad::Point3{4, 5, 0}));
}

TEST(SelectionSets, NamesAreUniqueUntilDeleted) {
    EmbeddedHost f;
    auto sets = f.doc().SelectionSets();
    auto set = sets->Add("SSTEMP_1");
    // Set names are compared without regard to case, so a differently spelled second name still
    // clashes.
    EXPECT_THROW(sets->Add("ssTemp_1"), cad::AutomationError);
    EXPECT_EQ(sets->Count(), 1);
    set->Delete();
    EXPECT_EQ(sets->Count(), 0);
    // The deleted set's object stays reachable, but any use of it throws.
    EXPECT_THROW(set->Count(), cad::AutomationError);
    EXPECT_NO_THROW(sets->Add("SSTEMP_1"));
}

TEST(SelectionSets, SelectOnScreenEscLeavesTheSetAsItWas) {
    EmbeddedHost f;
    f.doc().ModelSpace()->AddLine({0, 0, 0}, {10, 0, 0});
    auto set = f.doc().SelectionSets()->Add("S");
    // The set is filled first, so the test can tell whether Esc wiped it.
    set->Select(cad::SelectMode::All, std::nullopt, std::nullopt, {});
    f.input->Cancel();
    // Esc during on-screen selection returns without an error and keeps the one entity already
    // selected.
    EXPECT_NO_THROW(set->SelectOnScreen({}));
    EXPECT_EQ(set->Count(), 1);
}

TEST(SelectionSets, ModesOfTheOperations) {
    EmbeddedHost f;
    auto space = f.doc().ModelSpace();
    space->AddLine({0, 0, 0}, {10, 0, 0});
    space->AddText("10.00", {5, 0, 0}, 1.0);
    // The circle is added last, so the Last mode must return it.
    const auto last = space->AddCircle({20, 0, 0}, 1.0);
    auto set = f.doc().SelectionSets()->Add("S");
    set->Select(cad::SelectMode::Last, cad::Point3{}, cad::Point3{}, {});
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(set->Item(0)->ObjectID(), last->ObjectID());
    set->Clear();
    // The filter pairs group code 0 with an entity type, here limiting the All selection to the
    // one text.
    set->Select(cad::SelectMode::All, std::nullopt, std::nullopt, {{0}, {std::string("TEXT")}});
    EXPECT_EQ(set->Count(), 1);
    set->Clear();
    // The window from (4, 0.2) to (6, 0.4) reaches only the text, whose height of 1 rises above
    // the line at y 0.
    set->Select(cad::SelectMode::CrossingWindow, cad::Point3{4, 0.2, 0}, cad::Point3{6, 0.4, 0},
                {{0}, {std::string("TEXT")}});
    EXPECT_EQ(set->Count(), 1);
    set->Clear();
    // The fence crosses the line at x 1, and the LINE filter keeps only the line.
    set->SelectByPolygon(cad::SelectMode::Fence, {{1, -1, 0}, {1, 1, 0}},
                         {{0}, {std::string("LINE")}});
    EXPECT_EQ(set->Count(), 1);
    set->Clear();
    // The line and the text both lie at (5, 0); the pattern *LINE lets only the line through.
    set->SelectAtPoint({5, 0, 0}, {{0}, {std::string("*LINE")}});
    EXPECT_EQ(set->Count(), 1);
    // A crossing window needs both corners, and Item past the count throws.
    EXPECT_THROW(set->Select(cad::SelectMode::CrossingWindow, std::nullopt, std::nullopt, {}),
                 cad::AutomationError);
    EXPECT_THROW(set->Item(5), cad::AutomationError);
}

TEST(Text, PropertiesOfALengthLabel) {
    EmbeddedHost f;
    const auto text = f.doc().ModelSpace()->AddText("10.00", {5, 0, 0}, 0.3);
    // A new text is left-aligned (0), and a left-aligned text refuses an alignment point.
    EXPECT_EQ(text->Alignment(), 0);
    EXPECT_THROW(text->TextAlignmentPoint({5, 0, 0}), cad::AutomationError);
    // The alignment is set before its point, since the point is refused while the text is
    // left-aligned.
    text->Rotation(-80.0 * kPi / 180.0);
    text->Alignment(cad::acAlignmentBottomCenter);
    text->TextAlignmentPoint({5, 0, 0});
    // Bottom centre reads back as 13.
    EXPECT_EQ(text->Alignment(), 13);
    EXPECT_EQ(text->TextAlignmentPoint(), (cad::Point3{5, 0, 0}));
    // Rotations read back in 0..2π, as the CAD program reports them.
    EXPECT_NEAR(text->Rotation(), 280.0 * kPi / 180.0, 1e-12);
    // With a non-left alignment the insertion point can no longer be set, and alignment 15 is out
    // of range.
    EXPECT_THROW(text->InsertionPoint({0, 0, 0}), cad::AutomationError);
    EXPECT_THROW(text->Alignment(15), cad::AutomationError);
}

// What a placed text or circle leaves in the drawing, doubles exact.
std::string Snapshot(const Drawing& drawing) {
    // hexfloat prints each double exactly, so two snapshots match only when every coordinate is
    // bit for bit the same.
    std::ostringstream out;
    out << std::hexfloat;
    for (const LayerDef& layer : drawing.Layers()) {
        out << "layer " << layer.name << '\n';
    }
    // Walks the object ids from 1 to the largest in order, so the ids handed out must agree as
    // well as the contents.
    for (ObjectId id = 1; id <= drawing.MaxId(); ++id) {
        const Entity& e = *drawing.Find(id);
        // modified and erased print as adjacent digits.
        out << id << ' ' << e.layer.str() << ' ' << e.handle << ' ' << e.modified << e.erased;
        if (const auto* t = std::get_if<TextData>(&e.geometry)) {
            out << " text " << t->text << ' ' << t->insertion.x << ' ' << t->insertion.y << ' '
                << t->insertion.z << ' ' << t->alignment.x << ' ' << t->alignment.y << ' '
                << t->alignment.z << ' ' << t->height << ' ' << t->rotation << ' ' << t->style.str()
                << ' ' << t->halign << t->valign;
        } else if (const auto* circle = std::get_if<CircleData>(&e.geometry)) {
            out << " circle " << circle->center.x << ' ' << circle->center.y << ' '
                << circle->radius;
        }
        // Only each xdata block's application name and item count enter the snapshot.
        for (const AppData& app : e.xdata) {
            out << " xdata " << app.app.str() << ' ' << app.items.codes.size();
        }
        out << '\n';
    }
    return out.str();
}

struct PlacedCase {
    const char* name;
    cad::PlacedText text;
    bool circle;  // AddCircleOn at the text's insertion, its height the radius
};

class PlacedTest : public ::testing::TestWithParam<PlacedCase> {};

// Made at once by the host, a text or circle is what the steps one after another make, refusals
// included.
TEST_P(PlacedTest, MatchesTheSteps) {
    const PlacedCase& c = GetParam();
    // Index 0 holds the result of the host's own implementation, index 1 the result of the base
    // container's.
    std::string made[2];
    bool refused[2] = {false, false};
    for (int steps = 0; steps < 2; ++steps) {
        // A fresh host each round, given the same layer and line, so both rounds start from
        // identical drawings and ids.
        EmbeddedHost f;
        f.drawing->AddLayer("H_TEXT");
        f.doc().ModelSpace()->AddLine({0, 0, 0}, {1, 0, 0});
        const auto space = f.doc().ModelSpace();
        try {
            if (c.circle) {
                const cad::PlacedText& t = c.text;
                // The qualified call bypasses virtual dispatch and runs the base container's
                // version built from single steps; the plain call runs the host's override.
                steps != 0
                    ? space->cad::EntityContainer::AddCircleOn(t.insertion, t.height, t.layer)
                    : space->AddCircleOn(t.insertion, t.height, t.layer);
            } else {
                steps != 0 ? space->cad::EntityContainer::AddPlacedText(c.text)
                           : space->AddPlacedText(c.text);
            }
        } catch (const cad::AutomationError&) {
            // A refusal is recorded rather than failing the test. The snapshot is still taken, so
            // both rounds must leave the same state after refusing.
            refused[steps] = true;
        }
        made[steps] = Snapshot(*f.drawing);
    }
    EXPECT_EQ(refused[0], refused[1]);
    EXPECT_EQ(made[0], made[1]);
}

// Every text row shares the text "12.34", the point (5,1,0) and height 0.3, and varies the
// rotation, alignment, alignment point, layer and xdata.
cad::PlacedText Placed(double rotation, int alignment, cad::Point3 at, const char* layer,
                       cad::GroupData xdata = {}) {
    return {"12.34", {5, 1, 0}, 0.3, rotation, alignment, at, layer, std::move(xdata)};
}

const double kNaN = std::nan("");
// Rows cover each alignment, rotations outside 0..2π, a raised z, xdata, and a layer spelled in
// another case. Refusals come from a missing layer, a NaN rotation or point, alignment 15, and a
// circle of radius 0.
const PlacedCase kPlaced[] = {
    {"BottomCentre", Placed(-1.2, cad::acAlignmentBottomCenter, {5, 1, 0}, "h_text"), false},
    {"MiddleCentreWithXData",
     Placed(0.5, cad::acAlignmentMiddleCenter, {7, -2, 0}, "H_TEXT",
            {{1001, 1040}, {std::string("KORVO_T"), 2.5}}),
     false},
    {"RightTurnedBack", Placed(-7.5, cad::acAlignmentRight, {-3, 2, 0}, "0"), false},
    {"MiddleRaised", Placed(3.5, cad::acAlignmentMiddle, {2, 2, 4.5}, "0"), false},
    {"TopLeft", Placed(1.0, cad::acAlignmentTopLeft, {2, 2, 0}, "0"), false},
    {"MiddleRightFullWidth",
     {"面積", {5, 1, 0}, 0.25, 6.0, cad::acAlignmentMiddleRight, {1e5, -2e5, 0}, "0", {}},
     false},
    {"BottomRight", Placed(4.0, cad::acAlignmentBottomRight, {0, 0, -1}, "0"), false},
    {"FitSpansTwoPoints", Placed(0.3, cad::acAlignmentFit, {9, 4, 0}, "0"), false},
    {"AlignedSpansTwoPoints", Placed(2.0, cad::acAlignmentAligned, {1, 1, 0}, "0"), false},
    {"LeftHasNoAlignmentPoint", Placed(0.0, cad::acAlignmentLeft, {5, 1, 0}, "0"), false},
    {"MissingLayer", Placed(0.0, cad::acAlignmentBottomCenter, {5, 1, 0}, "NOWHERE"), false},
    {"RotationNotANumber", Placed(kNaN, cad::acAlignmentBottomCenter, {5, 1, 0}, "0"), false},
    {"AlignmentOutOfRange", Placed(0.0, 15, {5, 1, 0}, "0"), false},
    {"AlignmentPointNotANumber", Placed(0.0, cad::acAlignmentMiddle, {kNaN, 1, 0}, "0"), false},
    {"Circle", Placed(0.0, 0, {}, "h_text"), true},
    {"CircleOnMissingLayer", Placed(0.0, 0, {}, "NOWHERE"), true},
    {"CircleOfNoRadius", {"", {1, 1, 0}, 0.0, 0.0, 0, {}, "0", {}}, true},
};

INSTANTIATE_TEST_SUITE_P(Placed, PlacedTest, ::testing::ValuesIn(kPlaced),
                         korvo::testing::RowName());

// A refused change leaves an entity as a reader left it, so that it is written back untouched.
TEST(Text, RefusedChangesLeaveAReadEntityUntouched) {
    EmbeddedHost f;
    // Built as a reader builds it, with modified false, so the checks can tell whether a refused
    // call marked it.
    Entity read;
    read.geometry = TextData{};
    read.modified = false;
    const ObjectId id = f.drawing->AddEntity(f.drawing->ModelSpace(), read);
    const auto text = cad::As<cad::Text>(f.doc().ObjectIdToObject(id));
    const double nan = std::nan("");
    // Each setter here is refused: the alignment point of a left-aligned text, alignment -1, a NaN
    // point or rotation, a missing layer, and a turn by NaN.
    EXPECT_THROW(text->TextAlignmentPoint({1, 2, 0}), cad::AutomationError);
    EXPECT_THROW(text->Alignment(-1), cad::AutomationError);
    EXPECT_THROW(text->InsertionPoint({nan, 0, 0}), cad::AutomationError);
    EXPECT_THROW(text->Rotation(nan), cad::AutomationError);
    EXPECT_THROW(text->Layer("NOWHERE"), cad::AutomationError);
    EXPECT_THROW(text->Rotate({0, 0, 0}, nan), cad::AutomationError);
    // None of the refusals may set the modified flag.
    EXPECT_FALSE(f.drawing->Get(id).modified);
    // Refused additions must add nothing, so the read entity stays the last one.
    EXPECT_THROW(f.doc().ModelSpace()->AddLine({0, 0, 0}, {nan, 0, 0}), cad::AutomationError);
    EXPECT_THROW(f.doc().ModelSpace()->AddCircle({0, 0, 0}, 0.0), cad::AutomationError);
    EXPECT_EQ(f.drawing->LastEntity(), id);
}

TEST(Entities, LayerMustExistAndErasedObjectsAreGone) {
    EmbeddedHost f;
    // The layer is created in lower case, so assigning H_TEXT stores the layer's own spelling,
    // h_text.
    f.doc().Layers()->Add("h_text");
    auto line = f.doc().ModelSpace()->AddLine({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(line->Layer(), "0");
    line->Layer("H_TEXT");
    EXPECT_EQ(line->Layer(), "h_text");
    EXPECT_THROW(line->Layer("NOWHERE"), cad::AutomationError);
    const cad::ObjectId id = line->ObjectID();
    line->Erase();
    // Once erased, the id no longer resolves, and the old object throws on use.
    EXPECT_THROW(f.doc().ObjectIdToObject(id), cad::AutomationError);
    EXPECT_THROW(line->Layer(), cad::AutomationError);
    // New entities go to the current layer.
    f.doc().SetVariable("CLAYER", std::string("H_TEXT"));
    EXPECT_EQ(f.doc().ModelSpace()->AddCircle({0, 0, 0}, 1)->Layer(), "h_text");
    // The host's look-up answers as reading the items one by one does.
    const auto layers = f.doc().Layers();
    for (const std::string name : {"h_text", "H_Text", "0", "NOWHERE", "h_tex", ""}) {
        EXPECT_EQ(layers->Contains(name), layers->cad::Layers::Contains(name)) << name;
    }
    EXPECT_TRUE(layers->Contains("H_TEXT"));
}

// Files hold names callers may not give: bound xref layers carry '|', anonymous blocks '*'.
TEST(Names, TheModelTakesFileNamesTheInterfaceRefusesThem) {
    EmbeddedHost f;
    // The model keeps names such as these as given. The interface refuses them, and even the model
    // refuses an empty layer name.
    EXPECT_EQ(f.drawing->AddLayer("SITE|WALLS").name, "SITE|WALLS");
    EXPECT_NE(f.drawing->FindBlock(f.drawing->AddBlock("*U7", {})), nullptr);
    EXPECT_THROW(f.doc().Layers()->Add("SITE|ROADS"), cad::AutomationError);
    EXPECT_THROW(f.doc().Blocks()->Add({}, "*U8"), cad::AutomationError);
    EXPECT_THROW(f.drawing->AddLayer(""), cad::AutomationError);
}

TEST(Blocks, ReferencedBlockCannotBeDeleted) {
    EmbeddedHost f;
    auto blocks = f.doc().Blocks();
    // The count already includes the layouts, so the new block lands at index layouts.
    const int layouts = blocks->Count();
    auto block = blocks->Add({0, 0, 0}, "Korvo_1");
    EXPECT_EQ(blocks->Count(), layouts + 1);
    EXPECT_EQ(blocks->Item(layouts)->Name(), "Korvo_1");
    InsertData insert;
    insert.block = "Korvo_1";
    // While this reference exists, deleting the block throws; deleting the reference first lets it
    // go.
    const ObjectId ref = f.Add(insert);
    EXPECT_THROW(block->Delete(), cad::AutomationError);
    f.doc().ObjectIdToObject(ref)->Delete();
    block->Delete();
    EXPECT_EQ(blocks->Count(), layouts);
    // After deletion the block object throws on use, and a name containing * is refused.
    EXPECT_THROW(block->Name(), cad::AutomationError);
    EXPECT_THROW(blocks->Add({0, 0, 0}, "bad*name"), cad::AutomationError);
}

TEST(Drawing, ChangesRaiseTheRevisionAndMarkEntities) {
    EmbeddedHost f;
    Entity read;
    read.geometry = LineData{};
    read.modified = false;
    // A handle as read from a file; new handles continue after it in hexadecimal, so the next one
    // is 2F1.
    read.handle = "2F0";
    const ObjectId id = f.drawing->AddEntity(f.drawing->ModelSpace(), read);
    EXPECT_FALSE(f.drawing->Get(id).modified);
    EXPECT_EQ(f.drawing->NewHandle(), "2F1");
    const auto revision = f.drawing->GeometryRevision();
    // Rotating through the interface marks the entity modified and raises the geometry revision.
    cad::As<cad::Entity>(f.doc().ObjectIdToObject(id))->Rotate({0, 0, 0}, 1.0);
    EXPECT_TRUE(f.drawing->Get(id).modified);
    EXPECT_GT(f.drawing->GeometryRevision(), revision);
}

}  // namespace
}  // namespace host
