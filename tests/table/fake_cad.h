// A small in-memory CAD program for the area-table tests: model space and block definitions of
// texts, lines, circles and block references, selection by type and by scripted on-screen
// picks, and an INSERT command line answered by a scripted point or Esc.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "cad/automation.h"
#include "cad/platform.h"
#include "support/test_palette.h"

namespace table::testing {

using cad::GroupData;
using cad::ObjectId;
using cad::Point3;

// FakeEntity keeps a pointer to its container and deletes through it. The container is defined
// further down, so it is declared here.
class FakeContainer;

// What every fake entity shares: its id, its container, layer and extended data.
template <class Interface>
class FakeEntity : public Interface {
  public:
    // The type is the DXF name that selection filters compare against. It is fixed when the entity
    // is created.
    FakeEntity(FakeContainer& owner, ObjectId id, std::string type)
        : owner_(&owner), id_(id), type_(std::move(type)) {}
    ObjectId ObjectID() const override { return id_; }
    // The record comes back only when asked for under the application name stored in xdataApp, and
    // only when it is not empty. SetXData leaves xdataApp as it is.
    GroupData GetXData(const std::string& app) const override {
        return xdata.empty() || xdataApp != app ? GroupData{} : xdata;
    }
    void SetXData(const GroupData& data) override { xdata = data; }
    // Delete is defined after FakeContainer. It removes this entity from its container by id.
    void Delete() override;
    std::string Layer() const override { return layer; }
    void Layer(const std::string& name) override { layer = name; }
    // Update and Rotate change nothing, so a rotation can only be set through Rotation.
    void Update() override {}
    void Rotate(const Point3&, double) override {}
    // Erase does the same as Delete.
    void Erase() override { Delete(); }

    const std::string& Type() const { return type_; }  // the DXF type name the filter matches
    std::string layer = "0";
    std::string xdataApp;
    GroupData xdata;

  protected:
    // The pointer does not own the container. The container holds the entity through a shared_ptr.
    FakeContainer* owner_;
    ObjectId id_;
    std::string type_;
};

class FakeText : public FakeEntity<cad::Text> {
  public:
    FakeText(FakeContainer& owner, ObjectId id, std::string text, Point3 insertion, double height,
             std::string type = "TEXT")
        : FakeEntity(owner, id, std::move(type)),
          text_(std::move(text)),
          insertion_(insertion),
          height_(height) {}
    // Any type other than "TEXT" reports itself as a multi-line text.
    std::string EntityName() const override { return Type() == "TEXT" ? "AcDbText" : "AcDbMText"; }
    std::string TextString() const override { return text_; }
    void TextString(const std::string& text) override { text_ = text; }
    int Alignment() const override { return alignment_; }
    void Alignment(int alignment) override { alignment_ = alignment; }
    Point3 TextAlignmentPoint() const override { return alignmentPoint_; }
    void TextAlignmentPoint(const Point3& point) override { alignmentPoint_ = point; }
    Point3 InsertionPoint() const override { return insertion_; }
    void InsertionPoint(const Point3& point) override { insertion_ = point; }
    double Rotation() const override { return rotation_; }
    void Rotation(double radians) override { rotation_ = radians; }
    // Height can be read but not set. It keeps the value given when the text was created.
    double Height() const override { return height_; }

  private:
    std::string text_;
    Point3 insertion_;
    double height_;
    int alignment_ = cad::acAlignmentLeft;
    Point3 alignmentPoint_;
    // Test code can still set it through Rotation.
    double rotation_ = 7.0;  // not 0, so that a rotation left unset shows
};

class FakeLine : public FakeEntity<cad::Line> {
  public:
    FakeLine(FakeContainer& owner, ObjectId id, Point3 start, Point3 end)
        : FakeEntity(owner, id, "LINE"), start_(start), end_(end) {}
    std::string EntityName() const override { return "AcDbLine"; }
    Point3 StartPoint() const override { return start_; }
    Point3 EndPoint() const override { return end_; }

