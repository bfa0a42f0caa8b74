// The drawing model: entities by id with handles, layers, block definitions, registered
// applications, extended data and system variables. Plain C++, shared by the automation adapter,
// the command line, the DXF reader and writer and the views. Every change goes through it, so it
// keeps the revision counters, the modified flags and the spatial index right.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/handles.h"
#include "host/model/entities.h"
#include "host/model/entity_store.h"
#include "host/model/geometry.h"
#include "host/model/names.h"
#include "host/model/spatial_index.h"
#include "host/model/sysvars.h"

namespace host {

// State outside the drawing that an undo step takes back with it (the palette's counter).
class StepState {
  public:
    virtual ~StepState() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

class Drawing {
  public:
    // A new drawing: layer 0, model and paper space, the application ACAD, default variables.
    Drawing();
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Raised by every change; GeometryRevision only by changes to entities and blocks, so that
    // work on the geometry (a boundary search) can be cached per revision.
    std::uint64_t Revision() const { return revision_; }
    std::uint64_t GeometryRevision() const { return geometryRevision_; }
    // Names the geometry as it is: changes with GeometryRevision, but an undo or redo gives back
    // the one the geometry had then, so that a writer sees a drawing whose changes were all
    // undone as unchanged.
    std::uint64_t GeometryVersion() const { return geometryVersion_; }

    // Entities. AddEntity assigns the id, a new handle unless one is given (a given one is
    // reserved), creates a missing layer, and keeps the entity's modified flag as passed (a
    // reader passes false). Ids start at 1 and are never reused.
    ObjectId AddEntity(BlockKey owner, Entity entity);
    const Entity* Find(ObjectId id) const;  // erased ones too; nullptr for an unknown id
    const Entity& Get(ObjectId id) const;   // a live entity, else cad::AutomationError
    // Applies change to a live entity and marks it modified. change must leave id, owner and
    // erased alone; if it throws, what it did so far stays, still tracked.
    template <class Change>
    void Modify(ObjectId id, Change&& change);
    void Erase(ObjectId id);
    // As Erase for each id in turn, with the same undo edits, but each block's list closes up
    // once: erasing one at a time moves the rest of a large list for each. Nothing is erased
    // when an id is unknown, erased already or repeated.
    void Erase(std::span<const ObjectId> ids);
    // The last live entity added to model or paper space; 0 when there is none.
    ObjectId LastEntity() const;
    ObjectId MaxId() const { return static_cast<ObjectId>(entities_.size()); }
    bool InLayout(const Entity& entity) const;

    // Layers; names compare ignoring ASCII case.
    const std::vector<LayerDef>& Layers() const { return layers_; }
    const LayerDef* FindLayer(std::string_view name) const;
    // Adds the layer, or returns the one of that name. Any non-empty name is taken, as files
    // hold them; the automation adapter checks names callers give.
    const LayerDef& AddLayer(LayerDef layer);
    const LayerDef& AddLayer(std::string_view name);
    template <class Change>
    void ModifyLayer(std::string_view name, Change&& change);

    // Block definitions, model and paper space included (as *Model_Space and *Paper_Space).
    BlockKey ModelSpace() const { return modelSpace_; }
    BlockKey PaperSpace() const { return paperSpace_; }
    const std::vector<BlockDef>& Blocks() const { return blocks_; }
    const BlockDef* FindBlock(std::string_view name) const;
    const BlockDef* FindBlock(BlockKey key) const;
    const BlockDef& Block(BlockKey key) const;  // cad::AutomationError when deleted
    // Adds the block, or returns the key of the one of that name.
    BlockKey AddBlock(std::string_view name, const Point3& base);
    BlockKey AddBlock(BlockDef block);
    template <class Change>
    void ModifyBlock(BlockKey key, Change&& change);
    // Deletes a definition and its entities; refuses layouts and referenced blocks.
    void DeleteBlock(BlockKey key);
    bool IsReferenced(std::string_view blockName) const;
    // The box of a block's entities in block coordinates, cached until its contents change.
    Box2 BlockBounds(BlockKey key) const;

