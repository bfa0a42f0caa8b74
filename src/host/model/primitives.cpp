// Entity pieces in world plan coordinates.
#include "host/model/primitives.h"

#include <cmath>
#include <utility>
#include <vector>

#include "host/model/drawing.h"
#include "host/model/text_extents.h"

namespace host {
namespace {

// Only the plan terms are compared; sz and tz play no part in 2-D primitives.
bool IsIdentity(const Xform& x) {
    return x.a == 1.0 && x.b == 0.0 && x.c == 0.0 && x.d == 1.0 && x.tx == 0.0 && x.ty == 0.0;
}

// The identity path copies the primitive as it is and skips the transform work.
void Emit(const Primitive& primitive, const Xform& xform, bool identity,
          std::vector<Primitive>& out) {
    if (identity) {
        out.push_back(primitive);
    } else {
        AppendTransformed(primitive, xform, out);
    }
}

// The pieces of one polyline segment from p to q with the bulge of p.
Primitive BulgeSegment(Vec2 p, Vec2 q, double bulge) {
    // The bulge is the tangent of a quarter of the included angle, so sweep = 4·atan|b|. The
    // center sits off the chord midpoint along its left normal by (1 − b²)/(4b). For p = (0, 0), q
    // = (2, 0) and b = 1: center (1, 0), radius 1, sweep π, start π. The arc runs
    // counter-clockwise below the chord, from p to q.
    if (bulge == 0.0 || p == q) {
        return Segment{p, q};
    }
    const Vec2 chord = q - p;
    const Vec2 left{-chord.y, chord.x};
    const Vec2 center = (p + q) * 0.5 + left * ((1.0 - bulge * bulge) / (4.0 * bulge));
    const double radius = Length(chord) * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    const double sweep = 4.0 * std::atan(std::fabs(bulge));
    const Vec2 from = bulge > 0.0 ? p : q;
    return Arc{center, radius, NormalizeAngle(std::atan2(from.y - center.y, from.x - center.x)),
               sweep};
}

// Kept pieces are in world coordinates already: only a reference's transform applies.
void AppendPieces(const std::vector<DrawnPiece>& pieces, const Xform& world,
                  std::vector<Primitive>& out) {
    const bool identity = IsIdentity(world);
    const auto emit = [&](const Primitive& p) { Emit(p, world, identity, out); };
    for (const DrawnPiece& piece : pieces) {
        const auto& v = piece.vertices;
        // A box piece of four vertices becomes a filled quad; other box pieces are closed
        // outlines.
        if (piece.box && v.size() == 4) {
            emit(Quad{{Vec2{v[0].x, v[0].y}, Vec2{v[1].x, v[1].y}, Vec2{v[2].x, v[2].y},
                       Vec2{v[3].x, v[3].y}}});
            continue;
        }
        // A lone vertex becomes a zero-length segment, so it still has bounds and can be picked;
        // its segment count is zero.
        if (v.size() == 1) {
            emit(Segment{{v[0].x, v[0].y}, {v[0].x, v[0].y}});
        }
        const std::size_t segments = v.size() < 2                ? 0
                                     : piece.closed || piece.box ? v.size()
                                                                 : v.size() - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const LwVertex& p = v[i];
            const LwVertex& q = v[(i + 1) % v.size()];
            emit(BulgeSegment({p.x, p.y}, {q.x, q.y}, p.bulge));
        }
    }
}

// The z of the OCS plane for entity types placed in their OCS; other types give 0.
struct ElevationOf {
    double operator()(const LwPolylineData& p) const { return p.elevation; }
    double operator()(const TextData& t) const { return t.insertion.z; }
    double operator()(const CircleData& c) const { return c.center.z; }
    double operator()(const ArcData& a) const { return a.center.z; }
    double operator()(const InsertData& i) const { return i.insertion.z; }
    template <class Other>
    double operator()(const Other&) const {
        return 0.0;
    }
};

double Elevation(const Entity& entity) {
    return std::visit(ElevationOf{}, entity.geometry);
}

// Lines, points, leaders and other data are not passed through their normal's OCS.
bool UsesOcs(const Entity& entity) {
    return !std::holds_alternative<LineData>(entity.geometry) &&
           !std::holds_alternative<PointData>(entity.geometry) &&
           !std::holds_alternative<LeaderData>(entity.geometry) &&
           !std::holds_alternative<OtherData>(entity.geometry);
}

void Append(const Drawing& drawing, const Entity& entity, const Xform& world, int depth,
            std::vector<Primitive>& out) {
    Xform xform = world;
    if (UsesOcs(entity) && !IsDefaultNormal(entity.normal)) {
        // The entity's OCS maps to world first, and then the enclosing reference's transform
        // applies.
        xform = Compose(world, OcsToWorld(entity.normal, Elevation(entity)));
    }
    const bool identity = IsIdentity(xform);
    const auto emit = [&](const Primitive& p) { Emit(p, xform, identity, out); };

    if (const auto* line = std::get_if<LineData>(&entity.geometry)) {
        emit(Segment{Plan(line->start), Plan(line->end)});
    } else if (const auto* poly = std::get_if<LwPolylineData>(&entity.geometry)) {
        const auto& v = poly->vertices;
        if (v.size() == 1) {
            emit(Segment{{v[0].x, v[0].y}, {v[0].x, v[0].y}});
        }
        const std::size_t segments = v.size() < 2 ? 0 : poly->closed ? v.size() : v.size() - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const LwVertex& p = v[i];
            const LwVertex& q = v[(i + 1) % v.size()];
            emit(BulgeSegment({p.x, p.y}, {q.x, q.y}, p.bulge));
        }
    } else if (const auto* text = std::get_if<TextData>(&entity.geometry)) {
        const auto box = TextBox(*text);
        emit(Quad{{box[0], box[1], box[2], box[3]}});
    } else if (const auto* circle = std::get_if<CircleData>(&entity.geometry)) {
        emit(Arc{Plan(circle->center), circle->radius, 0.0, 2.0 * kPi});
    } else if (const auto* arc = std::get_if<ArcData>(&entity.geometry)) {
        // The sweep runs counter-clockwise from start to end; start 350° and end 10° give 20°.
        // Equal angles give 0, which is taken as a whole circle.
        const double start = NormalizeAngle(arc->startAngle);
        double sweep = NormalizeAngle(arc->endAngle - arc->startAngle);
        if (sweep == 0.0) {
            sweep = 2.0 * kPi;
        }
        emit(Arc{Plan(arc->center), arc->radius, start, sweep});
    } else if (const auto* point = std::get_if<PointData>(&entity.geometry)) {
        emit(Segment{Plan(point->position), Plan(point->position)});
    } else if (std::holds_alternative<InsertData>(entity.geometry)) {
        // Stops the recursion of references nested kMaxNesting deep.
        if (depth >= kMaxNesting) {
            return;
        }
        const auto& insert = std::get<InsertData>(entity.geometry);
        // Attributes take the outer transform, not the reference's, because their pieces are
        // already placed.
        AppendPieces(insert.attributes, world, out);
        const BlockDef* block = drawing.FindBlock(insert.block);
        if (block == nullptr) {
            return;
        }
        // Block entities are in block coordinates, so they go through the reference's transform
        // and then the outer one.
        const Xform inner = Compose(world, ReferenceXform(drawing, entity));
        for (ObjectId id : block->entities) {
            Append(drawing, drawing.Get(id), inner, depth + 1, out);
        }
    } else if (const auto* leader = std::get_if<LeaderData>(&entity.geometry)) {
        const auto& v = leader->vertices;
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            emit(Segment{Plan(v[i]), Plan(v[i + 1])});
        }
        // A thin triangle as a quad with the tip repeated. Its base lies size back from the tip
        // along the first leg, with a half-width of size/6; a size of 6 gives a base 6 back and
        // sides ±1.
        const double size = leader->arrowSize * leader->dimScale;
        if (leader->arrowHead && size > 0.0 && v.size() >= 2 && leader->arrowBlock != "_NONE" &&
            leader->arrowBlock != "_None") {
            const Vec2 tip = Plan(v[0]);
            const Vec2 back = tip - Plan(v[1]);
            const double len = Length(back);
            if (len > 0.0) {
                const Vec2 dir = back * (1.0 / len);
                const Vec2 base = tip - dir * size;
                const Vec2 side = Vec2{-dir.y, dir.x} * (size / 6.0);
                emit(Quad{{tip, base + side, base - side, tip}});
            }
        }
    } else if (const auto* other = std::get_if<OtherData>(&entity.geometry)) {
        // A block's attribute definitions show only through the references' attributes.
        if (depth > 0 && other->type == "ATTDEF") {
            return;
        }
        // The block of other data is drawn with the same transform and no reference transform of
        // its own.
        AppendPieces(other->pieces, world, out);
        const BlockDef* block = other->block.empty() ? nullptr : drawing.FindBlock(other->block);
        if (block != nullptr && depth < kMaxNesting) {
            for (ObjectId id : block->entities) {
                Append(drawing, drawing.Get(id), world, depth + 1, out);
            }
        }
    }
}

}  // namespace

