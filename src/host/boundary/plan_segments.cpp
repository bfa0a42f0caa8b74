// The pieces a boundary may run along.
#include "host/boundary/plan_segments.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "host/model/primitives.h"
#include "text/ascii_case.h"

namespace host::boundary {
namespace {

bool Finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Frozen layers are not drawn and layers whose colour is negative are off; the CAD program's
// boundary sees only what is drawn.
bool Visible(const LayerDef* layer) {
    // A layer that FindLayer does not return counts as visible.
    return layer == nullptr || ((layer->flags & 1) == 0 && layer->color >= 0);
}

// Walks entities, descending into block references, and appends chords to out_; pieces_ and moved_
// are scratch buffers reused across entities, and visibleByLayer_ caches the answer for each layer
// name.
class Collector {
  public:
    Collector(const Drawing& drawing, PlanCurves& out) : drawing_(drawing), out_(out) {}

    // The cache is keyed by the exact name string; how names match is up to FindLayer.
    bool LayerShown(const std::string& name) {
        const auto found = visibleByLayer_.find(name);
        if (found != visibleByLayer_.end()) {
            return found->second;
        }
        return visibleByLayer_[name] = Visible(drawing_.FindLayer(name));
    }

    // Layer 0 inside a block takes the reference's layer, which is visible when we get there.
    void AddEntity(const Entity& entity, const Xform& xform, bool identity, int depth) {
        // Erased entities are skipped. Inside a block (depth above zero) an entity on layer "0"
        // bypasses the layer check.
        if (entity.erased || (!(depth > 0 && entity.layer == "0") && !LayerShown(entity.layer))) {
            return;
        }
        if (const auto* insert = std::get_if<InsertData>(&entity.geometry)) {
            const BlockDef* block = drawing_.FindBlock(insert->block);
            // A missing block is skipped. The depth limit also ends a block that references
            // itself.
            if (block == nullptr || depth >= kMaxNesting) {
                return;
            }
            // Every entity below a reference gets identity = false, so its primitives are
            // transformed.
            const Xform inner = Compose(xform, ReferenceXform(drawing_, entity));
            for (ObjectId id : block->entities) {
                if (const Entity* inside = drawing_.Find(id)) {
                    AddEntity(*inside, inner, false, depth + 1);
                }
            }
            return;
        }
        if (!Bounds(entity)) {
            return;
        }
        // Polyline vertices are taken as they are, so that the boundary's corners are the drawn
        // ones exactly, bulges included.
        if (const auto* poly = std::get_if<LwPolylineData>(&entity.geometry)) {
            const Xform toWorld = Compose(xform, OcsToWorld(entity.normal, poly->elevation));
            // Only a similarity keeps a bulge's arc circular; other transforms fall through to the
            // general path below.
            if (toWorld.IsSimilarity()) {
                AddPath(poly->vertices, poly->closed, toWorld);
                return;
            }
        }
        if (const auto* other = std::get_if<OtherData>(&entity.geometry);
            other != nullptr && xform.IsSimilarity()) {
            for (const DrawnPiece& piece : other->pieces) {
                AddPath(piece.vertices, piece.closed, xform);
            }
            return;
        }
        // General path: primitives in the entity's own coordinates, transformed unless at the top
        // level. The swap keeps both buffers' capacity for the next entity.
        pieces_.clear();
        AppendPrimitives(drawing_, entity, pieces_);
        if (!identity) {
            moved_.clear();
            for (const Primitive& piece : pieces_) {
                AppendTransformed(piece, xform, moved_);
            }
            pieces_.swap(moved_);
        }
        for (const Primitive& piece : pieces_) {
            // Arcs become chords tagged with their arc; straight segments get -1; other primitive
            // kinds add nothing.
            if (const auto* arc = std::get_if<Arc>(&piece)) {
                AddArc(*arc);
            } else if (const auto* chord = std::get_if<Segment>(&piece)) {
                Add(chord->a, chord->b, -1);
            }
        }
    }

  private:
    static bool Bounds(const Entity& entity) {
        if (const auto* other = std::get_if<OtherData>(&entity.geometry)) {
            return other->type == "POLYLINE" || other->type == "ELLIPSE" || other->type == "SPLINE";
        }
        return std::holds_alternative<LineData>(entity.geometry) ||
               std::holds_alternative<LwPolylineData>(entity.geometry) ||
               std::holds_alternative<CircleData>(entity.geometry) ||
               std::holds_alternative<ArcData>(entity.geometry);
    }

    void Add(Vec2 a, Vec2 b, int curve) {
        if (Finite(a) && Finite(b)) {
            out_.segments.push_back({a, b});
            out_.curves.push_back(curve);
        }
    }

