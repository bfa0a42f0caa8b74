// The drawing model.
#include "host/model/drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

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

}  // namespace

Drawing::Drawing() {
    AddLayer("0");
    modelSpace_ = AddBlock("*Model_Space", {});
    paperSpace_ = AddBlock("*Paper_Space", {});
    RegisterApp("ACAD");
    revision_ = 0;
    geometryRevision_ = 0;
}

Drawing::~Drawing() = default;

// ---- entities

ObjectId Drawing::AddEntity(BlockKey owner, Entity entity) {
    BlockDef& block = MutableBlock(owner);
    if (entity.layer.empty()) {
        entity.layer.assign(1, '0');  // not = "0", on which GCC 12 warns falsely (-Wrestrict)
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
    GeometryChanged(added);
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

void Drawing::GeometryChanged(const Entity& entity) {
    ++geometryRevision_;
    Changed();
    if (entity.owner == modelSpace_) {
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
    if (index_->Size() > kRebuildFactor * indexBuiltSize_ + 1024 ||
        index_->LargeCount() > 2 * indexBuiltLarge_ + 1024) {
        index_.reset();
    }
}

void Drawing::Erase(ObjectId id) {
    Entity& entity = Live(id);
    entity.erased = true;
    auto& list = MutableBlock(entity.owner).entities;
    list.erase(std::find(list.begin(), list.end(), id));
    GeometryChanged(entity);
}

ObjectId Drawing::LastEntity() const {
    for (auto it = entities_.rbegin(); it != entities_.rend(); ++it) {
        if (!it->erased && InLayout(*it)) {
            return it->id;
        }
    }
    return 0;
}

bool Drawing::InLayout(const Entity& entity) const {
    return entity.owner == modelSpace_ || entity.owner == paperSpace_;
}

// ---- layers

const LayerDef* Drawing::FindLayer(std::string_view name) const {
    for (const LayerDef& layer : layers_) {
        if (text::EqualsIgnoringAsciiCase(layer.name, name)) {
            return &layer;
        }
    }
    return nullptr;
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
    for (const BlockDef& block : blocks_) {
        if (text::EqualsIgnoringAsciiCase(block.name, name)) {
            return &block;
        }
    }
    return nullptr;
}

const BlockDef* Drawing::FindBlock(BlockKey key) const {
    for (const BlockDef& block : blocks_) {
        if (block.key == key) {
            return &block;
        }
    }
    return nullptr;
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
    Changed();
    return blocks_.back().key;
}

bool Drawing::IsReferenced(std::string_view blockName) const {
    for (const Entity& entity : entities_) {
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
        Entity& entity = Live(id);
        entity.erased = true;
    }
    blocks_.erase(std::find_if(blocks_.begin(), blocks_.end(),
                               [&](const BlockDef& b) { return b.key == key; }));
    blockBounds_.clear();
    index_.reset();
    ++geometryRevision_;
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
    for (const AppIdDef& app : apps_) {
        if (text::EqualsIgnoringAsciiCase(app.name, name)) {
            return &app;
        }
    }
    return nullptr;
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
    Modify(id, [&](Entity& entity) {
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
    });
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
    for (const auto& [id, box] : boxes) {
        index_->Insert(id, box);
    }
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
