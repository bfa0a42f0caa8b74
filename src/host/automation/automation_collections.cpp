// Collections, blocks, layers, selection sets and the utility object of the automation adapter.
#include <algorithm>
#include <cmath>

#include "host/automation/automation_objects.h"
#include "host/model/names.h"
#include "host/model/text_extents.h"
#include "text/ascii_case.h"

namespace host::automation {
namespace {

// Builds the error rather than throwing it, so At can throw it and the message names both the
// index asked for and the count at that moment.
cad::AutomationError OutOfRange(int index, std::size_t count) {
    return cad::AutomationError("index " + std::to_string(index) + " is out of range (count " +
                                std::to_string(count) + ")");
}

// Rejects negative indexes as well as those at or past the end: index 3 on three items throws
// "index 3 is out of range (count 3)". The reference it returns points into the vector and holds
// only while that vector is unchanged.
template <class T>
const T& At(const std::vector<T>& items, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        throw OutOfRange(index, items.size());
    }
    return items[static_cast<std::size_t>(index)];
}

// Checks z too, though only a plan position may matter to the caller; returns the same point so
// the check can sit inline in an argument list.
const cad::Point3& Finite(const cad::Point3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw cad::AutomationError("a point coordinate is not a finite number");
    }
    return p;
}

// Model space and block definitions share the way entities are added.
template <class Interface>
class ContainerObject : public Interface {
  public:
    // Holds only the editor and a block key, so every call reads the block's current state from
    // the drawing rather than a copy.
    ContainerObject(std::shared_ptr<Editor> editor, BlockKey key)
        : editor_(std::move(editor)), key_(key) {}

    // Both ends are checked before anything is added, so a bad end leaves the drawing untouched;
    // AddToBlock puts the line on the layer named by CLAYER.
    std::shared_ptr<cad::Line> AddLine(const cad::Point3& start, const cad::Point3& end) override {
        return Wrapped<cad::Line>(AddToBlock(*editor_, key_, LineData{Finite(start), Finite(end)}));
    }
    std::shared_ptr<cad::Text> AddText(const std::string& text, const cad::Point3& insertion,
                                       double height) override {
        Finite(insertion);
        // The negated comparison also rejects NaN, for which every comparison is false.
        if (!(height > 0.0) || !std::isfinite(height)) {
            throw cad::AutomationError("a text height must be positive");
        }
        // The alignment point starts equal to the insertion point, and the style is read from
        // TEXTSTYLE at the moment of the call.
        TextData data;
        data.text = text;
        data.insertion = insertion;
        data.alignment = insertion;
        data.height = height;
        data.style = ToText(editor_->drawing().GetVariable("TEXTSTYLE"));
        return Wrapped<cad::Text>(AddToBlock(*editor_, key_, data));
    }
    std::shared_ptr<cad::Circle> AddCircle(const cad::Point3& center, double radius) override {
        Finite(center);
        if (!(radius > 0.0) || !std::isfinite(radius)) {
            throw cad::AutomationError("a circle radius must be positive");
        }
        return Wrapped<cad::Circle>(AddToBlock(*editor_, key_, CircleData{center, radius}));
    }
    std::shared_ptr<cad::Circle> AddCircleOn(const cad::Point3& center, double radius,
                                             const std::string& layer) override {
        Drawing& drawing = editor_->drawing();
        // Any input the direct path cannot handle (a non-finite centre, a bad radius or an unknown
        // layer) goes to the interface's own AddCircleOn, so errors and results for those cases
        // come from there.
        if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z) ||
            !(radius > 0.0) || !std::isfinite(radius) || drawing.FindLayer(layer) == nullptr) {
            return Interface::AddCircleOn(center, radius, layer);
        }
        return Wrapped<cad::Circle>(AddOnLayer(CircleData{center, radius}, layer));
    }
    // Built whole and added once: each step on its own would move the entity in the spatial
    // index again. Anything a step would refuse takes the steps, to fail where they fail.
    std::shared_ptr<cad::Text> AddPlacedText(const cad::PlacedText& placed) override {
        Drawing& drawing = editor_->drawing();
        // Mirrors Finite but answers instead of throwing, so a bad point routes to the stepwise
        // path instead of failing here.
        const auto finite = [](const cad::Point3& p) {
            return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        };
        if (!finite(placed.insertion) || !(placed.height > 0.0) || !std::isfinite(placed.height) ||
            !std::isfinite(placed.rotation) || placed.alignment < 0 || placed.alignment > 14 ||
            !finite(placed.alignmentPoint) || drawing.FindLayer(placed.layer) == nullptr) {
            return Interface::AddPlacedText(placed);
        }
        TextData data;
        data.text = placed.text;
        data.height = placed.height;
        data.style = TextOf(drawing.Variables().CurrentTextStyle().value);
        // Must run before IsJustified and SpansTwoPoints, which read the alignment groups it sets
        // on data.
        SetAlignmentGroups(data, placed.alignment);
        // Only a text hung on its alignment point is placed here: its place follows from that
        // point, its rotation and its box, so the points the steps set before are all replaced.
        // Left, aligned and fit texts take the steps.
        if (!IsJustified(data) || SpansTwoPoints(data)) {
            return Interface::AddPlacedText(placed);
        }
        // The rotation is set before HangText because the text's place follows from it.
        data.rotation = NormalizeAngle(placed.rotation);
        HangText(data, placed.alignmentPoint);
        const ObjectId id = AddOnLayer(std::move(data), placed.layer);
        // Extended data goes on afterwards, by the id AddOnLayer returned, and only when there is
        // any.
        if (!placed.xdata.empty()) {
            drawing.SetXData(id, placed.xdata);
        }
        return Wrapped<cad::Text>(id);
    }
    int Count() const override { return static_cast<int>(Contents().size()); }
    // Each call wraps the entity id found at that index in the live list; a bad index throws
    // through At.
    std::shared_ptr<cad::Entity> Item(int index) const override {
        return WrapEntity(editor_, At(Contents(), index));
    }

  protected:
    // A new entity as added on the current layer and then moved to an existing `layer`.
    ObjectId AddOnLayer(Geometry geometry, const std::string& layer) {
        Drawing& drawing = editor_->drawing();
        // The current layer, which the entity would first be added on, exists afterwards.
        const std::string& clayer = TextOf(drawing.Variables().CurrentLayer().value);
        // An empty current-layer setting counts as layer "0".
        const std::string_view current = clayer.empty() ? std::string_view("0") : clayer;
        if (drawing.FindLayer(current) == nullptr) {
            drawing.AddLayer(current);
        }
        Entity entity;
        // Takes the name as the drawing stores it, not as passed; FindLayer is dereferenced
        // unchecked, so the layer must exist, which both callers test first.
        entity.layer = drawing.FindLayer(layer)->name;
        entity.geometry = std::move(geometry);
        // Added directly on the target layer in one AddEntity call, so the entity is indexed once.
        entity.modified = true;
        return drawing.AddEntity(key_, std::move(entity));
    }
    template <class T>
    std::shared_ptr<T> Wrapped(ObjectId id) const {
        return WrapAdded<T>(editor_, id);
    }
    // A reference into the drawing's block, fetched anew on each call so additions are seen.
    const std::vector<ObjectId>& Contents() const {
        return editor_->drawing().Block(key_).entities;
    }

    std::shared_ptr<Editor> editor_;
    BlockKey key_;
};

