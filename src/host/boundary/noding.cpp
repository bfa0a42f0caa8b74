// Noding of loose segments into a planar graph.
#include "host/boundary/noding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <unordered_map>

namespace host::boundary {
namespace {

// The tolerance relative to the drawing's size; see SnapTolerance.
constexpr double kRelativeTolerance = 1e-9;
// Floor for the snapping distance, and also what SnapTolerance returns when no segment has all
// four coordinates finite.
constexpr double kSmallestTolerance = 1e-9;

// Integer grid coordinates of a square of side cellSize_; compared whole so that sorted entries
// can be split into runs of one cell.
struct Cell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// One (cell, segment) pair from Cover; sorting them brings every segment that reaches a cell next
// to the others there.
struct CellEntry {
    Cell cell;
    int segment = 0;
};

// A point where a segment is to be split, at parameter t along it.
struct Split {
    // Index into segments_, which counts only the kept segments, not the caller's input positions.
    int segment = 0;
    // From 0 at a to 1 at b; used only to order the splits along their segment.
    double t = 0.0;
    // Relative coordinates; for an end lying on a segment this is the end itself, not its
    // projection onto the segment.
    Vec2 at;
};

double Distance(Vec2 a, Vec2 b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Segments failing this are left out of both the bounding box and segments_.
bool Finite(const Segment& s) {
    return std::isfinite(s.a.x) && std::isfinite(s.a.y) && std::isfinite(s.b.x) &&
           std::isfinite(s.b.y);
}

// The constructor filters, shifts and measures the input and picks the grid size; Run then finds
// every split point and turns the split segments into nodes and edges.
class Noder {
  public:
    Noder(std::span<const Segment> input, double tolerance, std::span<const int> curves)
        : tol_(tolerance) {
        Prepare(input, curves);
    }

    // Origin and tolerance are copied even for an empty result, so an empty graph still carries
    // them; with no finite input the origin stays default.
    PlanarGraph Run() {
        PlanarGraph graph;
        graph.origin = origin_;
        graph.tolerance = tol_;
        if (segments_.empty()) {
            return graph;
        }
        FindSplits();
        BuildGraph(graph);
        return graph;
    }

  private:
    // Two passes: the first finds the box of the finite segments, whose lower-left corner becomes
    // the origin; the second shifts each segment and keeps it only when longer than the tolerance.
    void Prepare(std::span<const Segment> input, std::span<const int> curves) {
        Box2 box;
        for (const Segment& s : input) {
            if (Finite(s)) {
                box.Add(s.a);
                box.Add(s.b);
            }
        }
        if (box.IsEmpty()) {
            return;
        }
        origin_ = box.min;
        std::vector<double> lengths;
        for (std::size_t i = 0; i < input.size(); ++i) {
            const Segment& s = input[i];
            if (!Finite(s)) {
                continue;
            }
            const Segment moved{s.a - origin_, s.b - origin_};
            const double length = Distance(moved.a, moved.b);
            // A segment exactly as long as the tolerance is dropped too, since its ends would
            // merge into one node.
            if (length > tol_) {
                segments_.push_back(moved);
                // curves_ stays parallel to segments_; an input past the end of curves counts as
                // straight.
                curves_.push_back(i < curves.size() ? curves[i] : -1);
                lengths.push_back(length);
            }
        }
        if (segments_.empty()) {
            return;
        }
        // Cells about as large as a typical segment keep both the cells per segment and the
        // segments per cell small; the area term guards against a soup of tiny pieces.
        const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
        // Partial sort for the median length (the upper one for an even count); the reordered
        // lengths are not used again.
        std::nth_element(lengths.begin(), middle, lengths.end());
        const double width = box.max.x - box.min.x;
        const double height = box.max.y - box.min.y;
        // Clamping width and height to the tolerance keeps the product above zero when everything
        // lies on one line. Example: 100 segments in a 1000 by 500 box give sqrt(5000), about
        // 70.7.
        const double perSegment = std::sqrt(std::max(width, tol_) * std::max(height, tol_) /
                                            static_cast<double>(segments_.size()));
        // With a median of 20 and the example above, cells are about 70.7 wide; the 8 × tolerance
        // floor keeps a cell far wider than the 2 × tolerance reach Cover adds.
        cellSize_ = std::max({*middle, perSegment, 8.0 * tol_});
    }

    // floor, not truncation, so points slightly left of or below the origin land in cell -1, not
    // cell 0.
    Cell CellOf(Vec2 p) const {
        return {static_cast<std::int64_t>(std::floor(p.x / cellSize_)),
                static_cast<std::int64_t>(std::floor(p.y / cellSize_))};
    }

    // Every cell that holds a point within reach (twice the tolerance) of the segment, column
    // by column, so that a long diagonal does not claim its whole box.
    void Cover(int index, std::vector<CellEntry>& out) const {
        const Segment& s = segments_[static_cast<std::size_t>(index)];
        const double reach = 2.0 * tol_;
        const double x0 = std::min(s.a.x, s.b.x) - reach;
        const double x1 = std::max(s.a.x, s.b.x) + reach;
        const double dx = s.b.x - s.a.x;
        const auto column0 = static_cast<std::int64_t>(std::floor(x0 / cellSize_));
        const auto column1 = static_cast<std::int64_t>(std::floor(x1 / cellSize_));
        for (std::int64_t column = column0; column <= column1; ++column) {
            double low;
            double high;
            // A nearly vertical segment would make the division by dx unstable, so each of its
            // columns takes its whole y range.
            if (std::fabs(dx) <= reach) {
                low = std::min(s.a.y, s.b.y);
                high = std::max(s.a.y, s.b.y);
            } else {
                // The column widened by the reach, clipped to the segment's widened x range; the
                // clamped parameters then give the y values at those x positions, so the rows stay
                // near the line.
                const double from = std::max(x0, static_cast<double>(column) * cellSize_ - reach);
                const double to = std::min(x1, static_cast<double>(column + 1) * cellSize_ + reach);
                const double t0 = std::clamp((from - s.a.x) / dx, 0.0, 1.0);
                const double t1 = std::clamp((to - s.a.x) / dx, 0.0, 1.0);
                const double y0 = s.a.y + (s.b.y - s.a.y) * t0;
                const double y1 = s.a.y + (s.b.y - s.a.y) * t1;
                low = std::min(y0, y1);
                high = std::max(y0, y1);
            }
            const auto row0 = static_cast<std::int64_t>(std::floor((low - reach) / cellSize_));
            const auto row1 = static_cast<std::int64_t>(std::floor((high + reach) / cellSize_));
            for (std::int64_t row = row0; row <= row1; ++row) {
                out.push_back({{column, row}, index});
            }
        }
    }

    // Each segment yields each cell at most once, so after sorting by cell and segment every pair
    // in a run is two distinct segments, with the lower index first.
    void FindSplits() {
        std::vector<CellEntry> entries;
        entries.reserve(segments_.size() * 4);
        for (int i = 0; i < static_cast<int>(segments_.size()); ++i) {
            Cover(i, entries);
        }
        std::sort(entries.begin(), entries.end(), [](const CellEntry& l, const CellEntry& r) {
            if (l.cell.x != r.cell.x) {
                return l.cell.x < r.cell.x;
            }
            if (l.cell.y != r.cell.y) {
                return l.cell.y < r.cell.y;
            }
            return l.segment < r.segment;
        });
        std::size_t begin = 0;
        while (begin < entries.size()) {
            std::size_t end = begin + 1;
            while (end < entries.size() && entries[end].cell == entries[begin].cell) {
                ++end;
            }
            for (std::size_t i = begin; i < end; ++i) {
                for (std::size_t j = i + 1; j < end; ++j) {
                    Meet(entries[i].segment, entries[j].segment, entries[begin].cell);
                }
            }
            begin = end;
        }
    }

    // Records where segments s and r meet. A pair sharing several cells is met in each of them,
    // and every meeting point is recorded only in the cell that holds it, so each is kept once.
    void Meet(int s, int r, Cell cell) {
        const Segment& p = segments_[static_cast<std::size_t>(s)];
        const Segment& q = segments_[static_cast<std::size_t>(r)];
        // Boxes apart by more than the tolerance cannot meet, so the cheaper test comes before any
        // projection.
        if (std::max(p.a.x, p.b.x) + tol_ < std::min(q.a.x, q.b.x) ||
            std::max(q.a.x, q.b.x) + tol_ < std::min(p.a.x, p.b.x) ||
            std::max(p.a.y, p.b.y) + tol_ < std::min(q.a.y, q.b.y) ||
            std::max(q.a.y, q.b.y) + tol_ < std::min(p.a.y, p.b.y)) {
            return;
        }
        // Each end of one segment is tested against the other, which covers T-junctions, touching
        // ends and both ends of a collinear overlap.
        EndOn(q.a, s, cell);
        EndOn(q.b, s, cell);
        EndOn(p.a, r, cell);
        EndOn(p.b, r, cell);

        // A proper crossing: each segment's ends lie clearly on both sides of the other's line.
        const double lengthP = Distance(p.a, p.b);
        const double lengthQ = Distance(q.a, q.b);
        // Cross product divided by p's length: the signed distance of q.a from p's line, positive
        // on its left.
        const double qa = Cross(p.b - p.a, q.a - p.a) / lengthP;
        const double qb = Cross(p.b - p.a, q.b - p.a) / lengthP;
        const double pa = Cross(q.b - q.a, p.a - q.a) / lengthQ;
        const double pb = Cross(q.b - q.a, p.b - q.a) / lengthQ;
        // Both values must be beyond the tolerance on opposite sides; near-touching and collinear
        // cases are left to EndOn.
        const auto apart = [&](double u, double v) {
            return (u > tol_ && v < -tol_) || (u < -tol_ && v > tol_);
        };
        if (apart(qa, qb) && apart(pa, pb)) {
            // The signed distance to q's line changes linearly along p, so it is zero at pa / (pa
            // - pb). Example: pa = 2, pb = -6 gives t = 0.25.
            const double t = pa / (pa - pb);
            const double u = qa / (qa - qb);
            const Vec2 at = p.a + (p.b - p.a) * t;
            if (CellOf(at) == cell) {
                splits_.push_back({s, t, at});
                splits_.push_back({r, u, at});
            }
        }
    }

    // An end of one segment that lies on another away from its ends splits it there, at the end
    // itself: a T-junction drawn a hair short or long still joins.
    void EndOn(Vec2 end, int target, Cell cell) {
        const Segment& s = segments_[static_cast<std::size_t>(target)];
        // Both a T-junction and the meeting of two segment ends become one shared node when
        // clustered, so no split is needed.
        if (Distance(end, s.a) <= tol_ || Distance(end, s.b) <= tol_) {
            return;  // ends this close become one node anyway
        }
        const Vec2 along = s.b - s.a;
        // Projection parameter of the end onto the segment; the segment is longer than the
        // tolerance, so the divisor is above zero.
        const double t = Dot(end - s.a, along) / Dot(along, along);
        // The negated test also rejects a NaN parameter. The end must project strictly inside the
        // segment and lie within the tolerance of its line.
        if (!(t > 0.0 && t < 1.0) || Distance(end, s.a + along * t) > tol_) {
            return;
        }
        if (CellOf(end) == cell) {
            splits_.push_back({target, t, end});
        }
    }

    // Ends and split points within the tolerance of an earlier point take that point's node.
    class Clusters {
      public:
        // Cells twice the tolerance wide, so every node within the tolerance of a point lies in
        // its cell or one of the eight around it.
        Clusters(double tolerance, std::vector<Vec2>& nodes)
            : tol_(tolerance), size_(2.0 * tolerance), nodes_(nodes) {}

        // Returns the nearest existing node within the tolerance, otherwise creates one at p.
        // Nodes never move, so joining depends on order: points at 0, 0.9 and 1.8 × tolerance give
        // two nodes, since the third is 1.8 × tolerance from the first.
        int NodeOf(Vec2 p) {
            const auto cx = static_cast<std::int64_t>(std::floor(p.x / size_));
            const auto cy = static_cast<std::int64_t>(std::floor(p.y / size_));
            int best = -1;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (std::int64_t x = cx - 1; x <= cx + 1; ++x) {
                for (std::int64_t y = cy - 1; y <= cy + 1; ++y) {
                    const auto found = heads_.find(Key(x, y));
                    if (found == heads_.end()) {
                        continue;
                    }
                    // Each cell's nodes form a list threaded through next_, with the newest node
                    // at the head.
                    for (int n = found->second; n >= 0; n = next_[static_cast<std::size_t>(n)]) {
                        const double d = Distance(p, nodes_[static_cast<std::size_t>(n)]);
                        if (d <= tol_ && d < bestDistance) {
                            best = n;
                            bestDistance = d;
                        }
                    }
                }
            }
            if (best >= 0) {
                return best;
            }
            const int node = static_cast<int>(nodes_.size());
            nodes_.push_back(p);
            // The new node goes to the front of its cell's list: next_ takes the old head, or -1
            // for a new cell.
            auto [slot, inserted] = heads_.try_emplace(Key(cx, cy), node);
            next_.push_back(inserted ? -1 : slot->second);
            slot->second = node;
            return node;
        }

        // Also reserves graph.nodes, through the reference.
        void Reserve(std::size_t count) {
            heads_.reserve(count);
            next_.reserve(count);
            nodes_.reserve(count);
        }

      private:
        // Packs the low 32 bits of x above the low 32 bits of y.
        static std::uint64_t Key(std::int64_t x, std::int64_t y) {
            return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                   static_cast<std::uint32_t>(y);
        }

        double tol_;
        double size_;
        std::vector<Vec2>& nodes_;
        std::unordered_map<std::uint64_t, int> heads_;
        std::vector<int> next_;
    };

    // Segment ends are clustered before any split point, so node positions come from ends first.
    // Splits sorted by segment and t let each segment be walked from a through its splits to b.
    void BuildGraph(PlanarGraph& graph) {
        Clusters clusters(tol_, graph.nodes);
        clusters.Reserve(segments_.size() * 2 + splits_.size());
        std::vector<std::pair<int, int>> ends(segments_.size());
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            ends[i] = {clusters.NodeOf(segments_[i].a), clusters.NodeOf(segments_[i].b)};
        }
        std::sort(splits_.begin(), splits_.end(), [](const Split& l, const Split& r) {
            return l.segment != r.segment ? l.segment < r.segment : l.t < r.t;
        });
        std::vector<int> splitNodes(splits_.size());
        for (std::size_t i = 0; i < splits_.size(); ++i) {
            splitNodes[i] = clusters.NodeOf(splits_[i].at);
        }

        // (u, v, curve + 1): sorting puts the straight piece of an overlap first.
        std::vector<std::tuple<int, int, int>> links;
        links.reserve(segments_.size() + splits_.size());
        int curve = -1;
        const auto link = [&](int u, int v) {
            // Skips pieces whose ends clustered to one node, such as two nearby splits.
            if (u != v) {
                links.emplace_back(std::min(u, v), std::max(u, v), curve + 1);
            }
        };
        // Shared cursor: splits_ and the segment loop both ascend by segment, so splits_ is read
        // only once.
        std::size_t next = 0;
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            curve = curves_[i];
            int from = ends[i].first;
            for (; next < splits_.size() && splits_[next].segment == static_cast<int>(i); ++next) {
                link(from, splitNodes[next]);
                from = splitNodes[next];
            }
            link(from, ends[i].second);
        }
        std::sort(links.begin(), links.end());
        graph.edges.reserve(links.size());
        graph.edgeCurves.reserve(links.size());
        for (const auto& [u, v, c] : links) {
            // A collinear overlap yields the same node pair from both segments, once each end has
            // split the other; only the first is kept. Example: (3, 7, 2) and (3, 7, 0) sort to
            // (3, 7, 0), so edgeCurves gets -1.
            if (!graph.edges.empty() && graph.edges.back() == std::pair{u, v}) {
                continue;
            }
            graph.edges.emplace_back(u, v);
            // Undoes the +1 shift; edges end up unique and ascending, which CurveOf relies on.
            graph.edgeCurves.push_back(c - 1);
        }
    }

