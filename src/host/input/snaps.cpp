// Object snaps over the model's spatial index.
#include "host/input/snaps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "host/model/primitives.h"

namespace host {
namespace {

// Relative slack of the parameter and angle tests, so that lines meeting at a shared end still
// intersect there.
constexpr double kSlack = 1e-9;
// Intersections are looked for among at most this many pieces, the nearest to the cursor: a
// dense block or a kept entity with thousands of points stays quick under the cursor.
constexpr std::size_t kMaxIntersectionPieces = 256;

// The 1e-12 margin lets a sweep that is 2π after rounding count as a full circle.
bool IsWhole(const Arc& arc) {
    return arc.sweep >= 2.0 * kPi - 1e-12;
}

bool OnArc(const Arc& arc, double angle) {
    if (IsWhole(arc)) {
        return true;
    }
    // The second test lets an angle just short of the start, which lands near 2π after
    // normalising, still count as on the arc.
    const double delta = NormalizeAngle(angle - arc.start);
    return delta <= arc.sweep + kSlack || delta >= 2.0 * kPi - kSlack;
}

bool OnArc(const Arc& arc, Vec2 p) {
    return OnArc(arc, std::atan2(p.y - arc.center.y, p.x - arc.center.x));
}

bool InUnit(double t) {
    return t >= -kSlack && t <= 1.0 + kSlack;
}

// The projection parameter is clamped to the segment. A zero-length segment returns its single
// point.
Vec2 NearestOnSegment(const Segment& s, Vec2 p) {
    const Vec2 d = s.b - s.a;
    const double len2 = Dot(d, d);
    if (len2 == 0.0) {
        return s.a;
    }
    return s.a + d * std::clamp(Dot(p - s.a, d) / len2, 0.0, 1.0);
}

Vec2 NearestOnArc(const Arc& arc, Vec2 p) {
    const Vec2 v = p - arc.center;
    const double len = Length(v);
    // When p is at the centre or its angle falls outside the sweep, the nearer of the two end
    // points is returned instead.
    if (len > 0.0 && OnArc(arc, std::atan2(v.y, v.x))) {
        return arc.center + v * (arc.radius / len);
    }
    const Vec2 a = arc.PointAt(arc.start);
    const Vec2 b = arc.PointAt(arc.start + arc.sweep);
    return Length(p - a) <= Length(p - b) ? a : b;
}

void SegmentSegment(const Segment& s, const Segment& t, std::vector<Vec2>& out) {
    const Vec2 r = s.b - s.a;
    const Vec2 q = t.b - t.a;
    const double denominator = Cross(r, q);
    // The parallel test is scaled by both lengths. Collinear, overlapping segments yield no point.
    if (std::fabs(denominator) <= 1e-12 * Length(r) * Length(q)) {
        return;  // parallel or degenerate: no single point
    }
    const Vec2 w = t.a - s.a;
    // u is the parameter along s and v the parameter along t. The point is kept only when both lie
    // in [0, 1] within kSlack.
    const double u = Cross(w, q) / denominator;
    const double v = Cross(w, r) / denominator;
    if (InUnit(u) && InUnit(v)) {
        out.push_back(s.a + r * u);
    }
}

void SegmentArc(const Segment& s, const Arc& arc, std::vector<Vec2>& out) {
    const Vec2 d = s.b - s.a;
    const Vec2 f = s.a - arc.center;
    // This solves |s.a + d·t − centre|² = r² for t. For example, the segment (−2,0)–(2,0) against
    // the unit circle at the origin gives a = 16, b = −16, c = 3, discriminant 64 and t = 0.25 and
    // 0.75, which are the points (−1,0) and (1,0).
    const double a = Dot(d, d);
    if (a == 0.0) {
        return;
    }
    const double b = 2.0 * Dot(f, d);
    const double c = Dot(f, f) - arc.radius * arc.radius;
    double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0) {
        // A tangent touches once; rounding may leave the discriminant just below zero.
        if (discriminant < -1e-9 * b * b) {
            return;
        }
        discriminant = 0.0;
    }
    const double root = std::sqrt(discriminant);
    for (const double t : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)}) {
        const Vec2 p = s.a + d * t;
        if (InUnit(t) && OnArc(arc, p)) {
            out.push_back(p);
        }
        // A tangent gives two equal roots, so stopping after the first avoids reporting the same
        // point twice.
        if (root == 0.0) {
            break;
        }
    }
}

