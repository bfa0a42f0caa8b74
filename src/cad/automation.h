// The CAD automation interface the palette's operations use: the objects and operation names of
// the CAD program's automation model, as abstract classes. Hosts (the embedded host, COM) serve it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "text/ascii_case.h"

namespace cad {

// A point as the automation interface passes it: three doubles, index 0..2.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const Point3&, const Point3&) = default;
};

using ObjectId = std::int64_t;
using WindowHandle = std::intptr_t;

// A variant value: system variables, extended data, selection filter data.
// int16 for group codes 1070 and 60-79 style values, int32 for 1071 and integer variables.
using Variant =
    std::variant<std::monostate, std::int16_t, std::int32_t, double, std::string, Point3>;

// Extended data or a selection filter: parallel arrays of group codes and values.
struct GroupData {
    std::vector<std::int16_t> codes;
    std::vector<Variant> values;
    bool empty() const { return codes.empty(); }
};

// A failed automation call.
class AutomationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A prompt cancelled with Esc or answered with nothing picked.
class Cancelled : public AutomationError {
  public:
    using AutomationError::AutomationError;
};

// Selection modes of SelectionSet::Select / SelectByPolygon.
enum class SelectMode : int { CrossingWindow = 1, Fence = 2, Last = 4, All = 5, Window = 0 };

// Text alignment codes of the automation interface.
enum TextAlignment : int {
    acAlignmentLeft = 0,
    acAlignmentCenter = 1,
    acAlignmentRight = 2,
    acAlignmentAligned = 3,
    acAlignmentMiddle = 4,
    acAlignmentFit = 5,
    acAlignmentTopLeft = 6,
    acAlignmentTopCenter = 7,
    acAlignmentTopRight = 8,
    acAlignmentMiddleLeft = 9,
    acAlignmentMiddleCenter = 10,
    acAlignmentMiddleRight = 11,
    acAlignmentBottomLeft = 12,
    acAlignmentBottomCenter = 13,
    acAlignmentBottomRight = 14,
};

class Object {
  public:
    virtual ~Object() = default;
    virtual ObjectId ObjectID() const = 0;
    // Extended data of one application ("" for all); empty arrays when there is none.
    virtual GroupData GetXData(const std::string& appName) const = 0;
    virtual void SetXData(const GroupData& data) = 0;
    virtual void Delete() = 0;
};

class Entity : public Object {
  public:
    // Class name such as "AcDbLine", "AcDbPolyline", "AcDbText", "AcDbCircle",
    // "AcDbBlockReference".
    virtual std::string EntityName() const = 0;
    virtual std::string Layer() const = 0;
    virtual void Layer(const std::string& name) = 0;
    virtual void Update() = 0;
    virtual void Rotate(const Point3& base, double angle) = 0;
    virtual void Erase() = 0;
};

class Line : public Entity {
  public:
    virtual Point3 StartPoint() const = 0;
    virtual Point3 EndPoint() const = 0;
};

class LWPolyline : public Entity {
  public:
    // Flat array x0, y0, x1, y1, ...
    virtual std::vector<double> Coordinates() const = 0;
    virtual bool Closed() const = 0;
};

class Text : public Entity {
  public:
    virtual std::string TextString() const = 0;
    virtual void TextString(const std::string& text) = 0;
    virtual int Alignment() const = 0;
    virtual void Alignment(int alignment) = 0;
    virtual Point3 TextAlignmentPoint() const = 0;
    virtual void TextAlignmentPoint(const Point3& point) = 0;
    virtual Point3 InsertionPoint() const = 0;
    virtual void InsertionPoint(const Point3& point) = 0;
    virtual double Rotation() const = 0;
    virtual void Rotation(double radians) = 0;
    virtual double Height() const = 0;
};

class Circle : public Entity {
  public:
    virtual Point3 Center() const = 0;
    virtual double Radius() const = 0;
};

class BlockReference : public Entity {
  public:
    virtual std::string Name() const = 0;
    virtual Point3 InsertionPoint() const = 0;
    // The pieces, transformed into the reference's space, are added to the drawing.
    virtual std::vector<std::shared_ptr<Entity>> Explode() = 0;
};

// A single-line text and how it is set up once added.
struct PlacedText {
    std::string text;
    Point3 insertion;
    double height = 0.0;
    double rotation = 0.0;
    int alignment = acAlignmentLeft;
    Point3 alignmentPoint;
    std::string layer;
    GroupData xdata;  // set only when it has items
};

// Model space or a block definition: where new entities go.
class EntityContainer {
  public:
    virtual ~EntityContainer() = default;
    virtual std::shared_ptr<Line> AddLine(const Point3& start, const Point3& end) = 0;
    virtual std::shared_ptr<Text> AddText(const std::string& text, const Point3& insertion,
                                          double height) = 0;
    virtual std::shared_ptr<Circle> AddCircle(const Point3& center, double radius) = 0;
    // The text as AddText and then Rotation, Alignment, TextAlignmentPoint, Layer, SetXData and
    // Update one after another leave it. A host that can build it whole at once overrides this.
    // The circle as AddCircle and then Layer and Update leave it; a host may build it at once.
    virtual std::shared_ptr<Circle> AddCircleOn(const Point3& center, double radius,
                                                const std::string& layer) {
        const std::shared_ptr<Circle> circle = AddCircle(center, radius);
        circle->Layer(layer);
        circle->Update();
        return circle;
    }
    virtual std::shared_ptr<Text> AddPlacedText(const PlacedText& placed) {
        const std::shared_ptr<Text> text = AddText(placed.text, placed.insertion, placed.height);
        text->Rotation(placed.rotation);
        text->Alignment(placed.alignment);
        text->TextAlignmentPoint(placed.alignmentPoint);
        text->Layer(placed.layer);
        if (!placed.xdata.empty()) {
            text->SetXData(placed.xdata);
        }
        text->Update();
        return text;
    }
};

