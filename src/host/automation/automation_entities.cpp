// Entity objects of the automation adapter. Points of entities drawn in an object coordinate
// system are given in world coordinates, as the automation interface does.
#include <cmath>

#include "host/automation/automation_objects.h"
#include "host/model/text_extents.h"
#include "host/model/transform.h"

namespace host::automation {
namespace {

// True only for a normal pointing straight down the z axis (x and y within 1e-12 of zero, z
// negative); that plane is handled by flipping signs instead of through the general transform.
bool IsMirrored(const host::Entity& e) {
    return std::fabs(e.normal.x) < 1e-12 && std::fabs(e.normal.y) < 1e-12 && e.normal.z < 0.0;
}

// Default normal: the point is returned as stored. Mirrored: x and z change sign, so (2, 3, 5)
// reads as (-2, 3, -5). Any other normal: x and y go through OcsToWorld built for the normal and
// the point's own z, and z is kept as stored.
Point3 ToWorld(const host::Entity& e, const Point3& p) {
    if (IsDefaultNormal(e.normal)) {
        return p;
    }
    if (IsMirrored(e)) {
        return {-p.x, p.y, -p.z};
    }
    const Vec2 plan = OcsToWorld(e.normal, p.z).Apply(Vec2{p.x, p.y});
    return {plan.x, plan.y, p.z};
}

// Used by setters before anything changes. A NaN or infinite coordinate is rejected first. The
// mirrored case is its own inverse, because negating x and z twice gives the point back. Any other
// normal throws, so the entity keeps its data.
Point3 ToOcs(const host::Entity& e, const Point3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw cad::AutomationError("a point coordinate is not a finite number");
    }
    if (IsDefaultNormal(e.normal)) {
        return p;
    }
    if (IsMirrored(e)) {
        return {-p.x, p.y, -p.z};
    }
    throw cad::AutomationError(
        "the embedded host cannot place points of an entity in a tilted "
        "plane");
}

// Holds only an editor and an id. Each read goes through Live(), which looks the entity up in the
// drawing again, so a wrapper sees later edits and keeps no geometry of its own. Interface is the
// automation class being implemented.
template <class Interface>
class EntityObject : public Interface {
  public:
    EntityObject(std::shared_ptr<Editor> editor, ObjectId id)
        : editor_(std::move(editor)), id_(id) {}

    cad::ObjectId ObjectID() const override {
        // The id is returned only after the drawing has looked the entity up.
        Live();
        return id_;
    }
    cad::GroupData GetXData(const std::string& appName) const override {
        return drawing().GetXData(id_, appName);
    }
    void SetXData(const cad::GroupData& data) override { drawing().SetXData(id_, data); }
    // Delete and Erase do the same thing: both erase the id from the drawing.
    void Delete() override { drawing().Erase(id_); }
    std::string EntityName() const override { return ClassName(Live()); }
    std::string Layer() const override { return Live().layer; }
    void Layer(const std::string& name) override {
        const LayerDef* layer = drawing().FindLayer(name);
        if (layer == nullptr) {
            throw cad::AutomationError("layer \"" + name + "\" not found");
        }
        // The entity gets the definition's own spelling of the name rather than the argument,
        // whenever FindLayer matched a different spelling.
        const std::string spelled = layer->name;
        drawing().Modify(id_, [&](host::Entity& e) { e.layer = spelled; });
    }
    // Only looks the entity up again; nothing is recomputed.
    void Update() override { Live(); }
    void Rotate(const cad::Point3& base, double angle) override {
        RotateEntity(drawing(), id_, base, angle);
    }
    void Erase() override { drawing().Erase(id_); }

  protected:
    Drawing& drawing() const { return editor_->drawing(); }
    const host::Entity& Live() const { return drawing().Get(id_); }
    template <class Data>
    const Data& Get() const {
        // std::get throws std::bad_variant_access when the geometry holds another type, so each
        // subclass must wrap only ids of its own geometry kind.
        return std::get<Data>(Live().geometry);
    }
    template <class Data, class Fn>
    void Change(Fn&& change) {
        // The callback runs inside Modify with the entity and its typed geometry; the geometry
        // reference is valid only during that call.
        drawing().Modify(id_, [&](host::Entity& e) { change(e, std::get<Data>(e.geometry)); });
    }