  private:
    Point3 start_, end_;
};

class FakeCircle : public FakeEntity<cad::Circle> {
  public:
    FakeCircle(FakeContainer& owner, ObjectId id, Point3 center, double radius)
        : FakeEntity(owner, id, "CIRCLE"), center_(center), radius_(radius) {}
    std::string EntityName() const override { return "AcDbCircle"; }
    Point3 Center() const override { return center_; }
    double Radius() const override { return radius_; }

  private:
    Point3 center_;
    double radius_;
};

class FakeDocument;

// A block reference keeps its document so that Explode can find its block and copy the block's
// pieces into model space.
class FakeReference : public FakeEntity<cad::BlockReference> {
  public:
    FakeReference(FakeContainer& owner, ObjectId id, FakeDocument& document, std::string name,
                  Point3 insertion)
        : FakeEntity(owner, id, "INSERT"),
          document_(document),
          name_(std::move(name)),
          insertion_(insertion) {}
    std::string EntityName() const override { return "AcDbBlockReference"; }
    std::string Name() const override { return name_; }
    Point3 InsertionPoint() const override { return insertion_; }
    std::vector<std::shared_ptr<cad::Entity>> Explode() override;

  private:
    FakeDocument& document_;
    std::string name_;
    Point3 insertion_;
};

// Model space or a block definition. Ids come from the document, so they grow across both.
class FakeContainer {
  public:
    // nextId_ refers to the document's single counter, shared by model space and every block. Ids
    // are therefore unique across all of them.
    explicit FakeContainer(ObjectId& nextId) : nextId_(nextId) {}
    virtual ~FakeContainer() = default;

    template <class T, class... Args>
    std::shared_ptr<T> Put(Args&&... args) {
        // The container and the next id go first, and the rest are forwarded to T's constructor.
        // Post-increment means the first entity takes the counter's starting value.
        auto entity = std::make_shared<T>(*this, nextId_++, std::forward<Args>(args)...);
        entities.push_back(entity);
        return entity;
    }
    // Removes the entity with this id. The entity itself lives on while anyone else still holds
    // it.
    void Remove(ObjectId id) {
        std::erase_if(entities, [id](const auto& e) { return e->ObjectID() == id; });
    }
    template <class T>
    std::vector<std::shared_ptr<T>> All() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& e : entities) {
            if (auto cast = std::dynamic_pointer_cast<T>(e)) {
                found.push_back(cast);
            }
        }
        return found;
    }

    std::vector<std::shared_ptr<cad::Entity>> entities;
    int addTextFailsAt = -1;  // the AddText call (0-based) that fails, -1 for none

  protected:
    std::shared_ptr<cad::Line> AddLineHere(const Point3& start, const Point3& end) {
        return Put<FakeLine>(start, end);
    }
    std::shared_ptr<cad::Text> AddTextHere(const std::string& text, const Point3& at, double h) {
        // The count rises on every call, the failing one included, and is compared before it
        // rises. A value of 0 therefore fails the first AddText, and -1 never matches.
        if (addTextCalls_++ == addTextFailsAt) {
            throw cad::AutomationError("AddText refused");
        }
        return Put<FakeText>(text, at, h);
    }

  private:
    ObjectId& nextId_;
    int addTextCalls_ = 0;
};

// Deleting goes through the owner, so the entity disappears from the container it was created in.
template <class Interface>
void FakeEntity<Interface>::Delete() {
    owner_->Remove(id_);
}

class FakeModelSpace : public cad::ModelSpace, public FakeContainer {
  public:
    using FakeContainer::FakeContainer;
    std::shared_ptr<cad::Line> AddLine(const Point3& s, const Point3& e) override {
        return AddLineHere(s, e);
    }
    std::shared_ptr<cad::Text> AddText(const std::string& t, const Point3& p, double h) override {
        return AddTextHere(t, p, h);
    }
    std::shared_ptr<cad::Circle> AddCircle(const Point3& c, double r) override {
        return Put<FakeCircle>(c, r);
    }
    int Count() const override { return static_cast<int>(entities.size()); }
    // at() throws std::out_of_range for an index beyond Count.
    std::shared_ptr<cad::Entity> Item(int index) const override { return entities.at(index); }
};

class FakeBlocks;