// Composed innermost first: move the block base to the origin, scale, rotate about the origin,
// then move to the insertion point. With base (1, 0), scale 2 and insertion (10, 0), the block
// point (1, 0) goes to (10, 0). Off the default normal, the insertion z is used as the OCS
// elevation instead of a z shift.
Xform ReferenceXform(const Drawing& drawing, const Entity& reference) {
    const auto& insert = std::get<InsertData>(reference.geometry);
    const BlockDef* block = drawing.FindBlock(insert.block);
    const Point3 base = block != nullptr ? block->base : Point3{};
    const bool planar = IsDefaultNormal(reference.normal);
    Xform x = Xform::Translation({-base.x, -base.y, -base.z});
    x = Compose(Xform::Scaling(insert.xScale, insert.yScale, insert.zScale), x);
    x = Compose(Xform::Rotation({0.0, 0.0}, insert.rotation), x);
    x = Compose(Xform::Translation(
                    {insert.insertion.x, insert.insertion.y, planar ? insert.insertion.z : 0.0}),
                x);
    if (!planar) {
        x = Compose(OcsToWorld(reference.normal, insert.insertion.z), x);
    }
    return x;
}

void AppendPrimitives(const Drawing& drawing, const Entity& entity, std::vector<Primitive>& out) {
    Append(drawing, entity, Xform{}, 0, out);
}