    std::shared_ptr<Editor> editor_;
    ObjectId id_;
};

class PlainEntityObject : public EntityObject<cad::Entity> {
    using EntityObject::EntityObject;
};

class LineObject : public EntityObject<cad::Line> {
  public:
    using EntityObject::EntityObject;
    // Line points are returned as stored, with no ToWorld applied.
    cad::Point3 StartPoint() const override { return Get<LineData>().start; }
    cad::Point3 EndPoint() const override { return Get<LineData>().end; }
};

class PolylineObject : public EntityObject<cad::LWPolyline> {
  public:
    using EntityObject::EntityObject;
    // Only x and y of each vertex are emitted, in vertex order: vertices (0,0) and (4,1) give {0,
    // 0, 4, 1}. A polyline with no vertices gives an empty vector.
    std::vector<double> Coordinates() const override {
        std::vector<double> flat;
        for (const LwVertex& v : Get<LwPolylineData>().vertices) {
            flat.push_back(v.x);
            flat.push_back(v.y);
        }
        return flat;
    }
    bool Closed() const override { return Get<LwPolylineData>().closed; }
};

class CircleObject : public EntityObject<cad::Circle> {
  public:
    using EntityObject::EntityObject;
    // Unlike a line's points, the center is mapped from object coordinates to world coordinates.
    cad::Point3 Center() const override { return ToWorld(Live(), Get<CircleData>().center); }
    double Radius() const override { return Get<CircleData>().radius; }
};

class TextObject : public EntityObject<cad::Text> {
  public:
    using EntityObject::EntityObject;

    std::string TextString() const override { return Get<TextData>().text; }
    void TextString(const std::string& text) override {
        Change<TextData>([&](host::Entity&, TextData& t) {
            t.text = text;
            // Placement is redone on the changed data in the same Modify, so the text and its
            // placement change together.
            PlaceText(t);
        });
    }
    int Alignment() const override { return AlignmentCode(Get<TextData>()); }
    void Alignment(int alignment) override {
        // The change is tried on a copy. A refused code throws before Modify runs, so the drawing
        // is only written with a probe that succeeded.
        TextData probe = Get<TextData>();
        SetAlignmentKeepingPlace(probe, alignment);  // refuses a code out of range, unchanged
        Change<TextData>([&](host::Entity&, TextData& t) { t = std::move(probe); });
    }
    // A left-aligned text has no alignment point: it reads as the origin and cannot be set.
    cad::Point3 TextAlignmentPoint() const override {
        const TextData& t = Get<TextData>();
        // Justified texts have their alignment point mapped to world coordinates.
        return IsJustified(t) ? ToWorld(Live(), t.alignment) : cad::Point3{};
    }
    void TextAlignmentPoint(const cad::Point3& point) override {
        if (!IsJustified(Get<TextData>())) {
            throw cad::AutomationError(
                "TextAlignmentPoint is not applicable to a left-aligned text");
        }
        // The justification check and ToOcs can both throw, and both run before Change, so a
        // failure leaves the text as it was.
        const Point3 ocs = ToOcs(Live(), point);
        Change<TextData>([&](host::Entity&, TextData& t) { HangText(t, ocs); });
    }
    cad::Point3 InsertionPoint() const override {
        return ToWorld(Live(), Get<TextData>().insertion);
    }
    // Only left, aligned and fit texts are placed by their insertion point.
    void InsertionPoint(const cad::Point3& point) override {
        const TextData& current = Get<TextData>();
        // A centred or other hung text is refused. Aligned and fit texts span two points, so they
        // pass along with left-aligned ones.
        if (IsJustified(current) && !SpansTwoPoints(current)) {
            throw cad::AutomationError(
                "InsertionPoint is read-only for a text hung on its alignment point");
        }
        const Point3 ocs = ToOcs(Live(), point);
        Change<TextData>([&](host::Entity&, TextData& t) {
            t.insertion = ocs;
            PlaceText(t);
        });
    }
    double Rotation() const override { return Get<TextData>().rotation; }
    void Rotation(double radians) override {
        if (!std::isfinite(radians)) {
            throw cad::AutomationError("a rotation must be a finite number");
        }
        // RotateText normalizes the angle and re-places the text.
        Change<TextData>([&](host::Entity&, TextData& t) { RotateText(t, radians); });
    }
    double Height() const override { return Get<TextData>().height; }
};

class BlockReferenceObject : public EntityObject<cad::BlockReference> {
  public:
    using EntityObject::EntityObject;
    std::string Name() const override { return Get<InsertData>().block; }
    cad::Point3 InsertionPoint() const override {
        return ToWorld(Live(), Get<InsertData>().insertion);
    }
    std::vector<std::shared_ptr<cad::Entity>> Explode() override {
        std::vector<std::shared_ptr<cad::Entity>> pieces;
        // Each piece is wrapped by WrapEntity, so it gets the class of its geometry. Pieces keep
        // the order of the ids ExplodeReference returns.
        for (ObjectId id : ExplodeReference(drawing(), id_)) {
            pieces.push_back(WrapEntity(editor_, id));
        }
        return pieces;
    }
};

}  // namespace

