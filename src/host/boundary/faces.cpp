// Bounded faces of a planar graph by walking half-edges.
#include "host/boundary/faces.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace host::boundary {
namespace {

// Half-edge h runs along edge h / 2: from its first node to its second when h is even, back
// otherwise; its twin is h ^ 1.
class FaceBuilder {
  public:
    // Incidence is laid out as compressed rows. Each endpoint is counted one slot ahead, then
    // prefix-summed into start offsets, and degree is the difference. Edges (0,1) and (1,2) give
    // counts [0,1,2,1], starts [0,1,3,4], degrees [1,2,1] and incident_ [0,0,1,1].
    explicit FaceBuilder(const PlanarGraph& graph)
        : graph_(graph),
          alive_(graph.edges.size(), true),
          degree_(graph.nodes.size(), 0),
          incidentStart_(graph.nodes.size() + 1, 0) {
        for (const auto& [u, v] : graph.edges) {
            ++incidentStart_[static_cast<std::size_t>(u) + 1];
            ++incidentStart_[static_cast<std::size_t>(v) + 1];
        }
        for (std::size_t n = 0; n < graph.nodes.size(); ++n) {
            incidentStart_[n + 1] += incidentStart_[n];
            degree_[n] = incidentStart_[n + 1] - incidentStart_[n];
        }
        incident_.resize(graph.edges.size() * 2);
        std::vector<int> fill(incidentStart_.begin(), incidentStart_.end() - 1);
        for (int e = 0; e < static_cast<int>(graph.edges.size()); ++e) {
            const auto& [u, v] = graph.edges[static_cast<std::size_t>(e)];
            incident_[static_cast<std::size_t>(fill[static_cast<std::size_t>(u)]++)] = e;
            incident_[static_cast<std::size_t>(fill[static_cast<std::size_t>(v)]++)] = e;
        }
    }

    std::vector<FaceRing> Run(FaceDiagnostics& diagnostics) {
        // The order matters. Dangles are pruned first so that only cycles get linked. Then bridges
        // (edges with the same ring on both sides) are removed, and the process repeats until a
        // pass cuts nothing. Diagnostics accumulate over all passes.
        diagnostics.dangles += PruneDangles();
        LinkHalfEdges();
        TraceRings();
        // Removing the bridges leaves none behind and frees no end, but a second look is cheap
        // and keeps the walk honest whatever the input.
        for (int cut = RemoveCutEdges(); cut > 0; cut = RemoveCutEdges()) {
            diagnostics.cutEdges += cut;
            diagnostics.dangles += PruneDangles();
            LinkHalfEdges();
            TraceRings();
        }
        return Faces();
    }

  private:
    int From(int h) const {
        const auto& edge = graph_.edges[static_cast<std::size_t>(h / 2)];
        return (h % 2 == 0) ? edge.first : edge.second;
    }
    int To(int h) const { return From(h ^ 1); }
    Vec2 Node(int n) const { return graph_.nodes[static_cast<std::size_t>(n)]; }

    void Kill(int e, std::deque<int>& freed) {
        // An edge is only marked dead, never erased, so indices stay stable. A node whose live
        // degree falls to exactly 1 becomes a new dangling end.
        alive_[static_cast<std::size_t>(e)] = false;
        for (int n : {graph_.edges[static_cast<std::size_t>(e)].first,
                      graph_.edges[static_cast<std::size_t>(e)].second}) {
            if (--degree_[static_cast<std::size_t>(n)] == 1) {
                freed.push_back(n);
            }
        }
    }