class FakeBlock : public cad::Block, public FakeContainer {
  public:
    FakeBlock(ObjectId& nextId, FakeBlocks& owner, std::string name)
        : FakeContainer(nextId), owner_(owner), name_(std::move(name)) {}
    std::shared_ptr<cad::Line> AddLine(const Point3& s, const Point3& e) override {
        return AddLineHere(s, e);
    }
    std::shared_ptr<cad::Text> AddText(const std::string& t, const Point3& p, double h) override {
        return AddTextHere(t, p, h);
    }
    std::shared_ptr<cad::Circle> AddCircle(const Point3& c, double r) override {
        return Put<FakeCircle>(c, r);
    }
    std::string Name() const override { return name_; }
    int Count() const override { return static_cast<int>(entities.size()); }
    std::shared_ptr<cad::Entity> Item(int index) const override { return entities.at(index); }
    // Deleting a block throws while a model-space reference still names it.
    void Delete() override;

  private:
    FakeBlocks& owner_;
    std::string name_;
};

class FakeBlocks : public cad::Blocks {
  public:
    FakeBlocks(ObjectId& nextId, FakeModelSpace& modelSpace)
        : nextId_(nextId), modelSpace_(modelSpace) {}
    // Blocks are kept in creation order, and Names reports them in that order.
    std::vector<std::shared_ptr<FakeBlock>> blocks;
    int textFailsAt = -1;      // given to every new block (see FakeContainer)
    std::string nameOverride;  // a new block's name regardless of the one asked for

    std::shared_ptr<FakeBlock> Find(const std::string& name) const {
        for (const auto& b : blocks) {
            if (b->Name() == name) {
                return b;
            }
        }
        return nullptr;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& b : blocks) {
            names.push_back(b->Name());
        }
        return names;
    }
    bool IsReferenced(const std::string& name) const {
        // Only references in model space count. References inside block definitions are not looked
        // at.
        for (const auto& r : modelSpace_.All<FakeReference>()) {
            if (r->Name() == name) {
                return true;
            }
        }
        return false;
    }
    int Count() const override { return static_cast<int>(blocks.size()); }
    std::shared_ptr<cad::Block> Item(int index) const override { return blocks.at(index); }
    // An existing name returns the existing block unchanged. The insertion point is ignored.
    std::shared_ptr<cad::Block> Add(const Point3&, const std::string& name) override {
        if (auto existing = Find(name)) {
            return existing;
        }
        blocks.push_back(std::make_shared<FakeBlock>(nextId_, *this,
                                                     nameOverride.empty() ? name : nameOverride));
        // textFailsAt is copied when the block is created. Changing it later affects only blocks
        // created after the change.
        blocks.back()->addTextFailsAt = textFailsAt;
        return blocks.back();
    }

  private:
    ObjectId& nextId_;
    FakeModelSpace& modelSpace_;
};

// A referenced block throws before anything is removed. Otherwise the block is found in the list
// by identity and erased.
inline void FakeBlock::Delete() {
    if (owner_.IsReferenced(name_)) {
        throw cad::AutomationError("the block is referenced");
    }
    std::erase_if(owner_.blocks, [this](const auto& b) { return b.get() == this; });
}

class FakeLayer : public cad::LayerObject {
  public:
    explicit FakeLayer(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }

  private:
    std::string name_;
};

class FakeLayers : public cad::Layers {
  public:
    // The layer list starts with "0". Add appends without looking for the name, and Item builds a
    // fresh layer object on each call.
    std::vector<std::string> names{"0"};
    int Count() const override { return static_cast<int>(names.size()); }
    std::shared_ptr<cad::LayerObject> Item(int index) const override {
        return std::make_shared<FakeLayer>(names.at(index));
    }
    std::shared_ptr<cad::LayerObject> Add(const std::string& name) override {
        names.push_back(name);
        return std::make_shared<FakeLayer>(name);
    }
};

// The DXF type name of a fake entity.
inline std::string TypeOf(const cad::Entity& entity) {
    if (auto t = dynamic_cast<const FakeEntity<cad::Text>*>(&entity)) {
        return t->Type();
    }
    if (auto l = dynamic_cast<const FakeEntity<cad::Line>*>(&entity)) {
        return l->Type();
    }
    if (auto c = dynamic_cast<const FakeEntity<cad::Circle>*>(&entity)) {
        return c->Type();
    }
    if (auto r = dynamic_cast<const FakeEntity<cad::BlockReference>*>(&entity)) {
        return r->Type();
    }
    return "";
}