// For a text that spans two points, the alignment point is moved so that its plan distance from
// the insertion point is kept along the new angle. With insertion (0,0), alignment (10,0) and
// rotation pi/2, the alignment becomes about (0,10), and its z is kept.
void RotateText(TextData& t, double radians) {
    t.rotation = NormalizeAngle(radians);
    if (SpansTwoPoints(t)) {
        const double length = Length(Plan(t.alignment) - Plan(t.insertion));
        t.alignment = {t.insertion.x + length * std::cos(t.rotation),
                       t.insertion.y + length * std::sin(t.rotation), t.alignment.z};
    }
    PlaceText(t);
}

void HangText(TextData& t, const Point3& alignment) {
    // The point is taken in object coordinates, as TextAlignmentPoint converts it before calling.
    t.alignment = alignment;
    PlaceText(t);
}

// The geometry alternatives are tested in turn. A geometry not listed here gets a
// PlainEntityObject, which offers only the common entity members.
std::shared_ptr<cad::Entity> WrapEntity(const std::shared_ptr<Editor>& editor, ObjectId id) {
    const host::Entity& entity = editor->drawing().Get(id);
    if (std::holds_alternative<LineData>(entity.geometry)) {
        return std::make_shared<LineObject>(editor, id);
    }
    if (std::holds_alternative<LwPolylineData>(entity.geometry)) {
        return std::make_shared<PolylineObject>(editor, id);
    }
    if (std::holds_alternative<TextData>(entity.geometry)) {
        return std::make_shared<TextObject>(editor, id);
    }
    if (std::holds_alternative<CircleData>(entity.geometry)) {
        return std::make_shared<CircleObject>(editor, id);
    }
    if (std::holds_alternative<InsertData>(entity.geometry)) {
        return std::make_shared<BlockReferenceObject>(editor, id);
    }
    return std::make_shared<PlainEntityObject>(editor, id);
}

// These skip the geometry check. The caller must pass an id whose geometry matches the type, or a
// later Get throws std::bad_variant_access.
template <>
std::shared_ptr<cad::Line> WrapAdded(const std::shared_ptr<Editor>& editor, ObjectId id) {
    return std::make_shared<LineObject>(editor, id);
}
template <>
std::shared_ptr<cad::Text> WrapAdded(const std::shared_ptr<Editor>& editor, ObjectId id) {
    return std::make_shared<TextObject>(editor, id);
}
template <>
std::shared_ptr<cad::Circle> WrapAdded(const std::shared_ptr<Editor>& editor, ObjectId id) {
    return std::make_shared<CircleObject>(editor, id);
}

}  // namespace host::automation
