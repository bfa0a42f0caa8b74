// A small in-memory drawing serving the automation interface for the helper and frame tests.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cad/automation.h"

namespace cad::testing {

struct FakeDrawing;

// Entities share a drawing; deleting one takes it out of model space.
template <class Interface>
class FakeEntity : public Interface {
  public:
    // The drawing is held by pointer and must outlive the entity. The id comes from
    // FakeDrawing::Add and is the key Remove matches on.
    FakeEntity(FakeDrawing& drawing, ObjectId id) : drawing_(&drawing), id_(id) {}
    ObjectId ObjectID() const override { return id_; }
    // XData is not kept: reads always give an empty GroupData, and SetXData drops what it is
    // given.
    GroupData GetXData(const std::string&) const override { return {}; }
    void SetXData(const GroupData&) override {}
    void Delete() override;
    std::string Layer() const override { return layer_; }
    void Layer(const std::string& name) override { layer_ = name; }
    void Update() override {}
    void Rotate(const Point3&, double) override {}
    // Erase goes through Delete, so both take the entity out of the drawing's list.
    void Erase() override { Delete(); }

  protected:
    FakeDrawing* drawing_;
    ObjectId id_;
    // New entities start on layer "0". The setter changes only this field and does not consult or
    // add to FakeLayers.
    std::string layer_ = "0";
};

class FakeLine : public FakeEntity<Line> {
  public:
    FakeLine(FakeDrawing& drawing, ObjectId id, Point3 start, Point3 end)
        : FakeEntity(drawing, id), start_(start), end_(end) {}
    // This type name is what FakeDrawing::Names reports for the entity.
    std::string EntityName() const override { return "AcDbLine"; }
    Point3 StartPoint() const override { return start_; }
    Point3 EndPoint() const override { return end_; }

  private:
    Point3 start_, end_;
};

class FakePolyline : public FakeEntity<LWPolyline> {
  public:
    FakePolyline(FakeDrawing& drawing, ObjectId id, std::vector<double> coords, bool closed)
        : FakeEntity(drawing, id), coords_(std::move(coords)), closed_(closed) {}
    std::string EntityName() const override { return "AcDbPolyline"; }
    // Returns the flat coordinate list exactly as given to the constructor, with no check on its
    // length.
    std::vector<double> Coordinates() const override { return coords_; }
    bool Closed() const override { return closed_; }

  private:
    std::vector<double> coords_;
    bool closed_;
};

class FakeBlockReference : public FakeEntity<BlockReference> {
  public:
    FakeBlockReference(FakeDrawing& drawing, ObjectId id, std::string name, Point3 insertion)
        : FakeEntity(drawing, id), name_(std::move(name)), insertion_(insertion) {}
    std::string EntityName() const override { return "AcDbBlockReference"; }
    std::string Name() const override { return name_; }
    Point3 InsertionPoint() const override { return insertion_; }
    // The block's one piece: a line from the insertion point.
    std::vector<std::shared_ptr<Entity>> Explode() override;

  private:
    std::string name_;
    Point3 insertion_;
};

struct FakeDrawing {
    // Model-space contents in insertion order. FakeModelSpace::Item indexes this vector directly,
    // and SelectMode::Last takes its back.
    std::vector<std::shared_ptr<Entity>> entities;
    // Ids start at 100 and only grow, so Remove never frees an id for reuse.
    ObjectId nextId = 100;

    template <class T, class... Args>
    std::shared_ptr<T> Add(Args&&... args) {
        // The drawing and the next id are passed ahead of the caller's arguments, so T's
        // constructor must take (FakeDrawing&, ObjectId, ...).
        auto entity = std::make_shared<T>(*this, nextId++, std::forward<Args>(args)...);
        entities.push_back(entity);
        return entity;
    }
    void Remove(ObjectId id) {
        // Removes every entity with that id, and an unknown id changes nothing. A shared_ptr held
        // by a test keeps the object alive after it leaves the list.
        std::erase_if(entities, [id](const auto& e) { return e->ObjectID() == id; });
    }
    // Type names in model-space order. For example, a block reference added and then exploded
    // gives {"AcDbBlockReference", "AcDbLine"}.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : entities) {
            names.push_back(e->EntityName());
        }
        return names;
    }
};

template <class Interface>
void FakeEntity<Interface>::Delete() {
    // The entity leaves model space, but existing shared_ptrs to it stay valid. A second Delete
    // erases nothing.
    drawing_->Remove(id_);
}