std::vector<Primitive> PrimitivesOf(const Drawing& drawing, const Entity& entity) {
    std::vector<Primitive> out;
    AppendPrimitives(drawing, entity, out);
    return out;
}

Box2 EntityBounds(const Drawing& drawing, const Entity& entity) {
    Box2 box;
    if (const auto* insert = std::get_if<InsertData>(&entity.geometry)) {
        for (const DrawnPiece& piece : insert->attributes) {
            for (const LwVertex& v : piece.vertices) {
                box.Add(Vec2{v.x, v.y});
            }
        }
        const BlockDef* block = drawing.FindBlock(insert->block);
        if (block == nullptr) {
            return box;
        }
        // The block's bounds are mapped through the reference rather than every nested piece. All
        // four corners are mapped, since a rotation changes which corner is extreme.
        const Box2 inner = drawing.BlockBounds(block->key);
        if (inner.IsEmpty()) {
            return box;
        }
        const Xform x = ReferenceXform(drawing, entity);
        box.Add(x.Apply(inner.min));
        box.Add(x.Apply(inner.max));
        box.Add(x.Apply(Vec2{inner.min.x, inner.max.y}));
        box.Add(x.Apply(Vec2{inner.max.x, inner.min.y}));
        return box;
    }
    // Every entity added to the model is measured: a list kept between calls spares a heap
    // block each. Taken while in use, so that a nested call starts a list of its own.
    thread_local std::vector<Primitive> spare;
    std::vector<Primitive> pieces = std::move(spare);
    pieces.clear();
    AppendPrimitives(drawing, entity, pieces);
    for (const Primitive& p : pieces) {
        box.Add(BoundsOf(p));
    }
    // Lists grown past 1024 are not kept, so the memory held per thread stays bounded.
    if (pieces.capacity() <= 1024) {
        spare = std::move(pieces);
    }
    return box;
}

}  // namespace host