    // Peels open chains from their ends. Each queued node removes its single live edge. Entries
    // that went stale are skipped by the degree recheck. For the path 0-1-2, ends 0 and 2 are
    // queued: popping 0 kills (0,1) and queues 1, popping 2 kills (1,2), popping 1 finds degree 0,
    // and the result is 2.
    int PruneDangles() {
        std::deque<int> freed;
        for (int n = 0; n < static_cast<int>(degree_.size()); ++n) {
            if (degree_[static_cast<std::size_t>(n)] == 1) {
                freed.push_back(n);
            }
        }
        int pruned = 0;
        while (!freed.empty()) {
            const int n = freed.front();
            freed.pop_front();
            if (degree_[static_cast<std::size_t>(n)] != 1) {
                continue;
            }
            for (int i = incidentStart_[static_cast<std::size_t>(n)];
                 i < incidentStart_[static_cast<std::size_t>(n) + 1]; ++i) {
                const int e = incident_[static_cast<std::size_t>(i)];
                if (alive_[static_cast<std::size_t>(e)]) {
                    Kill(e, freed);
                    ++pruned;
                    break;
                }
            }
        }
        return pruned;
    }

    // Around every node, the outgoing half-edges by angle; a half-edge's successor on its ring is
    // the one just clockwise of its twin at its end, which keeps the ring's face on the left.
    void LinkHalfEdges() {
        const std::size_t halfEdges = graph_.edges.size() * 2;
        // Rebuilt each pass, because pruning and cutting change which edges are alive.
        next_.assign(halfEdges, -1);
        position_.assign(halfEdges, -1);
        outStart_.assign(graph_.nodes.size() + 1, 0);
        out_.clear();
        std::vector<std::pair<double, int>> around;
        for (int n = 0; n < static_cast<int>(graph_.nodes.size()); ++n) {
            outStart_[static_cast<std::size_t>(n)] = static_cast<int>(out_.size());
            around.clear();
            for (int i = incidentStart_[static_cast<std::size_t>(n)];
                 i < incidentStart_[static_cast<std::size_t>(n) + 1]; ++i) {
                const int e = incident_[static_cast<std::size_t>(i)];
                if (!alive_[static_cast<std::size_t>(e)]) {
                    continue;
                }
                const int h =
                    graph_.edges[static_cast<std::size_t>(e)].first == n ? 2 * e : 2 * e + 1;
                const Vec2 d = Node(To(h)) - Node(n);
                // Sorting by atan2 orders the outgoing half-edges counterclockwise, starting from
                // just above -pi.
                around.emplace_back(std::atan2(d.y, d.x), h);
            }
            std::sort(around.begin(), around.end());
            for (const auto& [angle, h] : around) {
                position_[static_cast<std::size_t>(h)] =
                    static_cast<int>(out_.size()) - outStart_[static_cast<std::size_t>(n)];
                out_.push_back(h);
            }
        }
        outStart_[graph_.nodes.size()] = static_cast<int>(out_.size());
        for (std::size_t h = 0; h < halfEdges; ++h) {
            if (!alive_[h / 2]) {
                continue;
            }
            const int twin = static_cast<int>(h) ^ 1;
            const int at = To(static_cast<int>(h));
            const int start = outStart_[static_cast<std::size_t>(at)];
            const int count = outStart_[static_cast<std::size_t>(at) + 1] - start;
            // This takes the entry just before the twin in counterclockwise order, wrapping
            // around: with three outgoing half-edges and the twin at position 0, k is 2. At a node
            // with one live edge, count is 1, so the walk turns back along the twin.
            const int k = (position_[static_cast<std::size_t>(twin)] - 1 + count) % count;
            next_[h] = out_[static_cast<std::size_t>(start + k)];
        }
    }

    // Each live half-edge not yet on a ring starts a new one. A ring records the start node of
    // each half-edge, so its node list closes implicitly.
    void TraceRings() {
        ringOf_.assign(graph_.edges.size() * 2, -1);
        rings_.clear();
        for (std::size_t first = 0; first < ringOf_.size(); ++first) {
            if (!alive_[first / 2] || ringOf_[first] >= 0) {
                continue;
            }
            const int ring = static_cast<int>(rings_.size());
            rings_.emplace_back();
            int h = static_cast<int>(first);
            // The successor map is a permutation of the live half-edges, so every walk closes;
            // the bound only guards against a broken map.
            for (std::size_t steps = 0; steps <= ringOf_.size(); ++steps) {
                ringOf_[static_cast<std::size_t>(h)] = ring;
                rings_.back().push_back(From(h));
                h = next_[static_cast<std::size_t>(h)];
                if (h == static_cast<int>(first) || h < 0) {
                    break;
                }
            }
        }
    }

