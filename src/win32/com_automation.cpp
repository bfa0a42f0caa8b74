// The automation objects over IDispatch: each wrapper holds its object and calls it by name.
#include "win32/com_automation.h"

#include <utility>

namespace win32 {
namespace {

using cad::Point3;

// Builds a call's argument list by moving each value in, in the order given. The signature
// requires at least one argument; calls without arguments use the overloads that take none.
template <class... T>
std::vector<ComVariant> Args(ComVariant first, T... rest) {
    std::vector<ComVariant> args;
    args.push_back(std::move(first));
    (args.push_back(std::move(rest)), ...);
    return args;
}

// Knows its COM object, so that wrappers can be taken apart again.
class Held {
  public:
    // Each wrapper class derives from this alongside its cad interface, so the wrapper and its COM
    // object stay together.
    explicit Held(Dispatch object) : d_(std::move(object)) {}
    virtual ~Held() = default;
    Dispatch& d() const { return d_; }

  private:
    // Mutable so that the wrappers' const getters, which only read properties, can still call
    // through d().
    mutable Dispatch d_;
};

template <class Base>
class ObjectImpl : public Base, public Held {
  public:
    // Supplies what every wrapped object shares: its id, its extended data and deletion. Each is
    // one property read or method call on the held object.
    explicit ObjectImpl(Dispatch object) : Held(std::move(object)) {}

    // The id is read as a 64-bit integer.
    cad::ObjectId ObjectID() const override { return ReadInt64(*d().Get("ObjectID")); }
    // GetXData hands its data back through two out parameters. Each is a by-reference variant
    // pointing at the local codes or values, which the call fills. Both locals are declared before
    // their references and outlive the call, and they are read only after it returns.
    cad::GroupData GetXData(const std::string& appName) const override {
        ComVariant codes;
        ComVariant values;
        ComVariant codesRef;
        codesRef.get()->vt = VT_BYREF | VT_VARIANT;
        codesRef.get()->pvarVal = codes.get();
        ComVariant valuesRef;
        valuesRef.get()->vt = VT_BYREF | VT_VARIANT;
        valuesRef.get()->pvarVal = values.get();
        d().Call("GetXData", Args(MakeText(appName), std::move(codesRef), std::move(valuesRef)));
        return ReadGroupData(*codes, *values);
    }
    void SetXData(const cad::GroupData& data) override {
        // MakeGroupData splits the data into two parallel arrays, one of group codes and one of
        // values, the form SetXData takes.
        auto [codes, values] = MakeGroupData(data);
        d().Call("SetXData", Args(std::move(codes), std::move(values)));
    }
    void Delete() override { d().Call("Delete"); }
};

template <class Base>
class EntityImpl : public ObjectImpl<Base> {
  public:
    using ObjectImpl<Base>::ObjectImpl;
    using Held::d;