class ModelSpaceObject : public ContainerObject<cad::ModelSpace> {
    using ContainerObject::ContainerObject;
};

class BlockObject : public ContainerObject<cad::Block> {
  public:
    using ContainerObject::ContainerObject;
    // Name and Delete both act through the key, so they reflect the block as the drawing holds it
    // now.
    std::string Name() const override { return editor_->drawing().Block(key_).name; }
    void Delete() override { editor_->drawing().DeleteBlock(key_); }
};

class BlocksObject : public cad::Blocks {
  public:
    explicit BlocksObject(std::shared_ptr<Editor> editor) : editor_(std::move(editor)) {}
    int Count() const override { return static_cast<int>(editor_->drawing().Blocks().size()); }
    std::shared_ptr<cad::Block> Item(int index) const override {
        // A new wrapper per call; two wrappers for the same index share the drawing's block, not
        // any state of their own.
        return std::make_shared<BlockObject>(editor_, At(editor_->drawing().Blocks(), index).key);
    }
    std::shared_ptr<cad::Block> Add(const cad::Point3& basePoint,
                                    const std::string& name) override {
        CheckSymbolName(name, "block");
        // The name is checked before AddBlock, and the key AddBlock returns becomes the wrapper's
        // key.
        return std::make_shared<BlockObject>(editor_, editor_->drawing().AddBlock(name, basePoint));
    }

  private:
    std::shared_ptr<Editor> editor_;
};

class LayerObjectImpl : public cad::LayerObject {
  public:
    // Keeps only a copy of the name, with no link back to the drawing.
    explicit LayerObjectImpl(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }

  private:
    std::string name_;
};