    // Registered applications (the APPID table).
    const std::vector<AppIdDef>& Apps() const { return apps_; }
    const AppIdDef* FindApp(std::string_view name) const;
    const AppIdDef& RegisterApp(std::string_view name);
    const AppIdDef& RegisterApp(AppIdDef app);

    // Extended data: SetXData replaces the data of each application it names and registers the
    // names not yet registered. GetXData of "" returns every application's data.
    void SetXData(ObjectId id, const cad::GroupData& data);
    cad::GroupData GetXData(ObjectId id, std::string_view app) const;

    // System variables as the automation interface reads and sets them: EXTMIN and EXTMAX are
    // the model's extents; CLAYER takes only an existing, thawed layer and stores its spelling.
    cad::Variant GetVariable(std::string_view name) const;
    void SetVariable(std::string_view name, const cad::Variant& value);
    // The raw table, for readers and writers.
    SysVars& Variables() { return vars_; }
    const SysVars& Variables() const { return vars_; }
    // The view a front end shows: VIEWCTR and VIEWSIZE (height in drawing units), and SCREENSIZE.
    void SetView(const Point3& center, double height);
    void SetScreenSize(double width, double height);
    void ZoomExtents();

    // Handles are upper-case hexadecimal, never reused; above every one read from a file while
    // there is room, then the lowest free ones.
    std::string NewHandle();
    void ReserveHandle(std::string_view handle);
    // Handles of a file's records the model does not hold.
    void ReserveHandles(const dxf::HandleAllocator& used) { handles_.Observe(used); }
    const dxf::HandleAllocator& Handles() const { return handles_; }

    // The undo history. Each step keeps only what it changed: the entities, table entries and
    // variables as they were before it (their modified flags and kept records with them), and
    // what it added. Steps nest: the outermost one is the step, so a palette operation is one
    // however many commands it sends. Changes made outside a step make a step of their own, ended
    // by the next step, undo or redo. Any change empties the redo list. The view (VIEWCTR,
    // VIEWSIZE, SCREENSIZE) is no part of a step.
    void BeginStep(const std::string& name);
    void EndStep();  // an empty step is dropped
    bool InStep() const { return depth_ > 0; }
    // Carried by the open step (or the loose one); undone after the step's changes.
    void AttachToStep(std::shared_ptr<StepState> state);
    // The name of the step undone or redone; nullopt when there is none. Refused while a step
    // is open (AutomationError). Undoing gives back the handles the step took, and ids of the
    // entities it added are used again by the next ones.
    std::optional<std::string> Undo();
    std::optional<std::string> Redo();
    // Opening or creating a drawing starts with no history; a reader fills the drawing with the
    // history off.
    void ClearHistory();
    void SetHistoryOn(bool on) { historyOn_ = on; }
    std::size_t UndoCount() const;
    std::size_t RedoCount() const;
    // Roughly the bytes the history holds, beyond the drawing itself.
    std::size_t HistoryBytes() const;

    // The model-space spatial index, built on first use and kept up to date afterwards.
    const SpatialIndex& Index() const;
    Box2 ModelExtents() const;

  private:
    // One change of a step: what is needed to take it back and to make it again. Swapped, not
    // copied: undoing leaves in it what redoing puts back.
    struct Edit {
        enum Kind : std::uint8_t {
            EntityAdded,
            EntityChanged,
            EntityErased,
            LayerAdded,
            LayerChanged,
            BlockAdded,
            BlockChanged,
            BlockDeleted,
            AppAdded,
            VariableSet,
        } kind = EntityAdded;
        // EntityAdded: the entities added one after another from id. A command that adds many
        // makes one edit, not one each.
        std::uint32_t count = 1;
        ObjectId id = 0;
        std::size_t index = 0;  // the place in a list: a block's entities, the layers, the blocks
        std::unique_ptr<Entity> entity;                 // changed: the other side
        std::unique_ptr<std::vector<Entity>> entities;  // those added, while undone
        std::unique_ptr<LayerDef> layer;
        std::unique_ptr<BlockDef> block;
        std::unique_ptr<AppIdDef> app;
        std::unique_ptr<std::pair<std::string, SysVar>> variable;
    };
    struct Step {
        std::string name;
        std::vector<Edit> edits;
        std::vector<std::shared_ptr<StepState>> states;
        dxf::HandleAllocator::Mark handles;  // before the step
        std::uint64_t geometryBefore = 0;
        std::uint64_t geometryAfter = 0;
        // Entities whose state before the step it holds, one bit per id (ids are dense).
        std::vector<std::uint64_t> saved;
    };
    Step& OpenStep();
    void Record(Edit edit);
    void RecordEntityChange(const Entity& entity);
    void OpenStepSaved(ObjectId id);
    void RecordLayerChange(const LayerDef& layer);
    void RecordBlockChange(const BlockDef& block);
    void CloseLooseStep();
    void Commit();
    bool ChangesNothing(const Step& step) const;
    void Apply(Edit& edit, bool undo);
    // Takes back (undo) or makes again a run of erasures at once.
    void ApplyErasures(std::span<Edit> run, bool undo);
    void AfterHistoryMove();