// An on-screen selection: the ids the user picks, or Esc (none).
using ScreenPick = std::optional<std::vector<ObjectId>>;

class FakeSelectionSets;

class FakeSelectionSet : public cad::SelectionSet {
  public:
    FakeSelectionSet(FakeSelectionSets& owner, std::string name)
        : owner_(owner), name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    int Count() const override { return static_cast<int>(items_.size()); }
    std::shared_ptr<cad::Entity> Item(int index) const override { return items_.at(index); }
    void Clear() override { items_.clear(); }
    void Select(cad::SelectMode mode, const std::optional<Point3>&, const std::optional<Point3>&,
                const GroupData& filter) override;
    // Selection at a point and by polygon always throws.
    void SelectAtPoint(const Point3&, const GroupData&) override {
        throw cad::AutomationError("not served");
    }
    void SelectByPolygon(cad::SelectMode, const std::vector<Point3>&, const GroupData&) override {
        throw cad::AutomationError("not served");
    }
    void SelectOnScreen(const GroupData& filter) override;
    void Delete() override;

  private:
    void AddPassing(const std::shared_ptr<cad::Entity>& entity, const GroupData& filter) {
        // An empty filter lets every entity through. Otherwise only the first value is compared,
        // as a string, with the entity's type, and the group codes are not looked at.
        if (filter.empty() || TypeOf(*entity) == std::get<std::string>(filter.values.at(0))) {
            items_.push_back(entity);
        }
    }
    FakeSelectionSets& owner_;
    std::string name_;
    std::vector<std::shared_ptr<cad::Entity>> items_;
};

class FakeSelectionSets : public cad::SelectionSets {
  public:
    explicit FakeSelectionSets(FakeModelSpace& space) : modelSpace(space) {}
    FakeModelSpace& modelSpace;
    std::vector<std::shared_ptr<FakeSelectionSet>> sets;
    std::vector<GroupData> filters;      // every filter a selection was made with
    std::vector<std::string> modes;      // "all", "last", "screen" in the order asked
    std::deque<ScreenPick> screenPicks;  // answers to SelectOnScreen; none left: Esc
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& s : sets) {
            names.push_back(s->Name());
        }
        return names;
    }
    int Count() const override { return static_cast<int>(sets.size()); }
    std::shared_ptr<cad::SelectionSet> Item(int index) const override { return sets.at(index); }
    std::shared_ptr<cad::SelectionSet> Add(const std::string& name) override {
        sets.push_back(std::make_shared<FakeSelectionSet>(*this, name));
        return sets.back();
    }
};

inline void FakeSelectionSet::Select(cad::SelectMode mode, const std::optional<Point3>&,
                                     const std::optional<Point3>&, const GroupData& filter) {
    auto& entities = owner_.modelSpace.entities;
    // Adds every passing model-space entity in model-space order, on top of whatever the set
    // already holds. The mode and the filter are both logged.
    if (mode == cad::SelectMode::All) {
        owner_.modes.push_back("all");
        owner_.filters.push_back(filter);
        for (const auto& e : entities) {
            AddPassing(e, filter);
        }
    } else if (mode == cad::SelectMode::Last) {
        // Last takes the newest model-space entity without applying the filter, and logs no
        // filter.
        owner_.modes.push_back("last");
        if (!entities.empty()) {
            items_.push_back(entities.back());
        }
    } else {
        // Any other mode throws once nothing has been logged for it.
        throw cad::AutomationError("mode not served");
    }
}

inline void FakeSelectionSet::SelectOnScreen(const GroupData& filter) {
    owner_.modes.push_back("screen");
    owner_.filters.push_back(filter);
    // With no scripted answer left the call acts like Esc. The mode and the filter have already
    // been logged.
    if (owner_.screenPicks.empty()) {
        return;
    }
    const ScreenPick pick = owner_.screenPicks.front();
    owner_.screenPicks.pop_front();
    if (!pick) {
        return;  // Esc leaves the set as it was
    }
    // Items follow pick order, and each pick is filtered. An id that is not in model space adds
    // nothing.
    for (const ObjectId id : *pick) {
        for (const auto& e : owner_.modelSpace.entities) {
            if (e->ObjectID() == id) {
                AddPassing(e, filter);
            }
        }
    }
}