class LayersObject : public cad::Layers {
  public:
    explicit LayersObject(std::shared_ptr<Editor> editor) : editor_(std::move(editor)) {}
    int Count() const override { return static_cast<int>(editor_->drawing().Layers().size()); }
    std::shared_ptr<cad::LayerObject> Item(int index) const override {
        return std::make_shared<LayerObjectImpl>(At(editor_->drawing().Layers(), index).name);
    }
    std::shared_ptr<cad::LayerObject> Add(const std::string& name) override {
        CheckSymbolName(name, "layer");
        // Returns the name of the layer AddLayer gives back, not the argument.
        return std::make_shared<LayerObjectImpl>(editor_->drawing().AddLayer(name).name);
    }
    bool Contains(const std::string& name) const override {
        return editor_->drawing().FindLayer(name) != nullptr;
    }

  private:
    std::shared_ptr<Editor> editor_;
};

class SelectionSetObject : public cad::SelectionSet {
  public:
    // The state is shared: every wrapper made for one set, by Add or by Item, sees the same items
    // and the same deleted flag.
    SelectionSetObject(std::shared_ptr<Editor> editor,
                       std::shared_ptr<SelectionSetRegistry> registry,
                       std::shared_ptr<SelectionSetState> state)
        : editor_(std::move(editor)), registry_(std::move(registry)), state_(std::move(state)) {}

    std::string Name() const override { return State().name; }
    int Count() const override { return static_cast<int>(State().items.size()); }
    std::shared_ptr<cad::Entity> Item(int index) const override {
        return WrapEntity(editor_, At(State().items, index));
    }
    void Clear() override { State().items.clear(); }

    void Select(cad::SelectMode mode, const std::optional<cad::Point3>& corner1,
                const std::optional<cad::Point3>& corner2, const cad::GroupData& filter) override {
        // Called only for its check, so a deleted set throws before any selection work is done.
        State();
        const EntityFilter accepts(filter);
        const Drawing& drawing = editor_->drawing();
        // Throws only when a corner is missing; it is run just for the two window modes.
        const auto corners = [&]() {
            if (!corner1 || !corner2) {
                throw cad::AutomationError("a window selection needs two corners");
            }
        };
        // Mode 0 is window, 1 crossing, 3 previous, 4 last and 5 all; modes 2, 6 and 7 need a
        // point list and belong to SelectByPolygon, so they throw here like any other value.
        switch (static_cast<int>(mode)) {
            case 0:
                corners();
                Take(SelectWindow(drawing, *corner1, *corner2, accepts));
                break;
            case 1:
                corners();
                Take(SelectCrossing(drawing, *corner1, *corner2, accepts));
                break;
            case 3: {  // previous
                std::vector<ObjectId> ids;
                editor_->SelectByKeyword("P", accepts, ids);
                Take(ids);
                break;
            }
            case 4:
                // A false id means nothing matched; then neither the set nor the remembered
                // selection changes.
                if (const ObjectId id = SelectLast(drawing, accepts)) {
                    Take({id});
                }
                break;
            case 5:
                Take(SelectAll(drawing, accepts));
                break;
            default:
                throw cad::AutomationError("selection mode " +
                                           std::to_string(static_cast<int>(mode)) +
                                           " is not available for Select");
        }
    }

    void SelectAtPoint(const cad::Point3& point, const cad::GroupData& filter) override {
        State();
        const Drawing& drawing = editor_->drawing();
        // The pick aperture is read from the drawing on each call; a false id leaves everything
        // unchanged.
        if (const ObjectId id =
                PickAt(drawing, point, PickAperture(drawing), EntityFilter(filter))) {
            Take({id});
        }
    }

    void SelectByPolygon(cad::SelectMode mode, const std::vector<cad::Point3>& points,
                         const cad::GroupData& filter) override {
        State();
        const EntityFilter accepts(filter);
        const Drawing& drawing = editor_->drawing();
        switch (static_cast<int>(mode)) {
            case 2:
                Take(SelectFence(drawing, points, accepts));
                break;
            case 6:
                Take(SelectWindowPolygon(drawing, points, accepts));
                break;
            case 7:
                Take(SelectCrossingPolygon(drawing, points, accepts));
                break;
            default:
                throw cad::AutomationError("selection mode " +
                                           std::to_string(static_cast<int>(mode)) +
                                           " is not available for SelectByPolygon");
        }
    }

    void SelectOnScreen(const cad::GroupData& filter) override {
        State();
        const EntityFilter accepts(filter);
        // Uses AddItems rather than Take, so here the picked ids are not passed to
        // RememberSelection.
        AddItems(editor_->SelectOnScreen(accepts));
    }

    void Delete() override {
        SelectionSetState& state = State();
        // Marks the shared state before dropping it from the registry, so any wrapper still
        // holding it throws on its next use, and a second Delete throws through State().
        state.deleted = true;
        auto& sets = registry_->sets;
        // std::remove compares the shared pointers themselves, so only this set's entry leaves the
        // list.
        sets.erase(std::remove(sets.begin(), sets.end(), state_), sets.end());
    }