    int RemoveCutEdges() {
        std::deque<int> freed;
        int cut = 0;
        // Both sides of the edge lie on the same ring, so the same face is on both sides. The
        // freed queue is discarded here, and Run prunes again afterwards.
        for (int e = 0; e < static_cast<int>(alive_.size()); ++e) {
            if (alive_[static_cast<std::size_t>(e)] &&
                ringOf_[static_cast<std::size_t>(2 * e)] ==
                    ringOf_[static_cast<std::size_t>(2 * e + 1)]) {
                Kill(e, freed);
                ++cut;
            }
        }
        return cut;
    }

    std::vector<FaceRing> Faces() const {
        std::vector<FaceRing> faces;
        // Rings thinner than this are slivers of rounding, not faces.
        const double smallest = graph_.tolerance * graph_.tolerance;
        for (const std::vector<int>& ring : rings_) {
            if (ring.size() < 3) {
                continue;
            }
            const double area = RingArea(graph_, ring);
            // Written as a negation so that NaN is also rejected. The outer rings of components
            // run clockwise and have negative area, so they are dropped here too.
            if (!(area > smallest)) {
                continue;
            }
            FaceRing face;
            face.nodes = ring;
            face.area = area;
            for (int n : ring) {
                face.box.Add(Node(n));
            }
            faces.push_back(std::move(face));
        }
        return faces;
    }

    // The graph is borrowed, so it must outlive the builder.
    const PlanarGraph& graph_;
    std::vector<bool> alive_;
    std::vector<int> degree_;
    std::vector<int> incidentStart_;
    std::vector<int> incident_;
    std::vector<int> outStart_;
    std::vector<int> out_;
    std::vector<int> position_;
    // The successor of each half-edge on its ring, or -1 for a dead one.
    std::vector<int> next_;
    // The ring index of each half-edge, or -1 for a dead one; RemoveCutEdges compares the two
    // half-edges of each edge.
    std::vector<int> ringOf_;
    std::vector<std::vector<int>> rings_;
};

}  // namespace

std::vector<FaceRing> BoundedFaces(const PlanarGraph& graph, FaceDiagnostics* diagnostics) {
    FaceDiagnostics ignored;
    // With no diagnostics passed in, the counts go into a local that is thrown away.
    return FaceBuilder(graph).Run(diagnostics != nullptr ? *diagnostics : ignored);
}

bool RingContains(const PlanarGraph& graph, const std::vector<int>& ring, Vec2 p) {
    bool inside = false;
    const std::size_t count = ring.size();
    if (count < 3) {
        return false;
    }
    // Even-odd rule with a ray toward +x. The straddle test ensures that a.y differs from b.y, so
    // the division is never by zero. A point lying exactly on an edge can fall either way.
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const Vec2 a = graph.nodes[static_cast<std::size_t>(ring[i])];
        const Vec2 b = graph.nodes[static_cast<std::size_t>(ring[j])];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// Shoelace sum as a fan from the first node. The area is positive for counterclockwise rings. For
// the square (0,0), (1,0), (1,1), (0,1) the two cross products are 1 each, so twice is 2 and the
// area is 1.
double RingArea(const PlanarGraph& graph, const std::vector<int>& ring) {
    if (ring.size() < 3) {
        return 0.0;
    }
    // Relative to the first node, so that large coordinates do not cancel the sum away.
    const Vec2 base = graph.nodes[static_cast<std::size_t>(ring.front())];
    double twice = 0.0;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
        const Vec2 a = graph.nodes[static_cast<std::size_t>(ring[i])] - base;
        const Vec2 b = graph.nodes[static_cast<std::size_t>(ring[i + 1])] - base;
        twice += Cross(a, b);
    }
    return twice / 2.0;
}

}  // namespace host::boundary