inline void FakeSelectionSet::Delete() {
    // Removes this set from the list by identity.
    std::erase_if(owner_.sets, [this](const auto& s) { return s.get() == this; });
}

class FakeApplication;

// A drawing with its document interface. INSERT command lines are answered from insertPoints
// (none left: Esc); the reference appears when the program has polled busyPolls times.
class FakeDocument : public cad::Document {
  public:
    // Members are initialised in the order they are declared. The counter and model space have to
    // come before blocks and selection sets, which take them by reference.
    ObjectId nextId = 1;
    std::shared_ptr<FakeModelSpace> modelSpace = std::make_shared<FakeModelSpace>(nextId);
    std::shared_ptr<FakeBlocks> blocks = std::make_shared<FakeBlocks>(nextId, *modelSpace);
    std::shared_ptr<FakeLayers> layers = std::make_shared<FakeLayers>();
    std::shared_ptr<FakeSelectionSets> selectionSets =
        std::make_shared<FakeSelectionSets>(*modelSpace);
    std::vector<std::string> commands;
    std::deque<std::optional<Point3>> insertPoints;
    int busyPolls = 0;
    std::vector<std::string> explodedBlocks;

    // A number text with the record the number marks write.
    std::shared_ptr<FakeText> AddNumber(const std::string& number, Point3 sides,
                                        std::string type = "TEXT") {
        // Each number text sits at the origin with height 400 and carries a record with one point,
        // under the name LT_KORVO.
        auto text = modelSpace->Put<FakeText>(number, Point3{}, 400.0, std::move(type));
        text->xdataApp = "LT_KORVO";
        text->xdata = GroupData{{1001, 1010}, {std::string("LT_KORVO"), sides}};
        return text;
    }

    std::shared_ptr<cad::ModelSpace> ModelSpace() override { return modelSpace; }
    std::shared_ptr<cad::Blocks> Blocks() override { return blocks; }
    std::shared_ptr<cad::Layers> Layers() override { return layers; }
    std::shared_ptr<cad::SelectionSets> SelectionSets() override { return selectionSets; }
    std::shared_ptr<cad::Utility> Utility() override { return nullptr; }
    cad::Variant GetVariable(const std::string& name) override {
        throw cad::AutomationError("no variable " + name);
    }
    void SetVariable(const std::string& name, const cad::Variant&) override {
        throw cad::AutomationError("no variable " + name);
    }
    void SendCommand(const std::string& line) override {
        // Every line is logged before it is matched, so an unknown line is logged and then throws.
        commands.push_back(line);
        static const std::regex kInsert(
            "\\(command \"_-INSERT\" \"([^\"]*)\" \"S\" 1 \"R\" 0\\)\\(princ\\)\r");
        std::smatch match;
        if (!std::regex_match(line, match, kInsert)) {
            throw cad::AutomationError("unknown command line");
        }
        // Each INSERT line uses up one scripted answer. An empty queue or nullopt counts as Esc.
        std::optional<Point3> point;
        if (!insertPoints.empty()) {
            point = insertPoints.front();
            insertPoints.pop_front();
        }
        // An insert is only queued when a point was given and the block exists. A new command line
        // replaces any insert still waiting.
        if (point && blocks->Find(match[1])) {
            pendingInsert_ = {match[1], *point};
        }
    }
    std::shared_ptr<cad::Object> ObjectIdToObject(ObjectId) override { return nullptr; }

    // One poll of the idle state: the user places the table when the command is done.
    bool Poll() {
        // Each poll returns false while busy polls remain. With busyPolls 2 the polls return
        // false, false, then true. The first true poll turns the waiting insert into a model-space
        // reference.
        if (busyPolls > 0) {
            --busyPolls;
            return false;
        }
        if (pendingInsert_) {
            modelSpace->Put<FakeReference>(*this, pendingInsert_->first, pendingInsert_->second);
            pendingInsert_.reset();
        }
        return true;
    }