void ArcArc(const Arc& a, const Arc& b, std::vector<Vec2>& out) {
    const Vec2 d = b.center - a.center;
    const double distance = Length(d);
    // Concentric circles, including identical ones, give no point, and so do circles too far apart
    // or nested.
    if (distance == 0.0 || distance > a.radius + b.radius ||
        distance < std::fabs(a.radius - b.radius)) {
        return;
    }
    // along is the distance from a's centre to the chord's midpoint, and height is half the chord.
    // For radii 5 and 5 with centres 6 apart, along is 3 and height is 4.
    const double along =
        (distance * distance + a.radius * a.radius - b.radius * b.radius) / (2.0 * distance);
    // Clamping at zero keeps rounding at a tangent from taking the square root of a small negative
    // number.
    const double height = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
    const Vec2 unit = d * (1.0 / distance);
    const Vec2 middle = a.center + unit * along;
    const Vec2 normal{-unit.y, unit.x};
    for (const double side : {1.0, -1.0}) {
        const Vec2 p = middle + normal * (side * height);
        if (OnArc(a, p) && OnArc(b, p)) {
            out.push_back(p);
        }
        if (height == 0.0) {
            break;
        }
    }
}

// Any pairing other than segments and arcs, such as a Quad, adds no points.
void Intersections(const Primitive& first, const Primitive& second, std::vector<Vec2>& out) {
    const auto* s1 = std::get_if<Segment>(&first);
    const auto* s2 = std::get_if<Segment>(&second);
    const auto* a1 = std::get_if<Arc>(&first);
    const auto* a2 = std::get_if<Arc>(&second);
    if (s1 && s2) {
        SegmentSegment(*s1, *s2, out);
    } else if (s1 && a2) {
        SegmentArc(*s1, *a2, out);
    } else if (a1 && s2) {
        SegmentArc(*s2, *a1, out);
    } else if (a1 && a2) {
        ArcArc(*a1, *a2, out);
    }
}

// Feet of the perpendiculars from base on the piece.
void Perpendiculars(const Primitive& piece, Vec2 base, std::vector<Vec2>& out) {
    if (const auto* s = std::get_if<Segment>(&piece)) {
        const Vec2 d = s->b - s->a;
        const double len2 = Dot(d, d);
        // A segment yields its foot only when the foot lies within it. A zero-length segment
        // yields nothing.
        if (len2 > 0.0) {
            const double t = Dot(base - s->a, d) / len2;
            if (InUnit(t)) {
                out.push_back(s->a + d * t);
            }
        }
    } else if (const auto* arc = std::get_if<Arc>(&piece)) {
        const Vec2 v = base - arc->center;
        const double len = Length(v);
        if (len > 0.0) {
            // Both ends of the diameter through the base, near and far, are candidates, and each
            // is kept only if it lies on the arc.
            for (const double side : {1.0, -1.0}) {
                const Vec2 p = arc->center + v * (side * arc->radius / len);
                if (OnArc(*arc, p)) {
                    out.push_back(p);
                }
            }
        }
    }
}

// Where a text hangs (its alignment point once justified) or a reference is inserted.
std::optional<Vec2> InsertionPoint(const Entity& entity) {
    if (const auto* text = std::get_if<TextData>(&entity.geometry)) {
        // A text with a non-zero horizontal or vertical alignment snaps at its alignment point.
        // The chosen point goes from the entity's coordinate system to the world plan.
        const bool justified = text->halign != 0 || text->valign != 0;
        const Point3 p = justified ? text->alignment : text->insertion;
        return OcsToWorld(entity.normal, 0.0).Apply(Plan(p));
    }
    if (const auto* insert = std::get_if<InsertData>(&entity.geometry)) {
        return OcsToWorld(entity.normal, 0.0).Apply(Plan(insert->insertion));
    }
    return std::nullopt;
}

bool Shown(const Drawing& drawing, const Entity& entity) {
    const LayerDef* layer = drawing.FindLayer(entity.layer);
    // An entity whose layer is not found counts as shown. Otherwise the layer colour must be
    // non-negative and flag bit 1 must be clear.
    return layer == nullptr || (layer->color >= 0 && (layer->flags & 1) == 0);
}

struct Near {
    Primitive piece;
    double distance = 0.0;
};