// The new line is added to the drawing, so it shows in model space as well as in the result, and
// the reference itself stays. For example, insertion (2,3,5) gives a line from (2,3,5) to (3,3,0),
// because z is set to 0.
inline std::vector<std::shared_ptr<Entity>> FakeBlockReference::Explode() {
    return {drawing_->Add<FakeLine>(insertion_, Point3{insertion_.x + 1, insertion_.y, 0})};
}

class FakeModelSpace : public ModelSpace {
  public:
    explicit FakeModelSpace(FakeDrawing& drawing) : drawing_(drawing) {}
    std::shared_ptr<Line> AddLine(const Point3& start, const Point3& end) override {
        // The line goes through FakeDrawing::Add, so it gets an id and appears in Count and Item
        // at once.
        return drawing_.Add<FakeLine>(start, end);
    }
    std::shared_ptr<Text> AddText(const std::string&, const Point3&, double) override {
        // Throwing instead of returning null makes a test fail loudly if the code under test tries
        // to create text.
        throw AutomationError("texts are not part of this fake");
    }
    std::shared_ptr<Circle> AddCircle(const Point3&, double) override {
        throw AutomationError("circles are not part of this fake");
    }
    // Count and Item read the live vector, so a Delete during iteration shifts the later indexes.
    // Through at, a bad index throws std::out_of_range.
    int Count() const override { return static_cast<int>(drawing_.entities.size()); }
    std::shared_ptr<Entity> Item(int index) const override { return drawing_.entities.at(index); }

  private:
    FakeDrawing& drawing_;
};

class FakeLayer : public LayerObject {
  public:
    explicit FakeLayer(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }

  private:
    std::string name_;
};

class FakeLayers : public Layers {
  public:
    // Layer names in creation order. Add does not check for duplicates, so a name added twice is
    // counted twice.
    std::vector<std::string> names;
    int Count() const override { return static_cast<int>(names.size()); }
    std::shared_ptr<LayerObject> Item(int index) const override {
        // Each call builds a fresh FakeLayer, so two calls for one index return distinct objects
        // with equal names.
        return std::make_shared<FakeLayer>(names.at(index));
    }
    std::shared_ptr<LayerObject> Add(const std::string& name) override {
        names.push_back(name);
        return std::make_shared<FakeLayer>(name);
    }
};

class FakeBlocks;

class FakeBlock : public Block {
  public:
    FakeBlock(FakeBlocks& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    // Block contents are not modelled: additions return null, and the block always reads as empty.
    std::shared_ptr<Line> AddLine(const Point3&, const Point3&) override { return nullptr; }
    std::shared_ptr<Text> AddText(const std::string&, const Point3&, double) override {
        return nullptr;
    }
    std::shared_ptr<Circle> AddCircle(const Point3&, double) override { return nullptr; }
    std::string Name() const override { return name_; }
    int Count() const override { return 0; }
    std::shared_ptr<Entity> Item(int) const override { return nullptr; }
    void Delete() override;
    // Set by a test to make Delete throw and leave the block in its collection.
    bool deleteFails = false;
    // Written only by FakeBlocks::Add. A block made with Put keeps the default point.
    Point3 basePoint;

  private:
    FakeBlocks& owner_;
    std::string name_;
};

class FakeBlocks : public Blocks {
  public:
    std::vector<std::shared_ptr<FakeBlock>> blocks;
    // Returns the concrete type, so a test can set deleteFails or read basePoint.
    std::shared_ptr<FakeBlock> Put(const std::string& name) {
        blocks.push_back(std::make_shared<FakeBlock>(*this, name));
        return blocks.back();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& b : blocks) {
            names.push_back(b->Name());
        }
        return names;
    }
    int Count() const override { return static_cast<int>(blocks.size()); }
    std::shared_ptr<Block> Item(int index) const override { return blocks.at(index); }
    // No uniqueness check is made: each call appends a new block, even for a name already present.
    std::shared_ptr<Block> Add(const Point3& basePoint, const std::string& name) override {
        Put(name)->basePoint = basePoint;
        return blocks.back();
    }
};

inline void FakeBlock::Delete() {
    if (deleteFails) {
        throw AutomationError("the block is referenced");
    }
    // Matches by object identity, so another block with the same name stays in the collection.
    std::erase_if(owner_.blocks, [this](const auto& b) { return b.get() == this; });
}

class FakeSelectionSets;