class ModelSpace : public EntityContainer {
  public:
    virtual int Count() const = 0;
    virtual std::shared_ptr<Entity> Item(int index) const = 0;
};

class Block : public EntityContainer {
  public:
    virtual std::string Name() const = 0;
    virtual int Count() const = 0;
    virtual std::shared_ptr<Entity> Item(int index) const = 0;
    virtual void Delete() = 0;
};

class Blocks {
  public:
    virtual ~Blocks() = default;
    virtual int Count() const = 0;
    virtual std::shared_ptr<Block> Item(int index) const = 0;
    virtual std::shared_ptr<Block> Add(const Point3& basePoint, const std::string& name) = 0;
};

class LayerObject {
  public:
    virtual ~LayerObject() = default;
    virtual std::string Name() const = 0;
};

class Layers {
  public:
    virtual ~Layers() = default;
    virtual int Count() const = 0;
    virtual std::shared_ptr<LayerObject> Item(int index) const = 0;
    virtual std::shared_ptr<LayerObject> Add(const std::string& name) = 0;
    // Whether a layer of that name exists, names compared ignoring ASCII case. Read item by
    // item, as any automation interface allows; a host that indexes its layers answers at once.
    virtual bool Contains(const std::string& name) const {
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            if (text::EqualsIgnoringAsciiCase(Item(i)->Name(), name)) {
                return true;
            }
        }
        return false;
    }
};

class SelectionSet {
  public:
    virtual ~SelectionSet() = default;
    virtual std::string Name() const = 0;
    virtual int Count() const = 0;
    virtual std::shared_ptr<Entity> Item(int index) const = 0;
    virtual void Clear() = 0;
    // Modes 1 crossing window (two corners), 4 last entity, 5 all; corners ignored where unused.
    virtual void Select(SelectMode mode, const std::optional<Point3>& corner1,
                        const std::optional<Point3>& corner2, const GroupData& filter) = 0;
    virtual void SelectAtPoint(const Point3& point, const GroupData& filter) = 0;
    // Mode 2 fence along the points (also crossing/window polygon where a host supports it).
    virtual void SelectByPolygon(SelectMode mode, const std::vector<Point3>& points,
                                 const GroupData& filter) = 0;
    // The user selects; Esc leaves the set as it was (no error), as the CAD program does.
    virtual void SelectOnScreen(const GroupData& filter) = 0;
    virtual void Delete() = 0;
};

class SelectionSets {
  public:
    virtual ~SelectionSets() = default;
    virtual int Count() const = 0;
    virtual std::shared_ptr<SelectionSet> Item(int index) const = 0;
    virtual std::shared_ptr<SelectionSet> Add(const std::string& name) = 0;
};

struct PickedEntity {
    std::shared_ptr<Entity> entity;
    Point3 pickPoint;
};

class Utility {
  public:
    virtual ~Utility() = default;
    // Throws Cancelled when the user cancels or gives nothing.
    virtual Point3 GetPoint(const std::optional<Point3>& basePoint, const std::string& prompt) = 0;
    virtual PickedEntity GetEntity(const std::string& prompt) = 0;
    virtual void Prompt(const std::string& text) = 0;
};

class Document {
  public:
    virtual ~Document() = default;
    virtual std::shared_ptr<cad::ModelSpace> ModelSpace() = 0;
    virtual std::shared_ptr<cad::Blocks> Blocks() = 0;
    virtual std::shared_ptr<cad::Layers> Layers() = 0;
    virtual std::shared_ptr<cad::SelectionSets> SelectionSets() = 0;
    virtual std::shared_ptr<cad::Utility> Utility() = 0;
    virtual Variant GetVariable(const std::string& name) = 0;
    virtual void SetVariable(const std::string& name, const Variant& value) = 0;
    // Runs a command line as if typed; may return before the command ends.
    virtual void SendCommand(const std::string& commandLine) = 0;
    virtual std::shared_ptr<Object> ObjectIdToObject(ObjectId id) = 0;
};

struct AcadState {
    bool IsQuiescent = true;
};

class Application {
  public:
    virtual ~Application() = default;
    virtual std::shared_ptr<Document> ActiveDocument() = 0;
    virtual WindowHandle HWND() = 0;
    virtual AcadState GetAcadState() = 0;
};

// A checked cast, as a failed interface query of the automation model.
template <class T, class From>
std::shared_ptr<T> As(const std::shared_ptr<From>& object) {
    auto cast = std::dynamic_pointer_cast<T>(object);
    if (!cast) {
        throw AutomationError("object does not support the requested interface");
    }
    return cast;
}

// Variant readers with the automation interface's conversions; throw AutomationError otherwise.
std::int32_t VariantToInt(const Variant& value);
double VariantToDouble(const Variant& value);
std::string VariantToString(const Variant& value);
Point3 VariantToPoint(const Variant& value);

}  // namespace cad
