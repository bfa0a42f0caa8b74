// The region around a point and its cache per drawing state.
#include "host/boundary/region_finder.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "host/boundary/plan_segments.h"

namespace host::boundary {
namespace {

double Distance(Vec2 a, Vec2 b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// b lies on the straight way from a to c: within tol of the line and between the two.
bool OnStraightRun(Vec2 a, Vec2 b, Vec2 c, double tol) {
    const double length = Distance(a, c);
    if (length <= tol) {
        return false;
    }
    return std::fabs(Cross(c - a, b - a)) <= tol * length && Dot(b - a, c - b) > 0.0;
}

// Drops vertices between two straight segments on a straight run, and repeats.
std::vector<LwVertex> WithoutStraightRuns(std::vector<LwVertex> loop, double tol) {
    const auto at = [](const LwVertex& v) { return Vec2{v.x, v.y}; };
    bool changed = true;
    while (changed && loop.size() >= 3) {
        changed = false;
        for (std::size_t j = 0; j < loop.size() && loop.size() >= 3;) {
            const LwVertex& prev = loop[(j + loop.size() - 1) % loop.size()];
            const LwVertex& next = loop[(j + 1) % loop.size()];
            const bool repeat = Distance(at(prev), at(loop[j])) <= tol;
            if (repeat || (prev.bulge == 0.0 && loop[j].bulge == 0.0 &&
                           OnStraightRun(at(prev), at(loop[j]), at(next), tol))) {
                loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(j));
                changed = true;
            } else {
                ++j;
            }
        }
    }
    return loop;
}

double LoopArea(const std::vector<Vec2>& loop) {
    double twice = 0.0;
    for (std::size_t i = 1; i + 1 < loop.size(); ++i) {
        twice += Cross(loop[i] - loop[0], loop[i + 1] - loop[0]);
    }
    return twice / 2.0;
}

// The meeting point of the line through a and b with the arc's circle nearest to near.
std::optional<Vec2> LineMeetsCircle(Vec2 a, Vec2 b, const Arc& arc, Vec2 near) {
    const Vec2 d = b - a;
    const Vec2 f = a - arc.center;
    const double qa = Dot(d, d);
    const double qb = 2.0 * Dot(f, d);
    const double qc = Dot(f, f) - arc.radius * arc.radius;
    const double discriminant = qb * qb - 4.0 * qa * qc;
    if (!(qa > 0.0) || discriminant < 0.0) {
        return std::nullopt;
    }
    const double root = std::sqrt(discriminant);
    const Vec2 p = a + d * ((-qb - root) / (2.0 * qa));
    const Vec2 q = a + d * ((-qb + root) / (2.0 * qa));
    return Distance(p, near) <= Distance(q, near) ? p : q;
}

// The meeting point of two arcs' circles nearest to near.
std::optional<Vec2> CirclesMeet(const Arc& one, const Arc& two, Vec2 near) {
    const Vec2 d = two.center - one.center;
    const double distance = Length(d);
    if (!(distance > 0.0)) {
        return std::nullopt;
    }
    const double along = (distance * distance + one.radius * one.radius - two.radius * two.radius) /
                         (2.0 * distance);
    const double across2 = one.radius * one.radius - along * along;
    if (across2 < 0.0) {
        return std::nullopt;
    }
    const Vec2 unit = d * (1.0 / distance);
    const Vec2 base = one.center + unit * along;
    const Vec2 side = Vec2{-unit.y, unit.x} * std::sqrt(across2);
    const Vec2 p = base + side;
    const Vec2 q = base - side;
    return Distance(p, near) <= Distance(q, near) ? p : q;
}

bool LoopContains(const std::vector<Vec2>& loop, Vec2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Vec2 a = loop[i];
        const Vec2 b = loop[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace

Arrangement::Arrangement(const std::vector<Segment>& segments)
    : graph_(NodeSegments(segments, SnapTolerance(segments))),
      diagnostics_(),
      faces_(BoundedFaces(graph_, &diagnostics_)) {}

Arrangement::Arrangement(const PlanCurves& pieces)
    : graph_(NodeSegments(pieces.segments, SnapTolerance(pieces.segments), pieces.curves)),
      diagnostics_(),
      faces_(BoundedFaces(graph_, &diagnostics_)) {
    arcs_ = pieces.arcs;
    for (Arc& arc : arcs_) {
        arc.center = arc.center - graph_.origin;
    }
}

std::optional<LwPolylineData> Arrangement::OuterBoundaryAround(Vec2 point) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        return std::nullopt;
    }
    const Vec2 p = point - graph_.origin;
    // Faces of one drawing never overlap but nest (an island's faces lie inside the face around
    // the island), so the smallest face holding the point is the region around it.
    const FaceRing* best = nullptr;
    for (const FaceRing& face : faces_) {
        if (face.box.Contains(p) && (best == nullptr || face.area < best->area) &&
            RingContains(graph_, face.nodes, p)) {
            best = &face;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    std::vector<LwVertex> loop =
        WithoutStraightRuns(Vertices(SimpleLoopAround(*best, p)), graph_.tolerance);
    const bool curved =
        std::any_of(loop.begin(), loop.end(), [](const LwVertex& v) { return v.bulge != 0.0; });
    if (loop.size() < (curved ? 2u : 3u)) {
        return std::nullopt;
    }
    const auto lowest = std::min_element(
        loop.begin(), loop.end(),
        [](const LwVertex& l, const LwVertex& r) { return l.y != r.y ? l.y < r.y : l.x < r.x; });
    std::rotate(loop.begin(), lowest, loop.end());

    LwPolylineData polyline;
    polyline.closed = true;
    polyline.vertices = std::move(loop);
    for (LwVertex& v : polyline.vertices) {
        v.x += graph_.origin.x;
        v.y += graph_.origin.y;
    }
    return polyline;
}

// The loop's vertices: a node where a straight edge starts, and one per run of edges along the
// same arc, with the bulge of the run's sweep. A loop all along one circle is cut in two halves.
std::vector<LwVertex> Arrangement::Vertices(const std::vector<int>& loop) const {
    const std::size_t n = loop.size();
    const auto node = [&](std::size_t i) {
        return graph_.nodes[static_cast<std::size_t>(loop[i % n])];
    };
    std::vector<int> curves(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int curve = graph_.CurveOf(loop[i], loop[(i + 1) % n]);
        curves[i] = curve >= 0 && static_cast<std::size_t>(curve) < arcs_.size() ? curve : -1;
    }
    // Where an arc meets a line or another arc away from its chords' ends, the node lies on a
    // chord; the corner is put where the curves themselves meet.
    std::vector<Vec2> places(n);
    for (std::size_t i = 0; i < n; ++i) {
        places[i] = node(i);
        const int before = curves[(i + n - 1) % n];
        const int after = curves[i];
        if (before == after || (before < 0 && after < 0)) {
            continue;
        }
        const Arc& arc = arcs_[static_cast<std::size_t>(before >= 0 ? before : after)];
        if (std::fabs(Distance(places[i], arc.center) - arc.radius) <= graph_.tolerance) {
            continue;
        }
        std::optional<Vec2> meet;
        if (before < 0 || after < 0) {
            meet = before < 0 ? LineMeetsCircle(node(i + n - 1), node(i), arc, places[i])
                              : LineMeetsCircle(node(i), node(i + 1), arc, places[i]);
        } else {
            const Arc& other = arcs_[static_cast<std::size_t>(after)];
            meet = CirclesMeet(arc, other, places[i]);
        }
        // Never further than a chord strays from its arc.
        const double reach =
            2.0 * arc.radius * (1.0 - std::cos(kPi / kChordsPerTurn)) + graph_.tolerance;
        if (meet && Distance(*meet, places[i]) <= reach) {
            places[i] = *meet;
        }
    }
    const auto at = [&](std::size_t i) { return places[i % n]; };
    const bool oneCurve =
        n > 0 && curves[0] >= 0 &&
        std::all_of(curves.begin(), curves.end(), [&](int c) { return c == curves[0]; });
    std::size_t start = 0;
    if (!oneCurve) {
        while (start < n && curves[start] >= 0 && curves[start] == curves[(start + n - 1) % n]) {
            ++start;
        }
    }
    std::vector<LwVertex> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n;) {
        const int curve = curves[(start + i) % n];
        std::size_t run = 1;
        double bulge = 0.0;
        if (curve >= 0) {
            while (i + run < n && curves[(start + i + run) % n] == curve &&
                   !(oneCurve && i + run == n / 2)) {
                ++run;
            }
            const Vec2 center = arcs_[static_cast<std::size_t>(curve)].center;
            double sweep = 0.0;
            for (std::size_t k = 0; k < run; ++k) {
                const Vec2 from = at(start + i + k) - center;
                const Vec2 to = at(start + i + k + 1) - center;
                sweep += std::atan2(Cross(from, to), Dot(from, to));
            }
            bulge = run > 1 || std::fabs(sweep) > 0.0 ? std::tan(sweep / 4.0) : 0.0;
        }
        const Vec2 p = at(start + i);
        out.push_back({p.x, p.y, bulge});
        i += run;
    }
    return out;
}

// A face's ring passes a node twice where an island touches the outer boundary in one point; it
// splits there into simple loops, and the outer one is the counter-clockwise loop holding the
// point.
std::vector<int> Arrangement::SimpleLoopAround(const FaceRing& face, Vec2 point) const {
    const auto at = [&](int n) { return graph_.nodes[static_cast<std::size_t>(n)]; };
    std::vector<std::vector<int>> loops;
    std::vector<int> path;
    std::unordered_map<int, std::size_t> onPath;
    for (int n : face.nodes) {
        const auto seen = onPath.find(n);
        if (seen != onPath.end()) {
            std::vector<int> loop;
            for (std::size_t i = seen->second; i < path.size(); ++i) {
                loop.push_back(path[i]);
                if (i > seen->second) {
                    onPath.erase(path[i]);
                }
            }
            path.resize(seen->second + 1);
            loops.push_back(std::move(loop));
            continue;
        }
        onPath.emplace(n, path.size());
        path.push_back(n);
    }
    loops.push_back(std::move(path));

    const std::vector<int>* best = nullptr;
    double bestArea = 0.0;
    std::vector<Vec2> points;
    for (const auto& loop : loops) {
        if (loop.size() < 3) {
            continue;
        }
        points.clear();
        for (int n : loop) {
            points.push_back(at(n));
        }
        const double area = LoopArea(points);
        if (area > 0.0 && (best == nullptr || area < bestArea) && LoopContains(points, point)) {
            best = &loop;
            bestArea = area;
        }
    }
    return best != nullptr ? *best : face.nodes;
}

std::shared_ptr<const Arrangement> RegionBoundaryFinder::ArrangementOf(const Drawing& drawing) {
    const Key key{&drawing, drawing.GeometryRevision(), LayerVisibilitySignature(drawing),
                  drawing.MaxId()};
    if (!cached_ || !(key == key_)) {
        cached_.reset();  // free the old one before building the new
        cached_ = std::make_shared<const Arrangement>(PlanPieces(drawing));
        key_ = key;
        ++builds_;
    }
    return cached_;
}

std::vector<LwPolylineData> RegionBoundaryFinder::FindBoundaries(const Drawing& drawing,
                                                                 const Point3& internalPoint,
                                                                 const BoundaryOptions&) {
    const auto arrangement = ArrangementOf(drawing);
    std::optional<LwPolylineData> outer = arrangement->OuterBoundaryAround(Plan(internalPoint));
    if (!outer) {
        return {};
    }
    return {std::move(*outer)};
}

std::shared_ptr<RegionBoundaryFinder> InstallBoundaryFinder(Editor& editor) {
    auto finder = std::make_shared<RegionBoundaryFinder>();
    editor.SetBoundaryFinder(finder);
    return finder;
}

}  // namespace host::boundary
