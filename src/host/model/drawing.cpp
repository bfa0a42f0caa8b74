// The drawing model.
#include "host/model/drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "dxf/error.h"
#include "host/model/primitives.h"
#include "host/model/xdata.h"
#include "text/ascii_case.h"

namespace host {
namespace {

// An index rebuilt for every four-fold growth keeps its cells near one entity each.
constexpr std::size_t kRebuildFactor = 4;

// The model takes any name a file may hold (bound xref names carry '|', anonymous blocks '*');
// the automation adapter checks the names a caller gives.
void RequireName(const std::string& name, const char* what) {
    if (name.empty()) {
        throw cad::AutomationError(std::string("a ") + what + " name must not be empty");
    }
}

cad::AutomationError Erased(ObjectId id) {
    return cad::AutomationError("object " + std::to_string(id) + " was erased");
}

// Sets of entities as a bit per id (ids are dense).
bool HasBit(const std::vector<std::uint64_t>& bits, ObjectId id) {
    const auto bit = static_cast<std::size_t>(id);
    return bit / 64 < bits.size() && (bits[bit / 64] >> (bit % 64) & 1u) != 0;
}

void SetBit(std::vector<std::uint64_t>& bits, ObjectId id) {
    const auto bit = static_cast<std::size_t>(id);
    if (bit / 64 >= bits.size()) {
        bits.resize(std::max(bit / 64 + 1, 2 * bits.size()));
    }
    bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// Places 0 to n-1 of a list, some marked (a Fenwick tree): how many marked lie below a place,
// and which place is the k-th unmarked one.
class PlaceCounts {
  public:
    explicit PlaceCounts(std::size_t n) : tree_(n + 1, 0), top_(1) {
        while (top_ * 2 <= n) {
            top_ *= 2;
        }
    }
    void Mark(std::size_t place) {
        for (std::size_t i = place + 1; i < tree_.size(); i += i & (~i + 1)) {
            ++tree_[i];
        }
    }
    std::size_t MarkedBelow(std::size_t place) const {
        std::size_t marked = 0;
        for (std::size_t i = place; i > 0; i -= i & (~i + 1)) {
            marked += tree_[i];
        }
        return marked;
    }
    // k counts from 0 and is below the number of unmarked places.
    std::size_t NthUnmarked(std::size_t k) const {
        std::size_t place = 0;
        for (std::size_t step = top_; step > 0; step /= 2) {
            const std::size_t next = place + step;
            if (next < tree_.size() && step - tree_[next] <= k) {
                k -= step - tree_[next];
                place = next;
            }
        }
        return place;
    }

  private:
    std::vector<std::size_t> tree_;
    std::size_t top_;
};

}  // namespace

Drawing::Drawing() {
    AddLayer("0");
    modelSpace_ = AddBlock("*Model_Space", {});
    paperSpace_ = AddBlock("*Paper_Space", {});
    RegisterApp("ACAD");
    ClearHistory();
    revision_ = 0;
    geometryRevision_ = 0;
    geometryVersion_ = 0;
}

Drawing::~Drawing() = default;

// ---- entities

ObjectId Drawing::AddEntity(BlockKey owner, Entity entity) {
    BlockDef& block = MutableBlock(owner);
    if (entity.layer.empty()) {
        entity.layer = defaults::LayerZero();
    }
    if (FindLayer(entity.layer) == nullptr) {
        AddLayer(entity.layer);
    }
    if (entity.handle.empty()) {
        entity.handle = NewHandle();
    } else {
        ReserveHandle(entity.handle);
    }
    entity.id = static_cast<ObjectId>(entities_.size()) + 1;
    entity.owner = owner;
    entity.erased = false;
    entities_.push_back(std::move(entity));
    Entity& added = entities_.back();
    block.entities.push_back(added.id);
    Record({.kind = Edit::EntityAdded, .id = added.id});
    OpenStepSaved(added.id);
    GeometryChanged(added, true);
    return added.id;
}

const Entity* Drawing::Find(ObjectId id) const {
    if (id < 1 || id > static_cast<ObjectId>(entities_.size())) {
        return nullptr;
    }
    return &entities_[static_cast<std::size_t>(id - 1)];
}

const Entity& Drawing::Get(ObjectId id) const {
    const Entity* entity = Find(id);
    if (entity == nullptr) {
        throw cad::AutomationError("no object with id " + std::to_string(id));
    }
    if (entity->erased) {
        throw Erased(id);
    }
    return *entity;
}

Entity& Drawing::Live(ObjectId id) {
    return const_cast<Entity&>(Get(id));
}

void Drawing::Touched(Entity& entity) {
    entity.modified = true;
    GeometryChanged(entity);
}

void Drawing::GeometryChanged(const Entity& entity, bool added) {
    // Extents known before an addition to the model grow by its box instead of being measured
    // again; added in the model's order, they come out as a measure from scratch would.
    const bool grow = added && entity.owner == modelSpace_ && extentsRevision_ == geometryRevision_;
    GeometryBumped();
    Changed();
    if (grow) {
        const Box2 box = EntityBounds(*this, entity);
        extents_.Add(box);
        extentsRevision_ = geometryRevision_;
        if (index_) {
            index_->Insert(entity.id, box);
            IndexRebuildCheck();
        }
    } else if (entity.owner == modelSpace_) {
        IndexUpdate(entity);
    } else if (entity.owner != paperSpace_) {
        // A block's contents moved: every reference to it may have another box now.
        blockBounds_.clear();
        index_.reset();
    }
}

void Drawing::IndexUpdate(const Entity& entity) const {
    if (!index_) {
        return;
    }
    if (entity.erased) {
        index_->Remove(entity.id);
    } else {
        index_->Insert(entity.id, EntityBounds(*this, entity));
    }
    IndexRebuildCheck();
}

void Drawing::IndexRebuildCheck() const {
    if (index_->Size() > kRebuildFactor * indexBuiltSize_ + 1024 ||
        index_->LargeCount() > 2 * indexBuiltLarge_ + 1024) {
        index_.reset();
    }
}

void Drawing::Erase(ObjectId id) {
    Entity& entity = Live(id);
    auto& list = MutableBlock(entity.owner).entities;
    const auto at = std::find(list.begin(), list.end(), id);
    Record({.kind = Edit::EntityErased,
            .id = id,
            .index = static_cast<std::size_t>(at - list.begin())});
    entity.erased = true;
    list.erase(at);
    GeometryChanged(entity);
}

void Drawing::Erase(std::span<const ObjectId> ids) {
    std::vector<std::uint64_t> seen(entities_.size() / 64 + 1);
    for (ObjectId id : ids) {
        Live(id);
        if (HasBit(seen, id)) {
            throw Erased(id);  // as the second of two erasures one at a time
        }
        SetBit(seen, id);
    }
    // Each entity's place in its block's list before any is erased; the index an erasure one at
    // a time would record is that place less the places erased before it below it.
    std::vector<std::uint32_t> place(entities_.size() + 1);
    std::unordered_map<BlockKey, PlaceCounts> erasedIn;
    for (ObjectId id : ids) {
        const BlockKey owner = entities_[static_cast<std::size_t>(id - 1)].owner;
        if (!erasedIn.contains(owner)) {
            const std::vector<ObjectId>& list = Block(owner).entities;
            for (std::size_t i = 0; i < list.size(); ++i) {
                place[static_cast<std::size_t>(list[i])] = static_cast<std::uint32_t>(i);
            }
            erasedIn.emplace(owner, PlaceCounts(list.size()));
        }
    }
    for (ObjectId id : ids) {
        Entity& entity = entities_[static_cast<std::size_t>(id - 1)];
        PlaceCounts& erased = erasedIn.at(entity.owner);
        const std::size_t at = place[static_cast<std::size_t>(id)];
        Record({.kind = Edit::EntityErased, .id = id, .index = at - erased.MarkedBelow(at)});
        erased.Mark(at);
        entity.erased = true;
    }
    for (const auto& [owner, erased] : erasedIn) {
        std::erase_if(MutableBlock(owner).entities, [&](ObjectId id) {
            return entities_[static_cast<std::size_t>(id - 1)].erased;
        });
    }
    for (ObjectId id : ids) {
        GeometryChanged(entities_[static_cast<std::size_t>(id - 1)]);
    }
}

ObjectId Drawing::LastEntity() const {
    for (std::size_t i = entities_.size(); i-- > 0;) {
        const Entity& entity = entities_[i];
        if (!entity.erased && InLayout(entity)) {
            return entity.id;
        }
    }
    return 0;
}

bool Drawing::InLayout(const Entity& entity) const {
    return entity.owner == modelSpace_ || entity.owner == paperSpace_;
}

// ---- layers

const LayerDef* Drawing::FindLayer(std::string_view name) const {
    const auto row = layerNames_.Find(layers_, name);
    return row ? &layers_[*row] : nullptr;
}

const LayerDef& Drawing::AddLayer(LayerDef layer) {
    RequireName(layer.name, "layer");
    if (const LayerDef* existing = FindLayer(layer.name)) {
        return *existing;
    }
    if (layer.handle.empty()) {
        layer.handle = NewHandle();
    } else {
        ReserveHandle(layer.handle);
    }
    layers_.push_back(std::move(layer));
    layerNames_.Appended(layers_);
    Record({.kind = Edit::LayerAdded});
    Changed();
    return layers_.back();
}

const LayerDef& Drawing::AddLayer(std::string_view name) {
    LayerDef layer;
    layer.name = std::string(name);
    return AddLayer(std::move(layer));
}

// ---- blocks

const BlockDef* Drawing::FindBlock(std::string_view name) const {
    const auto row = blockNames_.Find(blocks_, name);
    return row ? &blocks_[*row] : nullptr;
}

const BlockDef* Drawing::FindBlock(BlockKey key) const {
    // Keys are handed out in increasing order and blocks keep their order, so the list is in key
    // order: every entity added to a block looks its block up, and a file of thousands of
    // blocks (each dimension's picture is one) took a scan for each.
    const auto at =
        std::lower_bound(blocks_.begin(), blocks_.end(), key,
                         [](const BlockDef& block, BlockKey k) { return block.key < k; });
    return at != blocks_.end() && at->key == key ? &*at : nullptr;
}

const BlockDef& Drawing::Block(BlockKey key) const {
    const BlockDef* block = FindBlock(key);
    if (block == nullptr) {
        throw cad::AutomationError("the block definition was deleted");
    }
    return *block;
}

BlockDef& Drawing::MutableBlock(BlockKey key) {
    return const_cast<BlockDef&>(Block(key));
}

BlockKey Drawing::AddBlock(std::string_view name, const Point3& base) {
    BlockDef block;
    block.name = std::string(name);
    block.base = base;
    return AddBlock(std::move(block));
}

BlockKey Drawing::AddBlock(BlockDef block) {
    RequireName(block.name, "block");
    if (const BlockDef* existing = FindBlock(block.name)) {
        return existing->key;
    }
    if (block.handle.empty()) {
        block.handle = NewHandle();
    } else {
        ReserveHandle(block.handle);
    }
    block.key = nextBlockKey_++;
    block.entities.clear();
    blocks_.push_back(std::move(block));
    blockNames_.Appended(blocks_);
    Record({.kind = Edit::BlockAdded});
    Changed();
    return blocks_.back().key;
}

bool Drawing::IsReferenced(std::string_view blockName) const {
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        const Entity& entity = entities_[i];
        if (const auto* insert = std::get_if<InsertData>(&entity.geometry)) {
            if (!entity.erased && text::EqualsIgnoringAsciiCase(insert->block, blockName)) {
                return true;
            }
        }
    }
    return false;
}

void Drawing::DeleteBlock(BlockKey key) {
    const BlockDef& block = Block(key);
    if (key == modelSpace_ || key == paperSpace_) {
        throw cad::AutomationError("a layout's block cannot be deleted");
    }
    if (IsReferenced(block.name)) {
        throw cad::AutomationError("block \"" + block.name + "\" is referenced");
    }
    for (ObjectId id : block.entities) {
        Live(id);
    }
    const auto at = std::find_if(blocks_.begin(), blocks_.end(),
                                 [&](const BlockDef& b) { return b.key == key; });
    Record({.kind = Edit::BlockDeleted,
            .index = static_cast<std::size_t>(at - blocks_.begin()),
            .block = std::make_unique<BlockDef>(*at)});
    for (ObjectId id : at->entities) {
        Live(id).erased = true;
    }
    blocks_.erase(at);
    blockNames_.Rebuild(blocks_);
    blockBounds_.clear();
    index_.reset();
    GeometryBumped();
    Changed();
}

Box2 Drawing::BlockBounds(BlockKey key) const {
    if (const auto it = blockBounds_.find(key); it != blockBounds_.end()) {
        return it->second;
    }
    if (!boundsInProgress_.insert(key).second) {
        return {};  // a block holding a reference to itself
    }
    // Nesting deeper than the drawn pieces go (primitives.h) counts for nothing, as it does
    // there; a file's chain of ten thousand blocks would otherwise overflow the stack.
    if (boundsInProgress_.size() > static_cast<std::size_t>(kMaxNesting)) {
        boundsInProgress_.erase(key);
        return {};
    }
    Box2 box;
    if (const BlockDef* block = FindBlock(key)) {
        for (ObjectId id : block->entities) {
            box.Add(EntityBounds(*this, Get(id)));
        }
    }
    boundsInProgress_.erase(key);
    blockBounds_[key] = box;
    return box;
}

// ---- applications

const AppIdDef* Drawing::FindApp(std::string_view name) const {
    const auto row = appNames_.Find(apps_, name);
    return row ? &apps_[*row] : nullptr;
}

const AppIdDef& Drawing::RegisterApp(AppIdDef app) {
    RequireName(app.name, "application");
    if (const AppIdDef* existing = FindApp(app.name)) {
        return *existing;
    }
    if (app.handle.empty()) {
        app.handle = NewHandle();
    } else {
        ReserveHandle(app.handle);
    }
    apps_.push_back(std::move(app));
    appNames_.Appended(apps_);
    Record({.kind = Edit::AppAdded});
    Changed();
    return apps_.back();
}

const AppIdDef& Drawing::RegisterApp(std::string_view name) {
    AppIdDef app;
    app.name = std::string(name);
    return RegisterApp(std::move(app));
}

// ---- extended data

void Drawing::SetXData(ObjectId id, const cad::GroupData& data) {
    Get(id);
    std::vector<AppData> apps = ParseXData(data);
    for (AppData& app : apps) {
        app.app = RegisterApp(app.app).name;
    }
    Entity& entity = Live(id);
    RecordEntityChange(entity);
    // Extended data moves nothing: the entity keeps its place in the spatial index, and extents
    // measured before stay right. The geometry still counts as changed, as for any edit.
    const auto touched = [&] {
        entity.modified = true;
        const bool extentsKnown = extentsRevision_ == geometryRevision_;
        GeometryBumped();
        Changed();
        if (extentsKnown) {
            extentsRevision_ = geometryRevision_;
        }
    };
    try {
        for (AppData& app : apps) {
            auto it = std::find_if(entity.xdata.begin(), entity.xdata.end(), [&](const AppData& a) {
                return text::EqualsIgnoringAsciiCase(a.app, app.app);
            });
            if (app.items.empty()) {
                if (it != entity.xdata.end()) {
                    entity.xdata.erase(it);
                }
            } else if (it != entity.xdata.end()) {
                it->items = std::move(app.items);
            } else {
                entity.xdata.push_back(std::move(app));
            }
        }
    } catch (...) {
        touched();
        throw;
    }
    touched();
}

cad::GroupData Drawing::GetXData(ObjectId id, std::string_view app) const {
    cad::GroupData out;
    for (const AppData& data : Get(id).xdata) {
        if (app.empty() || text::EqualsIgnoringAsciiCase(data.app, app)) {
            AppendXData(data, out);
        }
    }
    return out;
}

// ---- system variables

cad::Variant Drawing::GetVariable(std::string_view name) const {
    const std::string upper = text::AsciiUpper(name);
    if (upper == "EXTMIN" || upper == "EXTMAX") {
        const Box2 box = ModelExtents();
        if (!box.IsEmpty()) {
            return upper == "EXTMIN" ? cad::Point3{box.min.x, box.min.y, 0.0}
                                     : cad::Point3{box.max.x, box.max.y, 0.0};
        }
    }
    return vars_.Get(upper).value;
}

void Drawing::SetVariable(std::string_view name, const cad::Variant& value) {
    const std::string upper = text::AsciiUpper(name);
    std::unique_ptr<std::pair<std::string, SysVar>> before;
    if (historyOn_ && vars_.Has(upper)) {
        before = std::make_unique<std::pair<std::string, SysVar>>(upper, vars_.Get(upper));
    }
    if (upper == "CLAYER") {
        const std::string wanted = ToText(value);
        const LayerDef* layer = FindLayer(wanted);
        if (layer == nullptr) {
            throw cad::AutomationError("cannot set CLAYER: layer \"" + wanted + "\" not found");
        }
        if (layer->flags & 1) {
            throw cad::AutomationError("cannot set CLAYER: layer \"" + layer->name +
                                       "\" is frozen");
        }
        vars_.Set(upper, layer->name);
    } else {
        vars_.Set(upper, value);
    }
    if (before) {
        Record({.kind = Edit::VariableSet, .variable = std::move(before)});
    }
    Changed();
}

void Drawing::SetView(const Point3& center, double height) {
    if (!(height > 0.0) || !std::isfinite(height)) {
        throw cad::AutomationError("a view height must be positive");
    }
    vars_.Store("VIEWCTR", center);
    vars_.Store("VIEWSIZE", height);
    Changed();
}

void Drawing::SetScreenSize(double width, double height) {
    if (!(width > 0.0) || !(height > 0.0)) {
        throw cad::AutomationError("a screen size must be positive");
    }
    vars_.Store("SCREENSIZE", cad::Point3{width, height, 0.0});
    Changed();
}

void Drawing::ZoomExtents() {
    const Box2 box = ModelExtents();
    if (box.IsEmpty()) {
        return;
    }
    const cad::Point3 screen = ToPoint(vars_.Get("SCREENSIZE").value);
    const double aspect = screen.y > 0.0 ? screen.x / screen.y : 1.0;
    const double width = box.max.x - box.min.x;
    const double height = box.max.y - box.min.y;
    double size = std::max(height, aspect > 0.0 ? width / aspect : width) * 1.05;
    if (!(size > 0.0)) {
        size = 1.0;
    }
    SetView({(box.min.x + box.max.x) / 2.0, (box.min.y + box.max.y) / 2.0, 0.0}, size);
}

// ---- handles

std::string Drawing::NewHandle() {
    try {
        return dxf::FormatHandle(handles_.Next());
    } catch (const dxf::Error& error) {
        throw cad::AutomationError(error.what());
    }
}

void Drawing::ReserveHandle(std::string_view handle) {
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(handle.data(), handle.data() + handle.size(), value, 16);
    if (error != std::errc() || end != handle.data() + handle.size()) {
        throw cad::AutomationError("invalid handle \"" + std::string(handle) + "\"");
    }
    handles_.Observe(value);
}

// ---- undo history

Drawing::Step& Drawing::OpenStep() {
    if (!open_) {
        open_ = Step{};
        open_->handles = handleMark_;
        open_->geometryBefore = geometryVersion_;
        loose_ = depth_ == 0;
    }
    return *open_;
}

void Drawing::Record(Edit edit) {
    if (!historyOn_) {
        return;
    }
    Step& step = OpenStep();
    if (edit.kind == Edit::EntityAdded && !step.edits.empty()) {
        Edit& last = step.edits.back();
        if (last.kind == Edit::EntityAdded && last.id + last.count == edit.id &&
            last.count < UINT32_MAX) {
            ++last.count;
            return;
        }
    }
    step.edits.push_back(std::move(edit));
}

void Drawing::OpenStepSaved(ObjectId id) {
    if (historyOn_) {
        SetBit(OpenStep().saved, id);
    }
}

void Drawing::RecordEntityChange(const Entity& entity) {
    if (!historyOn_ || (open_ && HasBit(open_->saved, entity.id))) {
        return;  // the step holds it as it was before the step, or adds it
    }
    Record(
        {.kind = Edit::EntityChanged, .id = entity.id, .entity = std::make_unique<Entity>(entity)});
    SetBit(open_->saved, entity.id);
}

void Drawing::RecordLayerChange(const LayerDef& layer) {
    Record({.kind = Edit::LayerChanged,
            .index = static_cast<std::size_t>(&layer - layers_.data()),
            .layer = std::make_unique<LayerDef>(layer)});
}

void Drawing::RecordBlockChange(const BlockDef& block) {
    BlockDef before = block;
    before.entities.clear();  // a step never changes them through ModifyBlock
    Record({.kind = Edit::BlockChanged,
            .index = static_cast<std::size_t>(&block - blocks_.data()),
            .block = std::make_unique<BlockDef>(std::move(before))});
}

void Drawing::BeginStep(const std::string& name) {
    if (depth_ == 0) {
        CloseLooseStep();
        OpenStep().name = name;
        loose_ = false;
    }
    ++depth_;
}

void Drawing::EndStep() {
    if (depth_ > 0 && --depth_ == 0) {
        Commit();
    }
}

void Drawing::AttachToStep(std::shared_ptr<StepState> state) {
    if (historyOn_ && state) {
        OpenStep().states.push_back(std::move(state));
    }
}

void Drawing::CloseLooseStep() {
    if (open_ && loose_) {
        Commit();
    }
}

// A step that only set variables back as they were (SNAPMODE around a cancelled pick) is none.
bool Drawing::ChangesNothing(const Step& step) const {
    return step.states.empty() &&
           std::all_of(step.edits.begin(), step.edits.end(), [&](const Edit& edit) {
               return edit.kind == Edit::VariableSet &&
                      vars_.Get(edit.variable->first).value == edit.variable->second.value;
           });
}

void Drawing::Commit() {
    if (open_ && !ChangesNothing(*open_)) {
        redo_.clear();  // a new change; one that changed nothing keeps what can be redone
        open_->saved = {};
        open_->geometryAfter = geometryVersion_;
        undo_.push_back(std::move(*open_));
    }
    open_.reset();
    loose_ = false;
    handleMark_ = handles_.Now();
}

std::size_t Drawing::UndoCount() const {
    return undo_.size() + (open_ && loose_ ? 1 : 0);
}

std::size_t Drawing::RedoCount() const {
    // A change made outside a step empties the list once that step ends.
    return open_ && loose_ && !ChangesNothing(*open_) ? 0 : redo_.size();
}

void Drawing::ClearHistory() {
    undo_.clear();
    redo_.clear();
    open_.reset();
    loose_ = false;
    depth_ = 0;
    handleMark_ = handles_.Now();
}

std::optional<std::string> Drawing::Undo() {
    if (depth_ > 0) {
        throw cad::AutomationError("nothing can be undone while a command runs");
    }
    CloseLooseStep();
    if (undo_.empty()) {
        return std::nullopt;
    }
    Step step = std::move(undo_.back());
    undo_.pop_back();
    const bool on = std::exchange(historyOn_, false);
    for (std::size_t end = step.edits.size(); end > 0;) {
        std::size_t begin = end - 1;
        while (begin > 0 && step.edits[begin].kind == Edit::EntityErased &&
               step.edits[begin - 1].kind == Edit::EntityErased) {
            --begin;
        }
        if (step.edits[begin].kind == Edit::EntityErased) {
            ApplyErasures(std::span(step.edits).subspan(begin, end - begin), true);
        } else {
            Apply(step.edits[begin], true);
        }
        end = begin;
    }
    handles_.Rollback(step.handles);
    geometryVersion_ = step.geometryBefore;
    for (auto it = step.states.rbegin(); it != step.states.rend(); ++it) {
        (*it)->Undo();
    }
    historyOn_ = on;
    AfterHistoryMove();
    std::string name = step.name;
    redo_.push_back(std::move(step));
    return name;
}

std::optional<std::string> Drawing::Redo() {
    if (depth_ > 0) {
        throw cad::AutomationError("nothing can be redone while a command runs");
    }
    CloseLooseStep();
    if (redo_.empty()) {
        return std::nullopt;
    }
    Step step = std::move(redo_.back());
    redo_.pop_back();
    const bool on = std::exchange(historyOn_, false);
    for (std::size_t begin = 0; begin < step.edits.size();) {
        std::size_t end = begin + 1;
        while (end < step.edits.size() && step.edits[begin].kind == Edit::EntityErased &&
               step.edits[end].kind == Edit::EntityErased) {
            ++end;
        }
        if (step.edits[begin].kind == Edit::EntityErased) {
            ApplyErasures(std::span(step.edits).subspan(begin, end - begin), false);
        } else {
            Apply(step.edits[begin], false);
        }
        begin = end;
    }
    geometryVersion_ = step.geometryAfter;
    for (const auto& state : step.states) {
        state->Redo();
    }
    historyOn_ = on;
    AfterHistoryMove();
    std::string name = step.name;
    undo_.push_back(std::move(step));
    return name;
}

void Drawing::AfterHistoryMove() {
    handleMark_ = handles_.Now();
    blockBounds_.clear();
    index_.reset();
    ++geometryRevision_;
    Changed();
}

void Drawing::ApplyErasures(std::span<Edit> run, bool undo) {
    std::unordered_map<BlockKey, std::vector<const Edit*>> byBlock;
    for (const Edit& edit : run) {
        byBlock[entities_[static_cast<std::size_t>(edit.id - 1)].owner].push_back(&edit);
    }
    for (const auto& [owner, edits] : byBlock) {
        std::vector<ObjectId>& list = MutableBlock(owner).entities;
        // The list before the run, as places: each erased entity held the index-th place not
        // held by one erased before it, for the others were still in the list then.
        const std::size_t before = undo ? list.size() + edits.size() : list.size();
        PlaceCounts taken(before);
        std::vector<ObjectId> byPlace(before, 0);
        for (const Edit* edit : edits) {
            const std::size_t at = taken.NthUnmarked(edit->index);
            taken.Mark(at);
            byPlace[at] = edit->id;
            entities_[static_cast<std::size_t>(edit->id - 1)].erased = !undo;
        }
        if (undo) {
            auto kept = list.begin();
            for (ObjectId& id : byPlace) {
                if (id == 0) {
                    id = *kept++;
                }
            }
            list = std::move(byPlace);
        } else {
            std::size_t kept = 0;
            for (std::size_t at = 0; at < list.size(); ++at) {
                if (byPlace[at] == 0) {
                    list[kept++] = list[at];
                }
            }
            list.resize(kept);
        }
    }
}

// Takes one change back (undo) or makes it again; the edit is left holding the other side.
void Drawing::Apply(Edit& edit, bool undo) {
    switch (edit.kind) {
        case Edit::EntityAdded:
            if (undo) {
                // Taken back last first, into the edit.
                edit.entities = std::make_unique<std::vector<Entity>>();
                edit.entities->reserve(edit.count);
                for (std::uint32_t i = 0; i < edit.count; ++i) {
                    Entity& entity = entities_.back();
                    auto& list = MutableBlock(entity.owner).entities;
                    // Added last, taken back first: it is at the end of its block's list, which
                    // a search from the front would walk for each of a large command's entities.
                    list.erase(std::find(list.rbegin(), list.rend(), entity.id).base() - 1);
                    edit.entities->push_back(std::move(entity));
                    entities_.pop_back();
                }
            } else {
                for (auto it = edit.entities->rbegin(); it != edit.entities->rend(); ++it) {
                    handles_.Observe(std::string_view(it->handle));
                    entities_.push_back(std::move(*it));
                    MutableBlock(entities_.back().owner).entities.push_back(entities_.back().id);
                }
                edit.entities.reset();
            }
            break;
        case Edit::EntityChanged:
            std::swap(entities_[static_cast<std::size_t>(edit.id - 1)], *edit.entity);
            break;
        case Edit::EntityErased:
            ApplyErasures(std::span(&edit, 1), undo);
            break;
        case Edit::LayerAdded:
            if (undo) {
                edit.layer = std::make_unique<LayerDef>(std::move(layers_.back()));
                layers_.pop_back();
            } else {
                handles_.Observe(std::string_view(edit.layer->handle));
                layers_.push_back(std::move(*edit.layer));
                edit.layer.reset();
            }
            layerNames_.Rebuild(layers_);
            break;
        case Edit::LayerChanged:
            std::swap(layers_[edit.index], *edit.layer);
            layerNames_.Rebuild(layers_);
            break;
        case Edit::BlockAdded:
            if (undo) {
                edit.block = std::make_unique<BlockDef>(std::move(blocks_.back()));
                blocks_.pop_back();
                --nextBlockKey_;
            } else {
                handles_.Observe(std::string_view(edit.block->handle));
                blocks_.push_back(std::move(*edit.block));
                edit.block.reset();
                ++nextBlockKey_;
            }
            blockNames_.Rebuild(blocks_);
            break;
        case Edit::BlockChanged: {
            BlockDef& block = blocks_[edit.index];
            std::swap(block.entities, edit.block->entities);
            std::swap(block, *edit.block);
            std::swap(block.entities, edit.block->entities);
            blockNames_.Rebuild(blocks_);
            break;
        }
        case Edit::BlockDeleted:
            if (undo) {
                blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(edit.index),
                               *edit.block);
            } else {
                blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(edit.index));
            }
            blockNames_.Rebuild(blocks_);
            for (ObjectId id : edit.block->entities) {
                entities_[static_cast<std::size_t>(id - 1)].erased = !undo;
            }
            break;
        case Edit::AppAdded:
            if (undo) {
                edit.app = std::make_unique<AppIdDef>(std::move(apps_.back()));
                apps_.pop_back();
            } else {
                handles_.Observe(std::string_view(edit.app->handle));
                apps_.push_back(std::move(*edit.app));
                edit.app.reset();
            }
            appNames_.Rebuild(apps_);
            break;
        case Edit::VariableSet:
            vars_.Swap(edit.variable->first, edit.variable->second);
            break;
    }
}