    double tol_;
    double cellSize_ = 1.0;
    Vec2 origin_;
    std::vector<Segment> segments_;
    std::vector<int> curves_;
    std::vector<Split> splits_;
};

}  // namespace

// Uses the largest absolute coordinate as well as the extent, so far-off surveyed coordinates set
// the scale. Example: coordinates near 500000 with a 1000-wide extent give 5e-4.
double SnapTolerance(std::span<const Segment> segments) {
    Box2 box;
    for (const Segment& s : segments) {
        if (Finite(s)) {
            box.Add(s.a);
            box.Add(s.b);
        }
    }
    if (box.IsEmpty()) {
        return kSmallestTolerance;
    }
    const double magnitude =
        std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.max.x),
                  std::fabs(box.max.y), box.max.x - box.min.x, box.max.y - box.min.y});
    return std::max(magnitude * kRelativeTolerance, kSmallestTolerance);
}

PlanarGraph NodeSegments(std::span<const Segment> segments, double tolerance,
                         std::span<const int> curves) {
    return Noder(segments, tolerance, curves).Run();
}

// Binary search over the sorted edges, with either node order. It also returns -1 when edgeCurves
// is not parallel to edges.
int PlanarGraph::CurveOf(int u, int v) const {
    const std::pair key{std::min(u, v), std::max(u, v)};
    const auto found = std::lower_bound(edges.begin(), edges.end(), key);
    if (found == edges.end() || *found != key || edgeCurves.size() != edges.size()) {
        return -1;
    }
    return edgeCurves[static_cast<std::size_t>(found - edges.begin())];
}

}  // namespace host::boundary