    // Each accessor below is one property read or write, or one method call, on the held object.
    // Nothing is cached, so every read goes to the object.
    std::string EntityName() const override { return ReadText(*d().Get("EntityName")); }
    std::string Layer() const override { return ReadText(*d().Get("Layer")); }
    void Layer(const std::string& name) override { d().Put("Layer", MakeText(name)); }
    void Update() override { d().Call("Update"); }
    // The base point goes first and the angle second, the order the call's arguments take.
    void Rotate(const Point3& base, double angle) override {
        d().Call("Rotate", Args(MakePoint(base), MakeDouble(angle)));
    }
    void Erase() override { d().Call("Erase"); }
};

class ComLine final : public EntityImpl<cad::Line> {
  public:
    using EntityImpl::EntityImpl;
    Point3 StartPoint() const override { return ReadPoint(*d().Get("StartPoint")); }
    Point3 EndPoint() const override { return ReadPoint(*d().Get("EndPoint")); }
};

class ComPolyline final : public EntityImpl<cad::LWPolyline> {
  public:
    using EntityImpl::EntityImpl;
    // The vertices come back as a single flat array of doubles, not as points.
    std::vector<double> Coordinates() const override {
        return ReadDoubles(*d().Get("Coordinates"));
    }
    bool Closed() const override { return ReadBool(*d().Get("Closed")); }
};

class ComText final : public EntityImpl<cad::Text> {
  public:
    using EntityImpl::EntityImpl;
    std::string TextString() const override { return ReadText(*d().Get("TextString")); }
    void TextString(const std::string& text) override { d().Put("TextString", MakeText(text)); }
    int Alignment() const override { return ReadInt(*d().Get("Alignment")); }
    void Alignment(int alignment) override { d().Put("Alignment", MakeInt(alignment)); }
    Point3 TextAlignmentPoint() const override { return ReadPoint(*d().Get("TextAlignmentPoint")); }
    void TextAlignmentPoint(const Point3& point) override {
        d().Put("TextAlignmentPoint", MakePoint(point));
    }
    Point3 InsertionPoint() const override { return ReadPoint(*d().Get("InsertionPoint")); }
    void InsertionPoint(const Point3& point) override {
        d().Put("InsertionPoint", MakePoint(point));
    }
    double Rotation() const override { return ReadDouble(*d().Get("Rotation")); }
    void Rotation(double radians) override { d().Put("Rotation", MakeDouble(radians)); }
    double Height() const override { return ReadDouble(*d().Get("Height")); }
};

class ComCircle final : public EntityImpl<cad::Circle> {
  public:
    using EntityImpl::EntityImpl;
    Point3 Center() const override { return ReadPoint(*d().Get("Center")); }
    double Radius() const override { return ReadDouble(*d().Get("Radius")); }
};

class ComBlockReference final : public EntityImpl<cad::BlockReference> {
  public:
    using EntityImpl::EntityImpl;
    std::string Name() const override { return ReadText(*d().Get("Name")); }
    Point3 InsertionPoint() const override { return ReadPoint(*d().Get("InsertionPoint")); }
    // Each piece gets its own wrapper through WrapEntity, so a line among the pieces comes back as
    // a ComLine.
    std::vector<std::shared_ptr<cad::Entity>> Explode() override {
        std::vector<std::shared_ptr<cad::Entity>> pieces;
        for (ComPtr<IDispatch>& piece : ReadDispatchArray(*d().Call("Explode"))) {
            pieces.push_back(WrapEntity(Dispatch(std::move(piece))));
        }
        return pieces;
    }
};

// Taken by WrapEntity for any entity name it does not recognize. It offers only the calls common
// to all entities.
class ComOtherEntity final : public EntityImpl<cad::Entity> {
  public:
    using EntityImpl::EntityImpl;
};

// Taken by WrapObject for an object whose EntityName read fails.
class ComPlainObject final : public ObjectImpl<cad::Object> {
  public:
    using ObjectImpl::ObjectImpl;
};

// New entities go into model space or a block through the same calls.
template <class Base>
class ContainerImpl : public Base, public Held {
  public:
    // Model space and blocks share these calls through this one template.
    explicit ContainerImpl(Dispatch object) : Held(std::move(object)) {}

