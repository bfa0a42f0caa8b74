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
    return layer == nullptr || ((layer->flags & 1) == 0 && layer->color >= 0);
}

class Collector {
  public:
    Collector(const Drawing& drawing, PlanCurves& out) : drawing_(drawing), out_(out) {}

    bool LayerShown(const std::string& name) {
        const auto found = visibleByLayer_.find(name);
        if (found != visibleByLayer_.end()) {
            return found->second;
        }
        return visibleByLayer_[name] = Visible(drawing_.FindLayer(name));
    }

    // Layer 0 inside a block takes the reference's layer, which is visible when we get there.
    void AddEntity(const Entity& entity, const Xform& xform, bool identity, int depth) {
        if (entity.erased || (!(depth > 0 && entity.layer == "0") && !LayerShown(entity.layer))) {
            return;
        }
        if (const auto* insert = std::get_if<InsertData>(&entity.geometry)) {
            const BlockDef* block = drawing_.FindBlock(insert->block);
            if (block == nullptr || depth >= kMaxNesting) {
                return;
            }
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

    void AddArc(const Arc& arc) {
        if (!(arc.radius > 0.0) || !std::isfinite(arc.radius) || !std::isfinite(arc.sweep) ||
            !Finite(arc.center)) {
            return;
        }
        const int curve = static_cast<int>(out_.arcs.size());
        out_.arcs.push_back(arc);
        const int chords =
            std::clamp(static_cast<int>(std::ceil(arc.sweep / (2.0 * kPi) * kChordsPerTurn - 1e-9)),
                       1, kChordsPerTurn);
        Vec2 from = arc.PointAt(arc.start);
        for (int i = 1; i <= chords; ++i) {
            const Vec2 to = arc.PointAt(arc.start + arc.sweep * i / chords);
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