// The best candidate so far: a lower tier wins, then a shorter distance, then the kind listed
// first (an end point before the intersection it also is).
class Best {
  public:
    void Offer(Vec2 point, SnapKind kind, int tier, double distance) {
        // Kinds are compared by their enum order, so on a tie in tier and distance the kind
        // declared first wins.
        if (!found_ || tier < tier_ || (tier == tier_ && distance < distance_) ||
            (tier == tier_ && distance == distance_ && kind < kind_)) {
            found_ = true;
            point_ = point;
            kind_ = kind;
            tier_ = tier;
            distance_ = distance;
        }
    }
    std::optional<Snap> Result(double z) const {
        if (!found_) {
            return std::nullopt;
        }
        // All snap geometry is in plan, so the result takes the cursor's own z.
        return Snap{{point_.x, point_.y, z}, kind_};
    }

  private:
    bool found_ = false;
    Vec2 point_;
    SnapKind kind_ = SnapKind::Nearest;
    int tier_ = 0;
    double distance_ = 0.0;
};

}  // namespace

double PixelSize(const Drawing& drawing) {
    const double viewSize = ToReal(drawing.GetVariable("VIEWSIZE"));
    const double screenHeight = ToPoint(drawing.GetVariable("SCREENSIZE")).y;
    // This gives drawing units per screen pixel, with a fallback height of 800 when none is set.
    // For example, VIEWSIZE 400 on an 800-pixel screen gives 0.5.
    return viewSize / (screenHeight > 0.0 ? screenHeight : 800.0);
}

int RunningSnapModes(const Drawing& drawing) {
    const int modes = ToInteger(drawing.GetVariable("OSMODE"));
    // The suppress bit turns every mode off without changing the stored OSMODE.
    return (modes & kSnapSuppressed) != 0 ? 0 : modes;
}

void ToggleRunningSnaps(Drawing& drawing) {
    // XOR flips only the suppress bit, so the chosen modes come back when it is toggled again.
    drawing.SetVariable("OSMODE", ToInteger(drawing.GetVariable("OSMODE")) ^ kSnapSuppressed);
}