    // The Add calls wrap the new object as its known type straight away, without reading its
    // EntityName.
    std::shared_ptr<cad::Line> AddLine(const Point3& start, const Point3& end) override {
        return std::make_shared<ComLine>(
            d().CallObject("AddLine", Args(MakePoint(start), MakePoint(end))));
    }
    std::shared_ptr<cad::Text> AddText(const std::string& text, const Point3& insertion,
                                       double height) override {
        return std::make_shared<ComText>(d().CallObject(
            "AddText", Args(MakeText(text), MakePoint(insertion), MakeDouble(height))));
    }
    std::shared_ptr<cad::Circle> AddCircle(const Point3& center, double radius) override {
        return std::make_shared<ComCircle>(
            d().CallObject("AddCircle", Args(MakePoint(center), MakeDouble(radius))));
    }
    int Count() const override { return ReadInt(*d().Get("Count")); }
    // The kind of entity at this index is unknown, so it goes through WrapEntity to choose its
    // wrapper.
    std::shared_ptr<cad::Entity> Item(int index) const override {
        return WrapEntity(Dispatch(ReadDispatch(*d().Get("Item", Args(MakeInt(index))))));
    }
};

class ComModelSpace final : public ContainerImpl<cad::ModelSpace> {
  public:
    using ContainerImpl::ContainerImpl;
};

class ComBlock final : public ContainerImpl<cad::Block> {
  public:
    using ContainerImpl::ContainerImpl;
    std::string Name() const override { return ReadText(*d().Get("Name")); }
    void Delete() override { d().Call("Delete"); }
};

class ComBlocks final : public cad::Blocks, public Held {
  public:
    using Held::Held;
    int Count() const override { return ReadInt(*d().Get("Count")); }
    std::shared_ptr<cad::Block> Item(int index) const override {
        // Every item of the collection is wrapped as a block.
        return std::make_shared<ComBlock>(
            Dispatch(ReadDispatch(*d().Get("Item", Args(MakeInt(index))))));
    }
    std::shared_ptr<cad::Block> Add(const Point3& basePoint, const std::string& name) override {
        // The base point goes first and the name second, the order the call's arguments take.
        return std::make_shared<ComBlock>(
            d().CallObject("Add", Args(MakePoint(basePoint), MakeText(name))));
    }
};

class ComLayer final : public cad::LayerObject, public Held {
  public:
    using Held::Held;
    std::string Name() const override { return ReadText(*d().Get("Name")); }
};

class ComLayers final : public cad::Layers, public Held {
  public:
    using Held::Held;
    int Count() const override { return ReadInt(*d().Get("Count")); }
    std::shared_ptr<cad::LayerObject> Item(int index) const override {
        // Items and added layers both get a ComLayer, which exposes only the name.
        return std::make_shared<ComLayer>(
            Dispatch(ReadDispatch(*d().Get("Item", Args(MakeInt(index))))));
    }
    std::shared_ptr<cad::LayerObject> Add(const std::string& name) override {
        return std::make_shared<ComLayer>(d().CallObject("Add", Args(MakeText(name))));
    }
};

class ComSelectionSet final : public cad::SelectionSet, public Held {
  public:
    using Held::Held;
    std::string Name() const override { return ReadText(*d().Get("Name")); }
    int Count() const override { return ReadInt(*d().Get("Count")); }
    std::shared_ptr<cad::Entity> Item(int index) const override {
        return WrapEntity(Dispatch(ReadDispatch(*d().Get("Item", Args(MakeInt(index))))));
    }
    void Clear() override { d().Call("Clear"); }
    // A missing corner is sent as an omitted argument rather than as a point. The filter always
    // follows as the codes and values arrays.
    void Select(cad::SelectMode mode, const std::optional<Point3>& corner1,
                const std::optional<Point3>& corner2, const cad::GroupData& filter) override {
        auto [codes, values] = MakeGroupData(filter);
        d().Call("Select", Args(MakeInt(static_cast<int>(mode)),
                                corner1 ? MakePoint(*corner1) : MakeOmitted(),
                                corner2 ? MakePoint(*corner2) : MakeOmitted(), std::move(codes),
                                std::move(values)));
    }
    void SelectAtPoint(const Point3& point, const cad::GroupData& filter) override {
        auto [codes, values] = MakeGroupData(filter);
        d().Call("SelectAtPoint", Args(MakePoint(point), std::move(codes), std::move(values)));
    }
    // The points are flattened into x, y, z triples, so two points become six doubles in one
    // array.
    void SelectByPolygon(cad::SelectMode mode, const std::vector<Point3>& points,
                         const cad::GroupData& filter) override {
        std::vector<double> flat;
        for (const Point3& p : points) {
            flat.insert(flat.end(), {p.x, p.y, p.z});
        }
        auto [codes, values] = MakeGroupData(filter);
        d().Call("SelectByPolygon", Args(MakeInt(static_cast<int>(mode)), MakeDoubles(flat),
                                         std::move(codes), std::move(values)));
    }
    // Only the filter is passed; the picking itself happens in the object being called.
    void SelectOnScreen(const cad::GroupData& filter) override {
        auto [codes, values] = MakeGroupData(filter);
        d().Call("SelectOnScreen", Args(std::move(codes), std::move(values)));
    }
    void Delete() override { d().Call("Delete"); }
};

class ComSelectionSets final : public cad::SelectionSets, public Held {
  public:
    using Held::Held;
    int Count() const override { return ReadInt(*d().Get("Count")); }
    std::shared_ptr<cad::SelectionSet> Item(int index) const override {
        return std::make_shared<ComSelectionSet>(
            Dispatch(ReadDispatch(*d().Get("Item", Args(MakeInt(index))))));
    }
    std::shared_ptr<cad::SelectionSet> Add(const std::string& name) override {
        return std::make_shared<ComSelectionSet>(d().CallObject("Add", Args(MakeText(name))));
    }
};

// A prompt fails only when the user cancels or picks nothing: that is the cancel error.
template <class F>
auto Prompting(F&& call) {
    // A Cancelled passes through unchanged. Any other AutomationError becomes a Cancelled with the
    // same message, and all other exceptions pass untouched. The return type is whatever the
    // lambda returns.
    try {
        return call();
    } catch (const cad::Cancelled&) {
        throw;
    } catch (const cad::AutomationError& e) {
        throw cad::Cancelled(e.what());
    }
}

class ComUtility final : public cad::Utility, public Held {
  public:
    using Held::Held;
    // Without a base point, an omitted argument takes its place in the first position.
    Point3 GetPoint(const std::optional<Point3>& basePoint, const std::string& prompt) override {
        return Prompting([&] {
            return ReadPoint(*d().Call(
                "GetPoint",
                Args(basePoint ? MakePoint(*basePoint) : MakeOmitted(), MakeText(prompt))));
        });
    }
    // The picked object and the pick point both come back through by-reference variants, the same
    // pattern GetXData uses. The object is then wrapped as its own kind through WrapEntity.
    cad::PickedEntity GetEntity(const std::string& prompt) override {
        return Prompting([&] {
            ComVariant object;
            ComVariant point;
            ComVariant objectRef;
            objectRef.get()->vt = VT_BYREF | VT_VARIANT;
            objectRef.get()->pvarVal = object.get();
            ComVariant pointRef;
            pointRef.get()->vt = VT_BYREF | VT_VARIANT;
            pointRef.get()->pvarVal = point.get();
            d().Call("GetEntity",
                     Args(std::move(objectRef), std::move(pointRef), MakeText(prompt)));
            return cad::PickedEntity{WrapEntity(Dispatch(ReadDispatch(*object))),
                                     ReadPoint(*point)};
        });
    }
    // Not wrapped in Prompting, so an error here reaches the caller as an AutomationError.
    void Prompt(const std::string& text) override { d().Call("Prompt", Args(MakeText(text))); }
};

class ComDocument final : public cad::Document, public Held {
  public:
    using Held::Held;
    // Each of these calls reads the property afresh and makes a new wrapper, so two calls give two
    // distinct wrapper objects over their own Dispatch.
    std::shared_ptr<cad::ModelSpace> ModelSpace() override {
        return std::make_shared<ComModelSpace>(d().GetObject("ModelSpace"));
    }
    std::shared_ptr<cad::Blocks> Blocks() override {
        return std::make_shared<ComBlocks>(d().GetObject("Blocks"));
    }
    std::shared_ptr<cad::Layers> Layers() override {
        return std::make_shared<ComLayers>(d().GetObject("Layers"));
    }
    std::shared_ptr<cad::SelectionSets> SelectionSets() override {
        return std::make_shared<ComSelectionSets>(d().GetObject("SelectionSets"));
    }
    std::shared_ptr<cad::Utility> Utility() override {
        return std::make_shared<ComUtility>(d().GetObject("Utility"));
    }
    // The result's variant type decides what ReadVariant produces. SetVariable converts the other
    // way with MakeVariant.
    cad::Variant GetVariable(const std::string& name) override {
        return ReadVariant(*d().Call("GetVariable", Args(MakeText(name))));
    }
    void SetVariable(const std::string& name, const cad::Variant& value) override {
        d().Call("SetVariable", Args(MakeText(name), MakeVariant(value)));
    }
    void SendCommand(const std::string& commandLine) override {
        d().Call("SendCommand", Args(MakeText(commandLine)));
    }
    // The id may name an entity or some other object, so WrapObject chooses the wrapper.
    std::shared_ptr<cad::Object> ObjectIdToObject(cad::ObjectId id) override {
        return WrapObject(d().CallObject("ObjectIdToObject", Args(MakeObjectId(id))));
    }
};

class ComApplication final : public cad::Application, public Held {
  public:
    using Held::Held;
    std::shared_ptr<cad::Document> ActiveDocument() override {
        return std::make_shared<ComDocument>(d().GetObject("ActiveDocument"));
    }
    // The handle is read as a 64-bit integer and cast to cad::WindowHandle.
    cad::WindowHandle HWND() override {
        return static_cast<cad::WindowHandle>(ReadInt64(*d().Get("HWND")));
    }
    // The call returns a separate state object. Only its IsQuiescent property is read into the
    // result.
    cad::AcadState GetAcadState() override {
        Dispatch state = d().CallObject("GetAcadState");
        return {ReadBool(*state.Get("IsQuiescent"))};
    }
};

}  // namespace

// The entry point for wrapping. Every other wrapper is reached from the returned application
// through its getters.
std::shared_ptr<cad::Application> WrapApplication(Dispatch application) {
    return std::make_shared<ComApplication>(std::move(application));
}

// The wrapper class is chosen by an exact match on the EntityName string. Any other name,
// including one differing only in case, gets ComOtherEntity. Reading the name costs one property
// call before the wrapper is made.
std::shared_ptr<cad::Entity> WrapEntity(Dispatch entity) {
    const std::string name = ReadText(*entity.Get("EntityName"));
    if (name == "AcDbLine") {
        return std::make_shared<ComLine>(std::move(entity));
    }
    if (name == "AcDbPolyline") {
        return std::make_shared<ComPolyline>(std::move(entity));
    }
    if (name == "AcDbText") {
        return std::make_shared<ComText>(std::move(entity));
    }
    if (name == "AcDbCircle") {
        return std::make_shared<ComCircle>(std::move(entity));
    }
    if (name == "AcDbBlockReference") {
        return std::make_shared<ComBlockReference>(std::move(entity));
    }
    return std::make_shared<ComOtherEntity>(std::move(entity));
}

std::shared_ptr<cad::Object> WrapObject(Dispatch object) {
    // Only entities answer EntityName.
    try {
        // A copy of object is passed here, so object is still whole for ComPlainObject if the
        // EntityName read throws.
        return WrapEntity(object);
    } catch (const cad::AutomationError&) {
        return std::make_shared<ComPlainObject>(std::move(object));
    }
}

}  // namespace win32