  private:
    std::optional<std::pair<std::string, Point3>> pendingInsert_;
};

inline std::vector<std::shared_ptr<cad::Entity>> FakeReference::Explode() {
    // The name is logged first, so it is logged even when the block turns out to be missing.
    document_.explodedBlocks.push_back(name_);
    const auto block = document_.blocks->Find(name_);
    if (!block) {
        throw cad::AutomationError("no block " + name_);
    }
    auto moved = [this](Point3 p) {
        return Point3{p.x + insertion_.x, p.y + insertion_.y, p.z + insertion_.z};
    };
    // All lines are copied before all texts, whatever order they had in the block. Circles and
    // references are not copied, and the reference itself stays in model space.
    std::vector<std::shared_ptr<cad::Entity>> pieces;
    for (const auto& line : block->All<FakeLine>()) {
        auto copy =
            document_.modelSpace->Put<FakeLine>(moved(line->StartPoint()), moved(line->EndPoint()));
        copy->layer = line->layer;
        pieces.push_back(copy);
    }
    for (const auto& text : block->All<FakeText>()) {
        // The copy takes the default type "TEXT". Rotation, alignment and the moved alignment
        // point are set on it afterwards. For example, a point at (750, -400) inserted at (100,
        // 200) becomes (850, -200).
        auto copy = document_.modelSpace->Put<FakeText>(
            text->TextString(), moved(text->InsertionPoint()), text->Height());
        copy->layer = text->layer;
        copy->Rotation(text->Rotation());
        copy->Alignment(text->Alignment());
        copy->TextAlignmentPoint(moved(text->TextAlignmentPoint()));
        pieces.push_back(copy);
    }
    return pieces;
}

class FakeApplication : public cad::Application {
  public:
    explicit FakeApplication(std::shared_ptr<FakeDocument> drawing)
        : document(std::move(drawing)) {}
    std::shared_ptr<FakeDocument> document;
    int polls = 0;
    bool stateFails = false;
    std::shared_ptr<cad::Document> ActiveDocument() override { return document; }
    cad::WindowHandle HWND() override { return 0x42; }
    // Every call is counted, the failing ones included. A failing call throws before the document
    // is polled, so a waiting insert never becomes a reference.
    cad::AcadState GetAcadState() override {
        ++polls;
        if (stateFails) {
            throw cad::AutomationError("the CAD program stopped answering");
        }
        // The state is built from the poll, which is false while busy polls remain.
        return {document->Poll()};
    }
};

// A platform with no windows: the cancel character finds no frame and is not sent.
class FakePlatform : public cad::CadPlatform {
  public:
    bool running = true;
    std::shared_ptr<cad::Application> application;
    std::vector<cad::WindowHandle> foreground;

    std::vector<cad::WindowHandle> TopLevelWindows() override { return {}; }
    std::u16string WindowTitle(cad::WindowHandle) override { return u""; }
    std::u16string WindowClassName(cad::WindowHandle) override { return u""; }
    std::uint32_t WindowProcessId(cad::WindowHandle) override { return 0; }
    cad::WindowHandle FirstChild(cad::WindowHandle) override { return 0; }
    cad::WindowHandle NextSibling(cad::WindowHandle) override { return 0; }
    bool IsWindow(cad::WindowHandle) override { return false; }
    // Every handle asked for is logged, and the call reports success.
    bool SetForegroundWindow(cad::WindowHandle window) override {
        foreground.push_back(window);
        return true;
    }
    void SendCopyData(cad::WindowHandle, cad::WindowHandle, const cad::CopyDataRecord&) override {}
    void PostNull(cad::WindowHandle) override {}
    void SendCharacter(cad::WindowHandle, char16_t) override {}
    // Whatever name is asked for, the answer is the running flag. The active object is whatever
    // application the test has set, which is null until it sets one.
    bool IsCadRunning(const std::string&) override { return running; }
    std::shared_ptr<cad::Application> GetActiveObject(const std::string&) override {
        return application;
    }
};

// The palette as the table tests start it: 尺度 1000, the rest the test palette's.
struct TablePalette : korvo::testing::TestPalette {
    TablePalette() { fields["Edit8"] = "1000"; }
};

}  // namespace table::testing