    void AddPath(const std::vector<LwVertex>& v, bool closed, const Xform& toWorld) {
        // Fewer than two vertices give nothing; four vertices give four segments when closed (the
        // last back to the first), three when open.
        const std::size_t count = v.size() < 2 ? 0 : closed ? v.size() : v.size() - 1;
        for (std::size_t i = 0; i < count; ++i) {
            const LwVertex& p = v[i];
            const LwVertex& q = v[(i + 1) % v.size()];
            const Vec2 a = toWorld.Apply(Vec2{p.x, p.y});
            const Vec2 b = toWorld.Apply(Vec2{q.x, q.y});
            // A mirroring transform reverses the arc's turning direction, so the bulge changes
            // sign.
            const double bulge = toWorld.Mirrors() ? -p.bulge : p.bulge;
            if (bulge == 0.0 || !std::isfinite(bulge) || a == b) {
                Add(a, b, -1);
                continue;
            }
            // The arc counter-clockwise from its start: a for a positive bulge, else b.
            const Vec2 chord = b - a;
            const Vec2 left{-chord.y, chord.x};
            // left is the chord turned a quarter turn, as long as the chord. Example: bulge 1 (a
            // half circle) puts the centre at the chord's midpoint, with radius half the chord and
            // sweep 4·atan(1) = pi.
            const Vec2 center = (a + b) * 0.5 + left * ((1.0 - bulge * bulge) / (4.0 * bulge));
            const double radius = Length(chord) * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
            const Vec2 from = bulge > 0.0 ? a : b;
            const Vec2 to = bulge > 0.0 ? b : a;
            // The transformed vertices are passed as exact ends, so the first and last chords meet
            // the neighbouring segments on the same points.
            AddArc(Arc{center, radius,
                       NormalizeAngle(std::atan2(from.y - center.y, from.x - center.x)),
                       4.0 * std::atan(std::fabs(bulge))},
                   &from, &to);
        }
    }

    // The arc's own ends replace the computed ones where they are known exactly.
    void AddArc(const Arc& arc, const Vec2* start = nullptr, const Vec2* end = nullptr) {
        if (!(arc.radius > 0.0) || !std::isfinite(arc.radius) || !std::isfinite(arc.sweep) ||
            !Finite(arc.center)) {
            return;
        }
        // The arc's index in arcs is the curve index given to each of its chords.
        const int curve = static_cast<int>(out_.arcs.size());
        out_.arcs.push_back(arc);
        // Chords in proportion to the sweep: a quarter turn gives ceil(16 - 1e-9) = 16. The small
        // subtraction stops floating error on an exact multiple from adding a chord.
        const int chords =
            std::clamp(static_cast<int>(std::ceil(arc.sweep / (2.0 * kPi) * kChordsPerTurn - 1e-9)),
                       1, kChordsPerTurn);
        Vec2 from = start != nullptr ? *start : arc.PointAt(arc.start);
        for (int i = 1; i <= chords; ++i) {
            const Vec2 to = i == chords && end != nullptr
                                ? *end
                                : arc.PointAt(arc.start + arc.sweep * i / chords);
            Add(from, to, curve);
            from = to;
        }
    }

    const Drawing& drawing_;
    PlanCurves& out_;
    std::map<std::string, bool> visibleByLayer_;
    std::vector<Primitive> pieces_;
    std::vector<Primitive> moved_;
};

}  // namespace

// Only model-space entities start the walk, at depth 0 with an identity transform; the reserve is
// only a capacity guess.
PlanCurves PlanPieces(const Drawing& drawing) {
    PlanCurves pieces;
    Collector collect(drawing, pieces);
    const BlockDef& modelSpace = drawing.Block(drawing.ModelSpace());
    pieces.segments.reserve(modelSpace.entities.size() * 2);
    pieces.curves.reserve(modelSpace.entities.size() * 2);
    for (ObjectId id : modelSpace.entities) {
        if (const Entity* entity = drawing.Find(id)) {
            collect.AddEntity(*entity, Xform{}, true, 0);
        }
    }
    return pieces;
}

std::vector<Segment> PlanSegments(const Drawing& drawing) {
    return PlanPieces(drawing).segments;
}

// Folds each layer's upper-cased name hash and a visibility marker (1 shown, 2 hidden) by XOR then
// multiply. Layer order counts, and renames that only change case leave it unchanged. std::hash
// need only be consistent within one run of the program.
std::uint64_t LayerVisibilitySignature(const Drawing& drawing) {
    std::uint64_t signature = 1469598103934665603ULL;
    const auto mix = [&](std::uint64_t value) {
        signature = (signature ^ value) * 1099511628211ULL;
    };
    for (const LayerDef& layer : drawing.Layers()) {
        mix(std::hash<std::string>{}(text::AsciiUpper(layer.name)));
        mix(Visible(&layer) ? 1 : 2);
    }
    return signature;
}

}  // namespace host::boundary