class FakeSelectionSet : public SelectionSet {
  public:
    FakeSelectionSet(FakeSelectionSets& owner, FakeDrawing& drawing, std::string name)
        : owner_(owner), drawing_(drawing), name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    int Count() const override { return static_cast<int>(items_.size()); }
    std::shared_ptr<Entity> Item(int index) const override { return items_.at(index); }
    void Clear() override { items_.clear(); }
    void Select(SelectMode mode, const std::optional<Point3>& c1, const std::optional<Point3>& c2,
                const GroupData&) override {
        // Both corners are recorded on every call, whatever the mode, for tests to inspect.
        corners = {c1, c2};
        // Only Last picks anything: the entity most recently added that is still in the drawing.
        // Calling it again appends that entity again, and other modes leave the items alone.
        if (mode == SelectMode::Last && !drawing_.entities.empty()) {
            items_.push_back(drawing_.entities.back());
        }
    }
    // Point, polygon and on-screen picks select nothing here.
    void SelectAtPoint(const Point3&, const GroupData&) override {}
    void SelectByPolygon(SelectMode, const std::vector<Point3>&, const GroupData&) override {}
    void SelectOnScreen(const GroupData&) override {}
    void Delete() override;

    std::pair<std::optional<Point3>, std::optional<Point3>> corners;

  private:
    FakeSelectionSets& owner_;
    FakeDrawing& drawing_;
    std::string name_;
    std::vector<std::shared_ptr<Entity>> items_;
};

class FakeSelectionSets : public SelectionSets {
  public:
    explicit FakeSelectionSets(FakeDrawing& drawing) : drawing_(drawing) {}
    // The live sets, which Count, Item and Names see. Delete removes a set from here only.
    std::vector<std::shared_ptr<FakeSelectionSet>> sets;
    std::vector<std::shared_ptr<FakeSelectionSet>> created;  // every set ever added, deleted too
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& s : sets) {
            names.push_back(s->Name());
        }
        return names;
    }
    int Count() const override { return static_cast<int>(sets.size()); }
    std::shared_ptr<SelectionSet> Item(int index) const override { return sets.at(index); }
    // Adding a name that already exists gives a second set with that name.
    std::shared_ptr<SelectionSet> Add(const std::string& name) override {
        sets.push_back(std::make_shared<FakeSelectionSet>(*this, drawing_, name));
        created.push_back(sets.back());
        return sets.back();
    }

  private:
    FakeDrawing& drawing_;
};

inline void FakeSelectionSet::Delete() {
    // The set leaves sets but stays in created, so a test can still read its corners after the
    // code under test deleted it.
    std::erase_if(owner_.sets, [this](const auto& s) { return s.get() == this; });
}

class FakeDocument : public Document {
  public:
    FakeDrawing drawing;
    // Members are initialised in declaration order, so drawing exists before modelSpace and
    // selectionSets bind references to it.
    std::shared_ptr<FakeModelSpace> modelSpace = std::make_shared<FakeModelSpace>(drawing);
    std::shared_ptr<FakeLayers> layers = std::make_shared<FakeLayers>();
    std::shared_ptr<FakeBlocks> blocks = std::make_shared<FakeBlocks>();
    std::shared_ptr<FakeSelectionSets> selectionSets = std::make_shared<FakeSelectionSets>(drawing);
    // A name read by GetVariable must be seeded here first, or the read throws like a listed
    // failing read.
    std::map<std::string, Variant> variables;
    std::set<std::string> failingReads;   // GetVariable of these throws
    std::set<std::string> failingWrites;  // SetVariable of these throws
    // Every successful write in order, including writes that leave a value unchanged. A refused
    // write is not recorded.
    std::vector<std::pair<std::string, Variant>> writes;

    std::shared_ptr<cad::ModelSpace> ModelSpace() override { return modelSpace; }
    std::shared_ptr<cad::Blocks> Blocks() override { return blocks; }
    std::shared_ptr<cad::Layers> Layers() override { return layers; }
    std::shared_ptr<cad::SelectionSets> SelectionSets() override { return selectionSets; }
    // No Utility object is provided, so callers get null.
    std::shared_ptr<cad::Utility> Utility() override { return nullptr; }
    Variant GetVariable(const std::string& name) override {
        if (failingReads.contains(name) || !variables.contains(name)) {
            throw AutomationError("cannot read " + name);
        }
        return variables.at(name);
    }
    void SetVariable(const std::string& name, const Variant& value) override {
        if (failingWrites.contains(name)) {
            throw AutomationError("cannot set " + name);
        }
        // This runs only after the failure check, so a refused write leaves both writes and
        // variables untouched.
        writes.emplace_back(name, value);
        variables[name] = value;
    }
    void SendCommand(const std::string&) override {}
    std::shared_ptr<Object> ObjectIdToObject(ObjectId) override { return nullptr; }
};

}  // namespace cad::testing