    Entity& Live(ObjectId id);
    BlockDef& MutableBlock(BlockKey key);
    void Touched(Entity& entity);
    void Changed() { ++revision_; }
    void GeometryBumped() {
        ++geometryRevision_;
        geometryVersion_ = ++geometryVersions_;
    }
    void GeometryChanged(const Entity& entity, bool added = false);
    void IndexUpdate(const Entity& entity) const;
    void IndexRebuildCheck() const;

    EntityStore entities_;
    std::vector<LayerDef> layers_;
    NameIndex layerNames_;
    std::vector<BlockDef> blocks_;
    NameIndex blockNames_;
    std::vector<AppIdDef> apps_;
    NameIndex appNames_;
    SysVars vars_;
    BlockKey modelSpace_ = 0;
    BlockKey paperSpace_ = 0;
    BlockKey nextBlockKey_ = 1;
    dxf::HandleAllocator handles_;
    std::uint64_t revision_ = 0;
    std::uint64_t geometryRevision_ = 0;
    std::uint64_t geometryVersion_ = 0;
    std::uint64_t geometryVersions_ = 0;  // the last version handed out

    std::vector<Step> undo_;
    std::vector<Step> redo_;
    std::optional<Step> open_;
    bool loose_ = false;  // the open step was begun by a change made outside any step
    int depth_ = 0;
    bool historyOn_ = true;
    dxf::HandleAllocator::Mark handleMark_;  // the allocator after the last step

    mutable std::unique_ptr<SpatialIndex> index_;
    mutable std::size_t indexBuiltSize_ = 0;
    mutable std::size_t indexBuiltLarge_ = 0;
    mutable std::map<BlockKey, Box2> blockBounds_;
    mutable std::set<BlockKey> boundsInProgress_;
    mutable Box2 extents_;
    mutable std::uint64_t extentsRevision_ = UINT64_MAX;
};

template <class Change>
void Drawing::Modify(ObjectId id, Change&& change) {
    Entity& entity = Live(id);
    RecordEntityChange(entity);
    try {
        change(entity);
    } catch (...) {
        Touched(entity);
        throw;
    }
    Touched(entity);
}

template <class Change>
void Drawing::ModifyLayer(std::string_view name, Change&& change) {
    const LayerDef* found = FindLayer(name);
    if (found == nullptr) {
        throw cad::AutomationError("layer \"" + std::string(name) + "\" not found");
    }
    LayerDef& layer = const_cast<LayerDef&>(*found);
    RecordLayerChange(layer);
    {
        const NameIndex::RebuildAfter rebuild(layerNames_, layers_);  // change may rename it
        change(layer);
    }
    layer.modified = true;
    Changed();
}

template <class Change>
void Drawing::ModifyBlock(BlockKey key, Change&& change) {
    BlockDef& block = MutableBlock(key);
    RecordBlockChange(block);
    const auto entities = block.entities;
    const auto blockKey = block.key;
    {
        const NameIndex::RebuildAfter rebuild(blockNames_, blocks_);  // change may rename it
        change(block);
    }
    block.entities = entities;
    block.key = blockKey;
    block.modified = true;
    blockBounds_.clear();
    index_.reset();
    GeometryBumped();
    Changed();
}

}  // namespace host
