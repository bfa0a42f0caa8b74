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
    explicit Collector(std::vector<Segment>& out) : out_(out) {}

    void Add(Vec2 a, Vec2 b) {
        if (Finite(a) && Finite(b)) {
            out_.push_back({a, b});
        }
    }

    void AddArc(const Arc& arc) {
        if (!(arc.radius > 0.0) || !std::isfinite(arc.radius) || !std::isfinite(arc.sweep)) {
            return;
        }
        const int chords =
            std::clamp(static_cast<int>(std::ceil(arc.sweep / (2.0 * kPi) * kChordsPerTurn - 1e-9)),
                       1, kChordsPerTurn);
        Vec2 from = arc.PointAt(arc.start);
        for (int i = 1; i <= chords; ++i) {
            const Vec2 to = arc.PointAt(arc.start + arc.sweep * i / chords);
            Add(from, to);
            from = to;
        }
    }

  private:
    std::vector<Segment>& out_;
};

}  // namespace

std::vector<Segment> PlanSegments(const Drawing& drawing) {
    std::vector<Segment> segments;
    Collector collect(segments);
    std::map<std::string, bool> visibleByLayer;
    const auto visible = [&](const std::string& name) {
        const auto found = visibleByLayer.find(name);
        if (found != visibleByLayer.end()) {
            return found->second;
        }
        return visibleByLayer[name] = Visible(drawing.FindLayer(name));
    };

    const BlockDef& modelSpace = drawing.Block(drawing.ModelSpace());
    segments.reserve(modelSpace.entities.size() * 2);
    for (ObjectId id : modelSpace.entities) {
        const Entity* entity = drawing.Find(id);
        if (entity == nullptr || entity->erased || !visible(entity->layer)) {
            continue;
        }
        if (const auto* line = std::get_if<LineData>(&entity->geometry)) {
            collect.Add(Plan(line->start), Plan(line->end));
        } else if (const auto* poly = std::get_if<LwPolylineData>(&entity->geometry)) {
            const Xform toWorld = OcsToWorld(entity->normal, poly->elevation);
            const auto& v = poly->vertices;
            const std::size_t count = v.size() < 2 ? 0 : poly->closed ? v.size() : v.size() - 1;
            for (std::size_t i = 0; i < count; ++i) {
                const LwVertex& p = v[i];
                const LwVertex& q = v[(i + 1) % v.size()];
                collect.Add(toWorld.Apply(Vec2{p.x, p.y}), toWorld.Apply(Vec2{q.x, q.y}));
            }
        } else if (std::holds_alternative<CircleData>(entity->geometry) ||
                   std::holds_alternative<ArcData>(entity->geometry)) {
            // The primitives carry the entity's coordinate system; a tilted one comes as chords.
            for (const Primitive& piece : PrimitivesOf(drawing, *entity)) {
                if (const auto* arc = std::get_if<Arc>(&piece)) {
                    collect.AddArc(*arc);
                } else if (const auto* chord = std::get_if<Segment>(&piece)) {
                    collect.Add(chord->a, chord->b);
                }
            }
        }
    }
    return segments;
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