namespace {

std::size_t TextBytes(const std::string& text) {
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

std::size_t EntityBytes(const Entity& entity) {
    std::size_t bytes = sizeof(Entity) + TextBytes(entity.handle) + TextBytes(entity.layer) +
                        TextBytes(entity.linetype);
    std::visit(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, LwPolylineData>) {
                bytes += g.vertices.capacity() * sizeof(LwVertex);
            } else if constexpr (std::is_same_v<G, TextData>) {
                bytes += TextBytes(g.text) + TextBytes(g.style);
            } else if constexpr (std::is_same_v<G, LeaderData>) {
                bytes += g.vertices.capacity() * sizeof(Point3);
            } else if constexpr (std::is_same_v<G, OtherData>) {
                bytes += g.points.capacity() * sizeof(Point3);
            } else if constexpr (std::is_same_v<G, InsertData>) {
                bytes += TextBytes(g.block);
            }
        },
        entity.geometry);
    for (const AppData& app : entity.xdata) {
        bytes += sizeof(AppData) + TextBytes(app.app) +
                 app.items.codes.capacity() * sizeof(std::int16_t) +
                 app.items.values.capacity() * sizeof(cad::Variant);
    }
    return bytes;
}

}  // namespace

std::size_t Drawing::HistoryBytes() const {
    std::size_t bytes = 0;
    const auto stepBytes = [&](const Step& step) {
        bytes += sizeof(Step) + TextBytes(step.name) + step.edits.capacity() * sizeof(Edit) +
                 step.states.capacity() * sizeof(step.states[0]) +
                 step.saved.capacity() * sizeof(std::uint64_t);
        for (const Edit& edit : step.edits) {
            bytes += edit.entity ? EntityBytes(*edit.entity) : 0;
            if (edit.entities) {
                bytes += sizeof(*edit.entities) +
                         (edit.entities->capacity() - edit.entities->size()) * sizeof(Entity);
                for (const Entity& entity : *edit.entities) {
                    bytes += EntityBytes(entity);
                }
            }
            bytes += edit.layer ? sizeof(LayerDef) : 0;
            bytes += edit.block
                         ? sizeof(BlockDef) + edit.block->entities.capacity() * sizeof(ObjectId)
                         : 0;
            bytes += edit.app ? sizeof(AppIdDef) : 0;
            bytes += edit.variable ? sizeof(*edit.variable) : 0;
        }
    };
    for (const Step& step : undo_) {
        stepBytes(step);
    }
    for (const Step& step : redo_) {
        stepBytes(step);
    }
    if (open_) {
        stepBytes(*open_);
    }
    return bytes;
}

