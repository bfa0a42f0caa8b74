// Entity transforms. Entities with an object coordinate system are transformed in it: for the
// normal (0, 0, -1) the world transform is conjugated with the mirror that system is.
#include "host/model/transform.h"

#include <cmath>

#include "host/model/primitives.h"
#include "host/model/text_extents.h"

namespace host {
namespace {

// The mirror that the (0, 0, -1) object coordinate system is, made by setting a and sz to -1 on a
// default Xform; TransformEntity composes it on one side of world, or on both sides when the
// normal is kept.
Xform MirrorOcs() {
    Xform f;
    f.a = -1.0;
    f.sz = -1.0;
    return f;
}

cad::AutomationError CannotTransform(const Entity& entity, const std::string& why) {
    return cad::AutomationError("cannot transform " + TypeName(entity) + ": " + why);
}

void RequireSimilarity(const Entity& entity, const Xform& x) {
    if (!x.IsSimilarity()) {
        throw CannotTransform(entity, "the scale is not uniform");
    }
}

// Visitor over the geometry copy: the types InWorldCoordinates names use world, the rest use ocs,
// and a throw midway half-changes only that copy.
struct Apply {
    const Entity& entity;
    const Xform& world;  // for entities in world coordinates
    const Xform& ocs;    // for entities in their object coordinate system