std::optional<Snap> FindSnap(const Drawing& drawing, const Point3& cursor, double pixelSize,
                             int modes, const std::optional<Point3>& basePoint) {
    // Writing !(pixelSize > 0.0) rejects NaN as well as zero and negative values.
    if ((modes & kSnapSuppressed) != 0 || !(pixelSize > 0.0) || !std::isfinite(pixelSize)) {
        return std::nullopt;
    }
    // APERTURE is in pixels, with at least 1 used. For example, APERTURE 10 at 0.5 units per pixel
    // gives a radius of 5 units.
    const double aperture = std::max(ToInteger(drawing.GetVariable("APERTURE")), 1) * pixelSize;
    const Vec2 c = Plan(cursor);
    const Vec2 half{aperture, aperture};
    const auto within = [&](Vec2 p) { return Length(p - c) <= aperture; };

    Best best;
    // Offers a point snap: inside the aperture it competes by its own distance; otherwise, for
    // the kinds that may lie away from the cursor, by the distance of the piece under it.
    const auto offer = [&](Vec2 p, SnapKind kind, double pieceDistance, bool mayBeAway) {
        // Tier 0 holds points inside the aperture, ranked by their own distance. Tier 1 holds
        // insertion, centre and perpendicular points lying away, ranked by how close their piece
        // is. Nearest points use tier 2, so any nearby point beats them.
        if (within(p)) {
            best.Offer(p, kind, 0, Length(p - c));
        } else if (mayBeAway) {
            best.Offer(p, kind, 1, pieceDistance);
        }
    };

    std::vector<Near> near;
    std::vector<Primitive> pieces;
    // The index is queried with a square around the cursor. `within` then applies the round
    // aperture.
    for (const ObjectId id : drawing.Index().Query(Box2::Of(c - half, c + half))) {
        const Entity& entity = drawing.Get(id);
        if (!Shown(drawing, entity)) {
            continue;
        }
        // Point entities offer only a node snap and contribute no pieces.
        if (const auto* point = std::get_if<PointData>(&entity.geometry)) {
            if ((modes & kSnapNode) != 0) {
                offer(Plan(point->position), SnapKind::Node, 0.0, false);
            }
            continue;
        }
        pieces.clear();
        AppendPrimitives(drawing, entity, pieces);
        if (const auto insertion = InsertionPoint(entity);
            insertion && (modes & kSnapInsertion) != 0) {
            double distance = std::numeric_limits<double>::infinity();
            for (const Primitive& piece : pieces) {
                distance = std::min(distance, DistanceTo(piece, c));
            }
            // An insertion point is offered when some piece of the entity is within the aperture
            // or the insertion point itself is.
            if (distance <= aperture || within(*insertion)) {
                offer(*insertion, SnapKind::Insertion, distance, true);
            }
        }
        for (const Primitive& piece : pieces) {
            const auto* arc = std::get_if<Arc>(&piece);
            // Quad pieces take no part in any snap.
            if (std::holds_alternative<Quad>(piece)) {
                continue;
            }
            const double distance = DistanceTo(piece, c);
            if (distance <= aperture) {
                near.push_back({piece, distance});
            } else if (arc != nullptr && (modes & kSnapCenter) != 0 && within(arc->center)) {
                offer(arc->center, SnapKind::Center, 0.0, false);
            }
        }
    }

    std::vector<Vec2> points;
    for (const Near& n : near) {
        if (const auto* s = std::get_if<Segment>(&n.piece)) {
            if ((modes & kSnapEndpoint) != 0) {
                offer(s->a, SnapKind::Endpoint, n.distance, false);
                offer(s->b, SnapKind::Endpoint, n.distance, false);
            }
            if ((modes & kSnapMidpoint) != 0) {
                offer((s->a + s->b) * 0.5, SnapKind::Midpoint, n.distance, false);
            }
            if ((modes & kSnapNearest) != 0) {
                best.Offer(NearestOnSegment(*s, c), SnapKind::Nearest, 2, n.distance);
            }
        } else {
            const Arc& arc = std::get<Arc>(n.piece);
            // A full circle has no end points or midpoint.
            if (!IsWhole(arc)) {
                if ((modes & kSnapEndpoint) != 0) {
                    offer(arc.PointAt(arc.start), SnapKind::Endpoint, n.distance, false);
                    offer(arc.PointAt(arc.start + arc.sweep), SnapKind::Endpoint, n.distance,
                          false);
                }
                if ((modes & kSnapMidpoint) != 0) {
                    offer(arc.PointAt(arc.start + arc.sweep / 2.0), SnapKind::Midpoint, n.distance,
                          false);
                }
            }
            if ((modes & kSnapCenter) != 0) {
                offer(arc.center, SnapKind::Center, n.distance, true);
            }
            if ((modes & kSnapQuadrant) != 0) {
                // The quadrants are at 0, π/2, π and 3π/2, and each is offered only where the arc
                // passes through it.
                for (int k = 0; k < 4; ++k) {
                    const double angle = k * kPi / 2.0;
                    if (OnArc(arc, angle)) {
                        offer(arc.center + Vec2{std::cos(angle), std::sin(angle)} * arc.radius,
                              SnapKind::Quadrant, n.distance, false);
                    }
                }
            }
            if ((modes & kSnapNearest) != 0) {
                best.Offer(NearestOnArc(arc, c), SnapKind::Nearest, 2, n.distance);
            }
        }
        // Perpendicular snaps need a base point. Without one, none is offered.
        if ((modes & kSnapPerpendicular) != 0 && basePoint) {
            points.clear();
            Perpendiculars(n.piece, Plan(*basePoint), points);
            for (const Vec2 p : points) {
                offer(p, SnapKind::Perpendicular, n.distance, true);
            }
        }
    }

    if ((modes & kSnapIntersection) != 0 && near.size() >= 2) {
        if (near.size() > kMaxIntersectionPieces) {
            // nth_element keeps the 256 nearest pieces, not sorted, which caps the pair tests at
            // 32,640.
            std::nth_element(near.begin(), near.begin() + kMaxIntersectionPieces, near.end(),
                             [](const Near& a, const Near& b) { return a.distance < b.distance; });
            near.resize(kMaxIntersectionPieces);
        }
        for (std::size_t i = 0; i < near.size(); ++i) {
            for (std::size_t j = i + 1; j < near.size(); ++j) {
                points.clear();
                Intersections(near[i].piece, near[j].piece, points);
                for (const Vec2 p : points) {
                    // Intersections compete only when they fall inside the aperture.
                    offer(p, SnapKind::Intersection, 0.0, false);
                }
            }
        }
    }
    return best.Result(cursor.z);
}

}  // namespace host