  private:
    SelectionSetState& State() const {
        if (state_->deleted) {
            throw cad::AutomationError("selection set \"" + state_->name + "\" was deleted");
        }
        return *state_;
    }
    // Writes to the shared state, which every wrapper of this set sees.
    void AddItems(const std::vector<ObjectId>& ids) { AppendUnique(state_->items, ids); }
    // A selection made by a set also becomes the previous selection, as the CAD program's do.
    void Take(const std::vector<ObjectId>& ids) {
        // The ids are added to the set first, then only this call's ids, not the whole set, are
        // remembered as the previous selection.
        AddItems(ids);
        editor_->RememberSelection(ids);
    }

    std::shared_ptr<Editor> editor_;
    std::shared_ptr<SelectionSetRegistry> registry_;
    std::shared_ptr<SelectionSetState> state_;
};

class SelectionSetsObject : public cad::SelectionSets {
  public:
    SelectionSetsObject(std::shared_ptr<Editor> editor,
                        std::shared_ptr<SelectionSetRegistry> registry)
        : editor_(std::move(editor)), registry_(std::move(registry)) {}

    int Count() const override { return static_cast<int>(registry_->sets.size()); }
    std::shared_ptr<cad::SelectionSet> Item(int index) const override {
        // Wraps the registry's existing state, so changes made through this wrapper are shared
        // with all others.
        return std::make_shared<SelectionSetObject>(editor_, registry_, At(registry_->sets, index));
    }
    std::shared_ptr<cad::SelectionSet> Add(const std::string& name) override {
        CheckSymbolName(name, "selection set");
        for (const auto& set : registry_->sets) {
            // Names compare without ASCII case, so adding "Sel1" when "SEL1" exists throws.
            if (text::EqualsIgnoringAsciiCase(set->name, name)) {
                throw cad::AutomationError("a selection set named \"" + name + "\" exists");
            }
        }
        auto state = std::make_shared<SelectionSetState>();
        state->name = name;
        // The state joins the registry before the wrapper is made, so Count and Item see the new
        // set at once.
        registry_->sets.push_back(state);
        return std::make_shared<SelectionSetObject>(editor_, registry_, std::move(state));
    }

  private:
    std::shared_ptr<Editor> editor_;
    std::shared_ptr<SelectionSetRegistry> registry_;
};

class UtilityObject : public cad::Utility {
  public:
    explicit UtilityObject(std::shared_ptr<Editor> editor) : editor_(std::move(editor)) {}

    cad::Point3 GetPoint(const std::optional<cad::Point3>& basePoint,
                         const std::string& prompt) override {
        return editor_->GetPoint(basePoint, prompt);
    }
    cad::PickedEntity GetEntity(const std::string& prompt) override {
        const PickedObject picked = editor_->GetEntity(prompt);
        // The picked id is wrapped and returned together with the point where the pick was made.
        return {WrapEntity(editor_, picked.id), picked.pickPoint};
    }
    void Prompt(const std::string& text) override { editor_->Message(text); }

  private:
    std::shared_ptr<Editor> editor_;
};

}  // namespace

ObjectId AddToBlock(Editor& editor, BlockKey block, Geometry geometry) {
    Drawing& drawing = editor.drawing();
    Entity entity;
    // The layer comes from CLAYER as text, with no check here that such a layer exists, unlike
    // AddOnLayer.
    entity.layer = ToText(drawing.GetVariable("CLAYER"));
    entity.geometry = std::move(geometry);
    return drawing.AddEntity(block, std::move(entity));
}

std::shared_ptr<cad::ModelSpace> MakeModelSpace(const std::shared_ptr<Editor>& editor) {
    // The model space key is read from the drawing once, when the wrapper is made.
    return std::make_shared<ModelSpaceObject>(editor, editor->drawing().ModelSpace());
}

std::shared_ptr<cad::Blocks> MakeBlocks(const std::shared_ptr<Editor>& editor) {
    return std::make_shared<BlocksObject>(editor);
}

std::shared_ptr<cad::Layers> MakeLayers(const std::shared_ptr<Editor>& editor) {
    return std::make_shared<LayersObject>(editor);
}

std::shared_ptr<cad::Utility> MakeUtility(const std::shared_ptr<Editor>& editor) {
    return std::make_shared<UtilityObject>(editor);
}

std::shared_ptr<cad::SelectionSets> MakeSelectionSets(
    const std::shared_ptr<Editor>& editor, const std::shared_ptr<SelectionSetRegistry>& registry) {
    // The registry is passed in rather than created, so every SelectionSets object built on it
    // sees the same sets.
    return std::make_shared<SelectionSetsObject>(editor, registry);
}

}  // namespace host::automation
