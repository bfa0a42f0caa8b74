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

// Drops vertices on straight runs and repeats, the closing vertex included.
std::vector<Vec2> WithoutStraightRuns(const std::vector<Vec2>& loop, double tol) {
    std::vector<Vec2> out;
    out.reserve(loop.size());
    for (const Vec2& v : loop) {
        if (!out.empty() && Distance(out.back(), v) <= tol) {
            continue;
        }
        while (out.size() >= 2 && OnStraightRun(out[out.size() - 2], out.back(), v, tol)) {
            out.pop_back();
        }
        out.push_back(v);
    }
    while (out.size() >= 2 && Distance(out.back(), out.front()) <= tol) {
        out.pop_back();
    }
    bool changed = true;
    while (changed && out.size() >= 3) {
        changed = false;
        if (OnStraightRun(out[out.size() - 2], out.back(), out.front(), tol)) {
            out.pop_back();
            changed = true;
        } else if (OnStraightRun(out.back(), out.front(), out[1], tol)) {
            out.erase(out.begin());
            changed = true;
        }
    }
    return out;
}

double LoopArea(const std::vector<Vec2>& loop) {
    double twice = 0.0;
    for (std::size_t i = 1; i + 1 < loop.size(); ++i) {
        twice += Cross(loop[i] - loop[0], loop[i + 1] - loop[0]);
    }
    return twice / 2.0;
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
    std::vector<Vec2> loop = WithoutStraightRuns(SimpleLoopAround(*best, p), graph_.tolerance);
    if (loop.size() < 3) {
        return std::nullopt;
    }
    const auto lowest = std::min_element(loop.begin(), loop.end(), [](Vec2 l, Vec2 r) {
        return l.y != r.y ? l.y < r.y : l.x < r.x;
    });
    std::rotate(loop.begin(), lowest, loop.end());

    LwPolylineData polyline;
    polyline.closed = true;
    polyline.vertices.reserve(loop.size());
    for (const Vec2& v : loop) {
        polyline.vertices.push_back({v.x + graph_.origin.x, v.y + graph_.origin.y});
    }
    return polyline;
}

// A face's ring passes a node twice where an island touches the outer boundary in one point; it
// splits there into simple loops, and the outer one is the counter-clockwise loop holding the
// point.
std::vector<Vec2> Arrangement::SimpleLoopAround(const FaceRing& face, Vec2 point) const {
    const auto at = [&](int n) { return graph_.nodes[static_cast<std::size_t>(n)]; };
    std::vector<std::vector<Vec2>> loops;
    std::vector<int> path;
    std::unordered_map<int, std::size_t> onPath;
    for (int n : face.nodes) {
        const auto seen = onPath.find(n);
        if (seen != onPath.end()) {
            std::vector<Vec2> loop;
            for (std::size_t i = seen->second; i < path.size(); ++i) {
                loop.push_back(at(path[i]));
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
    std::vector<Vec2> rest;
    for (int n : path) {
        rest.push_back(at(n));
    }
    loops.push_back(std::move(rest));

    const std::vector<Vec2>* best = nullptr;
    double bestArea = 0.0;
    for (const auto& loop : loops) {
        if (loop.size() < 3) {
            continue;
        }
        const double area = LoopArea(loop);
        if (area > 0.0 && (best == nullptr || area < bestArea) && LoopContains(loop, point)) {
            best = &loop;
            bestArea = area;
        }
    }
    if (best != nullptr) {
        return *best;
    }
    std::vector<Vec2> whole;
    for (int n : face.nodes) {
        whole.push_back(at(n));
    }
    return whole;
}

std::shared_ptr<const Arrangement> RegionBoundaryFinder::ArrangementOf(const Drawing& drawing) {
    const Key key{&drawing, drawing.GeometryRevision(), LayerVisibilitySignature(drawing),
                  drawing.MaxId()};
    if (!cached_ || !(key == key_)) {
        cached_.reset();  // free the old one before building the new
        cached_ = std::make_shared<const Arrangement>(PlanSegments(drawing));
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