    void operator()(LineData& line) const {
        line.start = world.Apply(line.start);
        line.end = world.Apply(line.end);
    }
    void operator()(PointData& point) const { point.position = world.Apply(point.position); }
    // One arrow size can follow only a uniform scale: scaled by 2, an arrow of 0.5 becomes 1.0.
    void operator()(LeaderData& leader) const {
        RequireSimilarity(entity, world);
        for (Point3& v : leader.vertices) {
            v = world.Apply(v);
        }
        leader.arrowSize *= world.UniformScale();
    }
    // Under a non-uniform scale only a vertex with a bulge is refused, since its arc would turn
    // elliptic.
    void operator()(LwPolylineData& poly) const {
        const bool similar = ocs.IsSimilarity();
        const double scale = ocs.UniformScale();
        for (LwVertex& v : poly.vertices) {
            if (!similar && v.bulge != 0.0) {
                throw CannotTransform(entity, "an arc segment under a non-uniform scale");
            }
            const Vec2 p = ocs.Apply(Vec2{v.x, v.y});
            v.x = p.x;
            v.y = p.y;
            if (ocs.Mirrors()) {
                v.bulge = -v.bulge;
            }
            v.startWidth *= scale;
            v.endWidth *= scale;
        }
        poly.constantWidth *= scale;
        // The elevation maps like any z: under sz -1 and tz 0, an elevation of 5 becomes -5.
        poly.elevation = ocs.sz * poly.elevation + ocs.tz;
    }
    // PlaceText runs last because it re-derives the dependent point from the updated values; for
    // an aligned or fit text it replaces this rotation with the one its two points give.
    void operator()(TextData& text) const {
        RequireSimilarity(entity, ocs);
        const double phi = ocs.RotationAngle();
        text.insertion = ocs.Apply(text.insertion);
        text.alignment = ocs.Apply(text.alignment);
        text.height *= ocs.UniformScale();
        if (ocs.Mirrors()) {
            // The mirrored glyphs are a backward text turned half round.
            text.generation ^= 2;
            // With phi 0, a rotation of 30 degrees becomes 180 - 30 = 150; unmirrored, 30 turned
            // by 90 gives 120.
            text.rotation = NormalizeAngle(phi - text.rotation + kPi);
        } else {
            text.rotation = NormalizeAngle(text.rotation + phi);
        }
        PlaceText(text);
    }
    void operator()(CircleData& circle) const {
        RequireSimilarity(entity, ocs);
        circle.center = ocs.Apply(circle.center);
        circle.radius *= ocs.UniformScale();
    }
    void operator()(ArcData& arc) const {
        RequireSimilarity(entity, ocs);
        const double phi = ocs.RotationAngle();
        arc.center = ocs.Apply(arc.center);
        arc.radius *= ocs.UniformScale();
        // Mirroring reverses the direction, so the new start comes from the old end and the other
        // way round; start is held because endAngle is overwritten first. With phi 0, an arc of
        // 0..90 degrees becomes -90..0 before normalizing.
        if (ocs.Mirrors()) {
            const double start = phi - arc.endAngle;
            arc.endAngle = NormalizeAngle(phi - arc.startAngle);
            arc.startAngle = NormalizeAngle(start);
        } else {
            arc.startAngle = NormalizeAngle(arc.startAngle + phi);
            arc.endAngle = NormalizeAngle(arc.endAngle + phi);
        }
    }
    void operator()(InsertData& insert) const {
        RequireSimilarity(entity, ocs);
        const double phi = ocs.RotationAngle();
        const double scale = ocs.UniformScale();
        insert.insertion = ocs.Apply(insert.insertion);
        insert.xScale *= scale;
        // A negative y scale carries the mirror, and the rotation is reversed as it is for arcs.
        insert.yScale *= ocs.Mirrors() ? -scale : scale;
        insert.zScale *= ocs.sz;
        insert.rotation =
            NormalizeAngle(ocs.Mirrors() ? phi - insert.rotation : insert.rotation + phi);
        for (DrawnPiece& piece : insert.attributes) {
            for (LwVertex& v : piece.vertices) {
                const Vec2 moved = ocs.Apply(Vec2{v.x, v.y});
                v.x = moved.x;
                v.y = moved.y;
            }
        }
    }
    void operator()(OtherData&) const {
        throw CannotTransform(entity,
                              "the embedded host keeps this type as read and cannot "
                              "change its geometry");
    }
};

// Must agree with Apply: these types use world and skip the normal check.
bool InWorldCoordinates(const Geometry& g) {
    return std::holds_alternative<LineData>(g) || std::holds_alternative<PointData>(g) ||
           std::holds_alternative<LeaderData>(g) || std::holds_alternative<OtherData>(g);
}

}  // namespace

void TransformEntity(Entity& entity, const Xform& world, bool keepNormal) {
    for (double v : {world.a, world.b, world.c, world.d, world.tx, world.ty, world.sz, world.tz}) {
        if (!std::isfinite(v)) {
            throw CannotTransform(entity, "the transform is not finite");
        }
    }
    // entity is replaced only after std::visit returns, so a throwing overload leaves it
    // untouched.
    Entity result = entity;
    Xform ocs = world;
    if (!InWorldCoordinates(entity.geometry)) {
        const Point3& n = entity.normal;
        // A zero normal fails on n.z, and a positive z of any length counts as unmirrored.
        const bool planar = std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z != 0.0;
        if (!planar) {
            throw CannotTransform(entity, "it lies in a tilted plane");
        }
        const bool mirrored = n.z < 0.0;
        // Without keepNormal the single mirror leaves world-aligned coordinates and the normal (0,
        // 0, 1), unmirrored entities included; with it, the second mirror returns the result to
        // the mirrored system.
        const bool keepMirror = mirrored && keepNormal;
        if (mirrored) {
            ocs = Compose(ocs, MirrorOcs());
        }
        if (keepMirror) {
            ocs = Compose(MirrorOcs(), ocs);
        } else {
            result.normal = {0.0, 0.0, 1.0};
        }
    }
    std::visit(Apply{entity, world, ocs}, result.geometry);
    entity = std::move(result);
}

// All copies are transformed before any Modify, so one failure moves nothing. Each copy starts
// from the stored entity, so a repeated id moves once. Only geometry and normal are written back.
void MoveEntities(Drawing& drawing, const std::vector<ObjectId>& ids, const Point3& delta) {
    const Xform move = Xform::Translation(delta);
    std::vector<Entity> moved;
    for (ObjectId id : ids) {
        Entity copy = drawing.Get(id);
        TransformEntity(copy, move, true);
        moved.push_back(std::move(copy));
    }
    for (Entity& entity : moved) {
        drawing.Modify(entity.id, [&](Entity& e) {
            e.geometry = std::move(entity.geometry);
            e.normal = entity.normal;
        });
    }
}

void RotateEntity(Drawing& drawing, ObjectId id, const Point3& base, double angle) {
    // Only the x and y of base are used; a failing transform throws before Modify and leaves the
    // drawing unchanged.
    Entity copy = drawing.Get(id);
    TransformEntity(copy, Xform::Rotation(Plan(base), angle), true);
    drawing.Modify(id, [&](Entity& e) {
        e.geometry = std::move(copy.geometry);
        e.normal = copy.normal;
    });
}

std::vector<ObjectId> ExplodeReference(Drawing& drawing, ObjectId reference) {
    const Entity& ref = drawing.Get(reference);
    const auto* insert = std::get_if<InsertData>(&ref.geometry);
    if (insert == nullptr) {
        throw cad::AutomationError("only a block reference can be exploded");
    }
    const BlockDef* block = drawing.FindBlock(insert->block);
    if (block == nullptr) {
        throw cad::AutomationError("block \"" + insert->block.str() + "\" is not defined");
    }
    // The transform and owner are read, and every piece is transformed, before the first
    // AddEntity, so a failing piece adds nothing.
    const Xform world = ReferenceXform(drawing, ref);
    const BlockKey owner = ref.owner;
    std::vector<Entity> pieces;
    for (ObjectId id : block->entities) {
        Entity piece = drawing.Get(id);
        // With keepNormal false the pieces come out with the normal (0, 0, 1). A nested reference
        // stays one reference.
        TransformEntity(piece, world, false);
        // The copy loses the block entity's id, handle and source and is marked modified before
        // AddEntity takes it.
        piece.id = 0;
        piece.handle.clear();
        piece.source.reset();
        piece.modified = true;
        pieces.push_back(std::move(piece));
    }
    std::vector<ObjectId> ids;
    for (Entity& piece : pieces) {
        ids.push_back(drawing.AddEntity(owner, std::move(piece)));
    }
    return ids;
}

}  // namespace host