// ---- spatial

const SpatialIndex& Drawing::Index() const {
    if (index_) {
        return *index_;
    }
    const BlockDef& model = Block(modelSpace_);
    std::vector<std::pair<ObjectId, Box2>> boxes;
    boxes.reserve(model.entities.size());
    Box2 all;
    for (ObjectId id : model.entities) {
        const Box2 box = EntityBounds(*this, Get(id));
        boxes.emplace_back(id, box);
        if (!box.IsEmpty() && std::isfinite(box.min.x) && std::isfinite(box.max.x) &&
            std::isfinite(box.min.y) && std::isfinite(box.max.y)) {
            all.Add(box);
        }
    }
    // About one entity per cell for evenly spread drawings, and cells no smaller than the
    // typical entity, so that entities piled on one spot do not each span thousands of cells.
    double cell = 1.0;
    if (!all.IsEmpty()) {
        double sizes = 0.0;
        std::size_t counted = 0;
        for (const auto& entry : boxes) {
            const Box2& box = entry.second;
            if (!box.IsEmpty() && std::isfinite(box.max.x - box.min.x) &&
                std::isfinite(box.max.y - box.min.y)) {
                sizes += std::max(box.max.x - box.min.x, box.max.y - box.min.y);
                ++counted;
            }
        }
        const double span = std::max(all.max.x - all.min.x, all.max.y - all.min.y);
        const double magnitude = std::max({std::fabs(all.min.x), std::fabs(all.max.x),
                                           std::fabs(all.min.y), std::fabs(all.max.y)});
        cell = std::max({span / std::sqrt(static_cast<double>(boxes.size())),
                         counted > 0 ? sizes / static_cast<double>(counted) : 0.0,
                         1e-9 * (1.0 + magnitude)});
    }
    index_ = std::make_unique<SpatialIndex>(cell);
    index_->Reserve(boxes.size(), MaxId());
    Box2 extents;
    for (const auto& [id, box] : boxes) {
        index_->Insert(id, box);
        extents.Add(box);
    }
    extents_ = extents;  // measured as ModelExtents would, on the way
    extentsRevision_ = geometryRevision_;
    indexBuiltSize_ = boxes.size();
    indexBuiltLarge_ = index_->LargeCount();
    return *index_;
}

Box2 Drawing::ModelExtents() const {
    if (extentsRevision_ == geometryRevision_) {
        return extents_;
    }
    Box2 box;
    for (ObjectId id : Block(modelSpace_).entities) {
        box.Add(EntityBounds(*this, Get(id)));
    }
    extents_ = box;
    extentsRevision_ = geometryRevision_;
    return box;
}

}  // namespace host
