// Ear cutting with the results of the plain procedure, made fast for polygons of many vertices.
//
// The plain procedure rescans the whole polygon for every pass: all vertex angles, the skip list
// against every vertex, and four edge loops per candidate diagonal. Here the working polygon is a
// ring over boundary indices (its order is the boundary order with cut tips left out, as the
// array's is); angles are cached and recomputed only beside a cut; the tip comes from a
// tournament tree that breaks ties towards the lower index as the scan does; skipped and removed
// points are found through coordinate buckets; and the edge tests visit only the edges that an
// index says could be hit. Every hit is still decided by the same per-edge test on the same
// points, so the index only has to be sure never to leave out an edge the test would report, and
// rounding is where that takes care (see CrossingSlack). Where the upward rays of the inside test
// cross edges by the hundred (spikes), their parity comes from indexes instead of a walk, for
// rays clear enough of vertices and edges that every crossing counts whole (see SlabTree).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "division/triangulate_detail.h"
#include "geom/geometry.h"

namespace division::detail {

namespace {

using geom::TAcadPoint;
using geom::TAcadTriangle;

constexpr double kNoTip = std::numeric_limits<double>::infinity();
// Beyond this the coordinate buckets would overflow their integer keys.
constexpr long double kMaxCoordinate = 1e12L;
constexpr long double kUnitRoundoff = std::numeric_limits<long double>::epsilon() / 2;

// How far from each other two segments may lie and still be reported crossing by
// geom::IntersectLines, and which pairs need more room than that.
//
// With unit roundoff u, lengths Lq and Le, an angle theta between them and G the diagonal of the
// polygon's box (which bounds every distance between vertices), the computed denominator and
// numerators are off by at most 3u*Lq*Le and 3u*G*Le (or 3u*G*Lq), while the exact denominator is
// Lq*Le*sin(theta). A parameter computed within [0, 1] is then off its exact value by at most
// 3u*(Lq + G) / (Lq*sin(theta)), so the exact crossing of the two lines lies within
// 6u*G / sin(theta) of each segment. For sin(theta) >= kNearParallel that is far below the slack
// below; pairs closer to parallel are found by direction instead, wherever they lie.
//
// The vertical ray needs no direction lookup: its x difference is exactly 0, so the edge
// parameter is a ratio of two x differences, off by a few roundoffs, and the crossing's place
// along the ray is off by at most 6u*G.
//
// About 5e-10 with 80-bit long doubles, 1e-6 where long double is double.
constexpr long double kNearParallel = 1e10L * kUnitRoundoff;
constexpr long double kDirectionWindow = 2 * kNearParallel;  // measured on computed directions

// How far an edge's ordinate computed in long doubles at an abscissa it spans may stray: a few
// roundoffs of the coordinates' magnitude.
long double OrdinateDrift(long double magnitude) {
    return 16 * kUnitRoundoff * (1 + magnitude);
}

long double CrossingSlack(long double boxDiagonal, long double magnitude, std::size_t vertices) {
    // 1e-8 * G is over twice 6u*G/kNearParallel; the rest covers rounding in the index, which
    // works in doubles and, along a segment, on slopes up to the vertex count.
    static_assert(6 * kUnitRoundoff / kNearParallel * 2 < 1e-8L);
    return 1e-8L * (1 + boxDiagonal + magnitude) + 1e-15L * vertices * boxDiagonal;
}

// An edge's direction folded into [0, pi), as a key in [0, kFold) that grows with the angle and
// never faster (dy / (|dx| + dy) per quadrant), so that pairs within a window of angle lie within
// the same window of key; parallel edges share it whichever way they run. Beside it the unit
// vector of the folded direction, for offsets across it. No trigonometry: the key is only ever
// compared within the window.
constexpr long double kFold = 2;
struct Heading {
    long double key, cos, sin;
};
Heading HeadingOf(TAcadPoint a, TAcadPoint b) {
    long double dx = b.x - a.x, dy = b.y - a.y;
    if (dy < 0 || (dy == 0 && dx < 0)) {
        dx = -dx;
        dy = -dy;
    }
    const long double length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) {
        return {0, 1, 0};
    }
    const long double key = dx >= 0 ? dy / (dx + dy) : 1 + -dx / (dy - dx);
    return {key >= kFold ? key - kFold : key, dx / length, dy / length};
}

// The vertex whose deviation from 60 degrees is least, ties to the lower index as the scan has
// them: a tournament tree whose left subtrees hold the lower indices. Gone or skipped vertices
// hold kNoTip.
class TipTree {
  public:
    explicit TipTree(const std::vector<double>& keys) {
        const int n = static_cast<int>(keys.size());
        while (leaves_ < n) {
            leaves_ *= 2;
        }
        node_.assign(2 * leaves_, kNone);
        for (int v = 0; v < n; ++v) {
            node_[leaves_ + v] = Leaf(v, keys[v]);
        }
        for (int i = leaves_ - 1; i >= 1; --i) {
            node_[i] = Winner(node_[2 * i], node_[2 * i + 1]);
        }
    }

    void Set(int v, double key) {
        int i = leaves_ + v;
        node_[i] = Leaf(v, key);
        for (i /= 2; i >= 1; i /= 2) {
            const Node winner = Winner(node_[2 * i], node_[2 * i + 1]);
            if (winner.vertex == node_[i].vertex && winner.key == node_[i].key) {
                return;  // the nodes above saw this one already
            }
            node_[i] = winner;
        }
    }

    // Sets many keys at once, cheaper than one by one when they are many.
    template <class Key>
    void SetAll(const std::vector<int>& vertices, Key&& key) {
        if (vertices.size() * 8 < static_cast<std::size_t>(leaves_)) {
            for (const int v : vertices) {
                Set(v, key(v));
            }
            return;
        }
        for (const int v : vertices) {
            node_[leaves_ + v] = Leaf(v, key(v));
        }
        for (int i = leaves_ - 1; i >= 1; --i) {
            node_[i] = Winner(node_[2 * i], node_[2 * i + 1]);
        }
    }

    // -1 when every vertex is gone or skipped.
    int Best() const { return node_[1].vertex; }

  private:
    // A node holds its winner's key beside it, so that a match reads no other memory.
    struct Node {
        double key;
        int vertex;  // -1 for none
    };
    static constexpr Node kNone{kNoTip, -1};

    static Node Leaf(int v, double key) { return key == kNoTip ? kNone : Node{key, v}; }

    // lower always holds the lower index, so it keeps ties.
    static Node Winner(Node lower, Node higher) {
        if (lower.vertex < 0) {
            return higher;
        }
        if (higher.vertex < 0) {
            return lower;
        }
        return higher.key < lower.key ? higher : lower;
    }

    std::vector<Node> node_;
    int leaves_ = 1;
};

// Vertices bucketed by coordinates, to find those a point matches within kPointTolerance. With
// buckets twice the tolerance wide a match is never more than one bucket away.
class VertexBuckets {
  public:
    explicit VertexBuckets(std::span<const TAcadPoint> points) {
        entries_.reserve(points.size());
        for (int i = 0; i < static_cast<int>(points.size()); ++i) {
            entries_.push_back({Key(points[i].x), Key(points[i].y), i});
        }
        std::sort(entries_.begin(), entries_.end(), Less);
    }

    // Calls visit(index) for every vertex in the buckets around p; the caller tests the match.
    template <class Visit>
    void ForEachNear(TAcadPoint p, Visit&& visit) const {
        const std::int64_t kx = Key(p.x);
        const std::int64_t ky = Key(p.y);
        for (std::int64_t x = kx - 1; x <= kx + 1; ++x) {
            auto it =
                std::lower_bound(entries_.begin(), entries_.end(), Entry{x, ky - 1, -1}, Less);
            for (; it != entries_.end() && it->kx == x && it->ky <= ky + 1; ++it) {
                visit(it->index);
            }
        }
    }

  private:
    struct Entry {
        std::int64_t kx, ky;
        int index;
    };
    static bool Less(const Entry& a, const Entry& b) {
        return a.kx != b.kx ? a.kx < b.kx : a.ky != b.ky ? a.ky < b.ky : a.index < b.index;
    }
    static std::int64_t Key(long double v) {
        return static_cast<std::int64_t>(std::floor(v / (2 * kPointTolerance)));
    }

    std::vector<Entry> entries_;
};

// An edge as an index holds it. A working edge is keyed by its start vertex, and its version
// tells whether that vertex still starts the same edge; boundary edges never change.
struct EdgeRef {
    int id;
    int version;
};

enum class Visited { kKeep, kDrop, kStop };

// Where an inside test finds a point: kInside is inside both the working ring and the boundary.
constexpr int kOutsideRing = 0, kInside = 1, kOutsideBoundary = 2;

// An edge's box in doubles: rounding it costs far less than the slack every comparison adds.
struct FlatBox {
    double minX, minY, maxX, maxY;

    static FlatBox Of(TAcadPoint a, TAcadPoint b) {
        return {static_cast<double>(std::min(a.x, b.x)), static_cast<double>(std::min(a.y, b.y)),
                static_cast<double>(std::max(a.x, b.x)), static_cast<double>(std::max(a.y, b.y))};
    }
    // Whether the boxes come within gap of each other.
    bool Near(const FlatBox& o, double gap) const {
        return o.maxX >= minX - gap && o.minX <= maxX + gap && o.maxY >= minY - gap &&
               o.minY <= maxY + gap;
    }
};

// A grid cell's entry: the edge with its ends in doubles, so that most entries are turned down
// without a look elsewhere.
struct GridEntry {
    EdgeRef edge;
    double sx, sy, ex, ey;

    FlatBox Box() const {
        return {std::min(sx, ex), std::min(sy, ey), std::max(sx, ex), std::max(sy, ey)};
    }
};

// A uniform grid over the polygon's box; each cell lists the edges passing within the slack of
// it. Both inserting and searching walk a segment column by column over the cells it passes
// widened by the slack, so two segments within twice the slack of each other share a cell. One
// edge may sit in many cells: visitors dedupe. Cells are found in doubles: their rounding is far
// below the slack.
class EdgeGrid {
  public:
    EdgeGrid(double minX, double minY, double maxX, double maxY, double cellSize,
             std::size_t maxCells, double slack)
        : minX_(minX), minY_(minY), cell_(cellSize), slack_(slack) {
        const auto count = [&](double extent) { return std::floor(extent / cell_) + 1; };
        while (count(maxX - minX) * count(maxY - minY) > static_cast<double>(maxCells)) {
            cell_ *= 1.5;
        }
        perCell_ = 1 / cell_;
        cols_ = static_cast<int>(count(maxX - minX));
        rows_ = static_cast<int>(count(maxY - minY));
        cells_.resize(static_cast<std::size_t>(cols_) * rows_);
    }

    void Insert(EdgeRef edge, TAcadPoint a, TAcadPoint b) {
        const GridEntry entry{edge, static_cast<double>(a.x), static_cast<double>(a.y),
                              static_cast<double>(b.x), static_cast<double>(b.y)};
        const FlatBox box = entry.Box();
        if (Column(box.maxX + slack_) - Column(box.minX - slack_) + Row(box.maxY + slack_) -
                Row(box.minY - slack_) >
            kLongSpan) {
            long_.push_back(entry);
            return;
        }
        ForEachCell(a, b, [&](std::size_t index) {
            Cell& cell = cells_[index];
            cell.entries.push_back(entry);
            cell.box = {std::min(cell.box.minX, box.minX), std::min(cell.box.minY, box.minY),
                        std::max(cell.box.maxX, box.maxX), std::max(cell.box.maxY, box.maxY)};
            return true;
        });
    }

    // Calls visit(entry) for the long edges and for the edges in every cell along a-b but those
    // whose cell's box passes(box) says to pass over; kDrop removes the entry from that cell,
    // kStop ends the search.
    template <class Pass, class Visit>
    void ForEachAlong(TAcadPoint a, TAcadPoint b, Pass&& passes, Visit&& visit) {
        if (!Walk(long_, visit)) {
            return;
        }
        ForEachCell(a, b, [&](std::size_t index) {
            Cell& cell = cells_[index];
            return passes(cell.box) || Walk(cell.entries, visit);
        });
    }

    // The same for this grid and other at once, cell by cell, other's entries first; other must
    // have the same cells (a copy of this grid, or this of it, made before either took an edge).
    template <class Pass, class Visit, class OtherVisit>
    void ForEachAlongWith(EdgeGrid& other, TAcadPoint a, TAcadPoint b, Pass&& passes, Visit&& visit,
                          OtherVisit&& otherVisit) {
        if (!Walk(other.long_, otherVisit) || !Walk(long_, visit)) {
            return;
        }
        ForEachCell(a, b, [&](std::size_t index) {
            Cell& cell = cells_[index];
            Cell& otherCell = other.cells_[index];
            return (passes(otherCell.box) || Walk(otherCell.entries, otherVisit)) &&
                   (passes(cell.box) || Walk(cell.entries, visit));
        });
    }

  private:
    // Edges over more cells than this are kept in one list that every search reads, so that a
    // long edge does not make the box of every cell it passes cover everything around. Cells are
    // at least the mean edge long, so at most about one edge in thirty is long.
    static constexpr int kLongSpan = 64;

    struct Cell {
        std::vector<GridEntry> entries;
        // Grows to take in every entry's box, stale ones too.
        FlatBox box{
            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    };

    template <class Visit>
    static bool Walk(std::vector<GridEntry>& entries, Visit& visit) {
        for (std::size_t k = 0; k < entries.size();) {
            switch (visit(entries[k])) {
                case Visited::kStop:
                    return false;
                case Visited::kDrop:
                    entries[k] = entries.back();
                    entries.pop_back();
                    break;
                case Visited::kKeep:
                    ++k;
                    break;
            }
        }
        return true;
    }

    template <class Visit>
    void ForEachCell(TAcadPoint pa, TAcadPoint pb, Visit&& visit) {
        const double ax = static_cast<double>(pa.x), ay = static_cast<double>(pa.y);
        const double bx = static_cast<double>(pb.x), by = static_cast<double>(pb.y);
        const double loX = std::min(ax, bx), hiX = std::max(ax, bx);
        const double loY = std::min(ay, by), hiY = std::max(ay, by);
        const int c0 = Column(loX - slack_), c1 = Column(hiX + slack_);
        // Within a column or two the whole height of the segment is taken, so the slope used
        // below never exceeds the box's diagonal over a cell.
        const bool byColumn = c1 - c0 > 1 && hiX - loX >= cell_;
        const double slope = byColumn ? (by - ay) / (bx - ax) : 0;
        for (int c = c0; c <= c1; ++c) {
            double y0 = loY, y1 = hiY;
            if (byColumn) {
                // The end columns also hold whatever lies beyond the grid on their side.
                const double left = c == c0 ? loX : std::max(loX, minX_ + c * cell_ - slack_);
                const double right =
                    c == c1 ? hiX : std::min(hiX, minX_ + (c + 1) * cell_ + slack_);
                const double yl = ay + (left - ax) * slope;
                const double yr = ay + (right - ax) * slope;
                y0 = std::max(loY, std::min(yl, yr));
                y1 = std::min(hiY, std::max(yl, yr));
            }
            const int r1 = Row(y1 + slack_);
            for (int r = Row(y0 - slack_); r <= r1; ++r) {
                if (!visit(static_cast<std::size_t>(c) * rows_ + r)) {
                    return;
                }
            }
        }
    }

    // Monotone in v, so a point's cell lies within the ranges of any box around it.
    static int Slot(double v, double origin, double perCell, int count) {
        const double k = (v - origin) * perCell;
        if (!(k > 0)) {
            return 0;
        }
        return k >= count ? count - 1 : static_cast<int>(k);
    }
    int Column(double x) const { return Slot(x, minX_, perCell_, cols_); }
    int Row(double y) const { return Slot(y, minY_, perCell_, rows_); }

    double minX_, minY_;
    double cell_, perCell_ = 1;
    double slack_;
    int cols_ = 1;
    int rows_ = 1;
    std::vector<Cell> cells_;
    std::vector<GridEntry> long_;
};

// Edges by direction and place, for the pairs too near parallel for the grid's slack. Such an
// edge may be reported crossing however far along a-b's line it lies, but not off that line: for
// IntersectLines to put its crossing within the edge, both the edge's ends lie within
// G*(2*kDirectionWindow + 6u) of the line (G the box's diagonal), so its line's offset from the
// box's centre, measured across its own direction, is within G*(2*kDirectionWindow + 6u) plus
// G*kDirectionWindow (for the normals' difference) of a-b's: the index keys edges by direction
// bucket and offset and walks only that band. Edges running exactly along an axis are kept
// apart: against a diagonal exactly along the same axis both products of IntersectLines's
// denominator are exact zeros, so such a pair is never reported and, on outlines drawn along the
// axes, need not be walked past.
class DirectionIndex {
  public:
    DirectionIndex(long double centreX, long double centreY, long double boxDiagonal,
                   long double slack)
        : centreX_(centreX),
          centreY_(centreY),
          band_(4 * kDirectionWindow * boxDiagonal + 2 * slack) {}

    void Insert(EdgeRef edge, TAcadPoint st, TAcadPoint ed) {
        const Heading h = HeadingOf(st, ed);
        (OnAxis(st, ed) ? onAxis_ : edges_).emplace(Key{Bucket(h.key), Offset(h, st)}, edge);
    }

    // Inserts the ring's edges, each as its start vertex at version 0; in key order, so that
    // each goes in next to the last without a search.
    void InsertRing(std::span<const TAcadPoint> ring) {
        const int n = static_cast<int>(ring.size());
        std::vector<std::pair<Key, int>> sorted[2];
        for (int v = 0; v < n; ++v) {
            const TAcadPoint st = ring[v], ed = ring[v + 1 == n ? 0 : v + 1];
            const Heading h = HeadingOf(st, ed);
            sorted[OnAxis(st, ed)].push_back({Key{Bucket(h.key), Offset(h, st)}, v});
        }
        for (const int axis : {0, 1}) {
            std::sort(sorted[axis].begin(), sorted[axis].end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            Edges& edges = axis ? onAxis_ : edges_;
            for (const auto& [key, v] : sorted[axis]) {
                edges.emplace_hint(edges.end(), key, EdgeRef{v, 0});
            }
        }
    }

    // Calls visit(edge) for every edge whose direction lies within kDirectionWindow of a-b's,
    // across the fold at 0 and pi, and whose line lies near a-b's, but those on the axis a-b runs
    // exactly along (and maybe a few more); kDrop forgets the edge, kStop ends the search.
    template <class Visit>
    void ForEachParallel(TAcadPoint a, TAcadPoint b, Visit&& visit) {
        if (ForEachIn(edges_, a, b, visit) && !OnAxis(a, b)) {
            ForEachIn(onAxis_, a, b, visit);
        }
    }

  private:
    struct Key {
        std::int64_t bucket;
        long double offset;
        bool operator<(const Key& o) const {
            return bucket != o.bucket ? bucket < o.bucket : offset < o.offset;
        }
    };
    using Edges = std::multimap<Key, EdgeRef>;

    static bool OnAxis(TAcadPoint a, TAcadPoint b) { return a.x == b.x || a.y == b.y; }
    static std::int64_t Bucket(long double key) {
        return static_cast<std::int64_t>(std::floor(key / kDirectionWindow));
    }
    // Where the line through p in the direction lies, across it, from the box's centre.
    long double Offset(const Heading& h, TAcadPoint p) const {
        return h.cos * (p.y - centreY_) - h.sin * (p.x - centreX_);
    }

    template <class Visit>
    bool ForEachIn(Edges& edges, TAcadPoint a, TAcadPoint b, Visit& visit) const {
        const Heading h = HeadingOf(a, b);
        const long double d = h.key;
        const long double offset = Offset(h, a);
        if (!Range(edges, d - kDirectionWindow, d + kDirectionWindow, offset, visit)) {
            return false;
        }
        // Across the fold the edges run the other way, so their offsets change sign.
        if (d - kDirectionWindow < 0 &&
            !Range(edges, d - kDirectionWindow + kFold, kFold, -offset, visit)) {
            return false;
        }
        if (d + kDirectionWindow >= kFold) {
            return Range(edges, 0, d + kDirectionWindow - kFold, -offset, visit);
        }
        return true;
    }

    template <class Visit>
    bool Range(Edges& edges, long double lo, long double hi, long double offset,
               Visit& visit) const {
        for (std::int64_t bucket = Bucket(lo); bucket <= Bucket(hi); ++bucket) {
            const Key last{bucket, offset + band_};
            for (auto it = edges.lower_bound(Key{bucket, offset - band_});
                 it != edges.end() && !(last < it->first);) {
                switch (visit(it->second)) {
                    case Visited::kStop:
                        return false;
                    case Visited::kDrop:
                        it = edges.erase(it);
                        break;
                    case Visited::kKeep:
                        ++it;
                        break;
                }
            }
        }
        return true;
    }

    long double centreX_, centreY_;
    long double band_;
    Edges edges_;
    Edges onAxis_;  // exactly along x or y
};

// Upward rays that pass clear of every vertex and edge need no walk: each crossing then scores
// two halves or nothing whatever the rounding (as PlainRayHalves argues for one edge), so the
// verdict is the parity of the edges crossing the ray's line above the point. That holds when no
// vertex lies within clearX of the line, no edge crosses it within the margin of the point and
// the ray ends above the polygon; the indexes below say so or give up.
//
// The boundary's edges sit in a segment tree over the slabs between vertex abscissae: a node
// lists the edges spanning all its slabs in their order up the slabs. Edges that cross within a
// node (self-intersecting input) leave it unsure, and the walk decides.
class SlabTree {
  public:
    // drift bounds the rounding of an edge's ordinate at any abscissa it spans.
    SlabTree(std::span<const TAcadPoint> pts, long double drift)
        : drift_(drift),
          twoDrift_(static_cast<double>(2 * drift) *
                    (1 + 4 * std::numeric_limits<double>::epsilon())) {
        const std::size_t n = pts.size();
        // Each vertex's place among the distinct abscissae, from one sort.
        std::vector<int> order(n), rank(n);
        for (std::size_t i = 0; i < n; ++i) {
            order[i] = static_cast<int>(i);
        }
        std::sort(order.begin(), order.end(), [&](int a, int b) { return pts[a].x < pts[b].x; });
        xs_.reserve(n);
        for (const int v : order) {
            if (xs_.empty() || xs_.back() != pts[v].x) {
                xs_.push_back(pts[v].x);
            }
            rank[v] = static_cast<int>(xs_.size()) - 1;
        }
        const int slabs = static_cast<int>(xs_.size()) - 1;
        while (leaves_ < slabs) {
            leaves_ *= 2;
        }
        // Calls place(node) for each node of the edge from vertex i to vertex j.
        const auto nodes = [&](std::size_t i, std::size_t j, auto&& place) {
            int lo = std::min(rank[i], rank[j]) + leaves_;
            int hi = std::max(rank[i], rank[j]) + leaves_;  // one past the last slab
            for (; lo < hi; lo /= 2, hi /= 2) {
                if (lo & 1) {
                    place(lo++);
                }
                if (hi & 1) {
                    place(--hi);
                }
            }
        };
        // An edge takes up to two nodes a level; past a few dozen per vertex on average the
        // walks decide alone rather than the memory run out.
        const std::size_t cap = 48 * n + 4096;
        std::vector<std::pair<int, int>> placed;  // (node, edge)
        placed.reserve(std::min(cap, 16 * n));
        for (std::size_t i = 0; i < n; ++i) {
            const TAcadPoint st = pts[i], ed = pts[(i + 1) % n];
            if (st.x == ed.x) {
                continue;
            }
            const int edge = static_cast<int>(edges_.size());
            edges_.push_back({st.x, st.y, (ed.y - st.y) / (ed.x - st.x)});
            nodes(i, (i + 1) % n, [&](int node) { placed.push_back({node, edge}); });
            if (placed.size() > cap) {
                xs_.clear();
                edges_.clear();
                return;
            }
        }
        first_.assign(2 * leaves_ + 1, 0);
        for (const auto& [node, edge] : placed) {
            ++first_[node + 1];
        }
        for (std::size_t k = 1; k < first_.size(); ++k) {
            first_[k] += first_[k - 1];
        }
        entries_.resize(placed.size());
        edgeOf_.resize(placed.size());
        std::vector<int> fill(first_.begin(), first_.end() - 1);
        for (const auto& [node, edge] : placed) {
            edgeOf_[fill[node]++] = edge;
        }
        unsure_.assign(2 * leaves_, 0);
        left_.assign(2 * leaves_, 0);
        // Each entry by the sum of its ends rounded (ties and near ties fail the check below),
        // beside its place in the node's list; the ends themselves stay apart, in long doubles.
        std::vector<std::pair<double, int>> byKey;
        std::vector<long double> lefts, rights;
        for (int k = 1; k < 2 * leaves_; ++k) {
            const int begin = first_[k], end = first_[k + 1];
            if (begin == end) {
                continue;
            }
            int depth = 0;
            while ((2 << depth) <= k) {
                ++depth;
            }
            const int width = leaves_ >> depth;
            const int lo = (k - (1 << depth)) * width;
            const long double xl = xs_[lo], xr = xs_[lo + width];
            left_[k] = static_cast<double>(xl);
            byKey.clear();
            lefts.clear();
            rights.clear();
            for (int i = begin; i < end; ++i) {
                const int e = edgeOf_[i];
                const long double left = YAt(e, xl), right = YAt(e, xr);
                byKey.push_back({static_cast<double>(left + right), i - begin});
                lefts.push_back(left);
                rights.push_back(right);
            }
            std::sort(byKey.begin(), byKey.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            // Without crossings the byKey holds at both ends; rounding may blur a shared end.
            for (std::size_t i = 0; i + 1 < byKey.size(); ++i) {
                const int u = byKey[i].second, w = byKey[i + 1].second;
                if (lefts[u] > lefts[w] + 2 * drift || rights[u] > rights[w] + 2 * drift) {
                    unsure_[k] = 1;
                    break;
                }
            }
            const std::vector<int> edges(edgeOf_.begin() + begin, edgeOf_.begin() + end);
            for (std::size_t i = 0; i < byKey.size(); ++i) {
                const int u = byKey[i].second;
                entries_[begin + i] = {static_cast<double>(lefts[u]),
                                       static_cast<double>(edges_[edges[u]].slope)};
                edgeOf_[begin + i] = edges[u];
            }
        }
    }

    // The slab holding x with both its sides farther than clear from x, or -1 (always when the
    // tree would have been too big).
    int SlabOf(long double x, long double clear) const {
        const int s =
            static_cast<int>(std::upper_bound(xs_.begin(), xs_.end(), x) - xs_.begin()) - 1;
        if (s < 0 || s + 1 >= static_cast<int>(xs_.size()) || !(x - xs_[s] > clear) ||
            !(xs_[s + 1] - x > clear)) {
            return -1;
        }
        return s;
    }

    // Whether an odd count of edges crosses the line x = p.x above p, p.x lying in slab; -1 when
    // an edge crosses it within margin of p or the order of a node is unsure. Through each node
    // the ordinates at p.x may stray from the order by twice the drift per place, so margin must
    // cover that times the node's size on top of the margin each edge needs. The search runs in
    // doubles; only the two edges it ends between are measured in long doubles.
    int Parity(TAcadPoint p, int slab, long double margin) const {
        int count = 0;
        const double px = static_cast<double>(p.x), py = static_cast<double>(p.y);
        for (int k = slab + leaves_; k >= 1; k /= 2) {
            const int begin = first_[k], end = first_[k + 1];
            if (begin == end) {
                continue;
            }
            if (unsure_[k]) {
                return -1;
            }
            const double dx = px - left_[k];
            int below = begin - 1, above = end;
            while (above - below > 1) {
                const int mid = below + (above - below) / 2;
                const Entry& e = entries_[mid];
                (e.left + dx * e.slope < py ? below : above) = mid;
            }
            const auto beyond = [&](int i, long double side) {
                // Past p.y + side in side's direction; in doubles unless their rounding could
                // tell otherwise.
                const Entry& e = entries_[i];
                const double y = e.left + dx * e.slope;
                const double rounding =
                    4 * std::numeric_limits<double>::epsilon() *
                    (std::fabs(e.left) + std::fabs(e.slope) * (std::fabs(px) + std::fabs(dx)) +
                     std::fabs(y));
                // Settled in doubles alone when even their rounding of p.y, the side and the
                // difference leaves no doubt.
                const double sideD = static_cast<double>(side);
                const double gapD = (y - py - sideD) * (side < 0 ? -1 : 1);
                const double slop = rounding + twoDrift_ +
                                    4 * std::numeric_limits<double>::epsilon() *
                                        (std::fabs(y) + std::fabs(py) + std::fabs(sideD));
                if (gapD > slop) {
                    return true;
                }
                if (gapD < -slop) {
                    return false;
                }
                // The stored ordinate and slope each carry the drift of the long doubles.
                const long double off = rounding + 2 * drift_;
                const long double gap = (y - p.y - side) * (side < 0 ? -1 : 1);
                if (gap > off) {
                    return true;
                }
                if (gap < -off) {
                    return false;
                }
                const long double exact = YAt(edgeOf_[i], p.x);
                return side < 0 ? exact < p.y + side : exact > p.y + side;
            };
            if ((below >= begin && !beyond(below, -margin)) ||
                (above < end && !beyond(above, margin))) {
                return -1;
            }
            count += end - above;
        }
        return count & 1;
    }

  private:
    struct Edge {
        long double sx, sy, slope;
    };
    // A node's edge rounded for the search: its ordinate at the node's left end, its slope.
    struct Entry {
        double left, slope;
    };
    long double YAt(int edge, long double x) const {
        const Edge& e = edges_[edge];
        return e.sy + (x - e.sx) * e.slope;
    }

    std::vector<long double> xs_;  // the vertex abscissae, sorted, once each
    int leaves_ = 1;
    std::vector<Edge> edges_;
    std::vector<int> first_;  // node k holds entries_[first_[k]] up to entries_[first_[k + 1]]
    std::vector<Entry> entries_;
    std::vector<int> edgeOf_;   // beside each entry
    std::vector<double> left_;  // each node's left end
    std::vector<char> unsure_;
    long double drift_;
    double twoDrift_;  // twice the drift, rounded up
};

// The triangles cut off the working ring, by the grid cells they pass over. Each cut swaps two
// edges for the third side of their triangle, and crossings add up modulo two, so the working
// ring's parity on a ray is the boundary's plus that of the triangles cut; a triangle away from
// the point adds an even count. Grids of cells doubling in size take each triangle in the finest
// where it covers a few cells; cuts of a simple outline do not overlap, so few share a cell.
// Past a bound (overlapping input) the index gives up and the walk decides.
class CutTriangles {
  public:
    CutTriangles(long double minX, long double minY, long double maxX, long double maxY,
                 std::size_t vertices)
        : minX_(static_cast<double>(minX)),
          minY_(static_cast<double>(minY)),
          budget_(64 * vertices + 1024) {
        const double width = static_cast<double>(maxX - minX);
        const double height = static_cast<double>(maxY - minY);
        double cell = std::sqrt(width * height / static_cast<double>(vertices));
        if (!(cell > 0)) {
            cell = std::max({width, height, 1.0}) / std::sqrt(static_cast<double>(vertices));
        }
        const auto count = [&](double extent) { return std::floor(extent / cell) + 1; };
        while (count(width) * count(height) > 2.0 * static_cast<double>(vertices) + 16) {
            cell *= 1.5;
        }
        for (;; cell *= 2) {
            Grid& grid = grids_.emplace_back();
            grid.cell = cell;
            grid.perCell = 1 / cell;
            grid.cols = static_cast<int>(count(width));
            grid.rows = static_cast<int>(count(height));
            grid.cells.resize(static_cast<std::size_t>(grid.cols) * grid.rows);
            if (grid.cols <= 2 && grid.rows <= 2) {
                break;
            }
        }
    }

    // Lists the triangle in every cell holding a point within margin of it in x and in y.
    void Add(TAcadPoint u, TAcadPoint v, TAcadPoint w, long double margin) {
        if (gaveUp_) {
            return;
        }
        const int id = static_cast<int>(triangles_.size());
        triangles_.push_back({u, v, w});
        const Flat flat{
            {static_cast<double>(u.x), static_cast<double>(v.x), static_cast<double>(w.x)},
            {static_cast<double>(u.y), static_cast<double>(v.y), static_cast<double>(w.y)},
            static_cast<double>(margin)};
        for (std::size_t level = 0; level < grids_.size(); ++level) {
            Grid& grid = grids_[level];
            int cells = 0;
            const bool last = level + 1 == grids_.size();
            const bool fits = Cover(grid, flat, [&](int, int r0, int r1) {
                cells += r1 - r0 + 1;
                return last || cells <= kFew;
            });
            if (!fits) {
                continue;
            }
            if (static_cast<std::size_t>(cells) > budget_) {
                gaveUp_ = true;
                return;
            }
            budget_ -= static_cast<std::size_t>(cells);
            Cover(grid, flat, [&](int c, int r0, int r1) {
                for (int r = r0; r <= r1; ++r) {
                    grid.cells[static_cast<std::size_t>(c) * grid.rows + r].push_back(id);
                }
                return true;
            });
            return;
        }
    }

    // Whether an odd count of the triangles' sides crosses the line x = p.x above p; -1 when
    // one crosses it within margin of p, or when more than kMany triangles lie about p (as at
    // the hub of a fan), where the walk along the ray is the cheaper. No vertex may share p.x.
    int Parity(TAcadPoint p, long double margin) const {
        if (gaveUp_) {
            return -1;
        }
        int count = 0;
        std::size_t seen = 0;
        const double px = static_cast<double>(p.x), py = static_cast<double>(p.y);
        for (const Grid& grid : grids_) {
            const std::size_t cell =
                static_cast<std::size_t>(Slot(px, minX_, grid.perCell, grid.cols)) * grid.rows +
                Slot(py, minY_, grid.perCell, grid.rows);
            seen += grid.cells[cell].size();
            if (seen > kMany) {
                return -1;
            }
            for (const int id : grid.cells[cell]) {
                const TAcadPoint* t = triangles_[id].corner;
                for (int i = 0; i < 3; ++i) {
                    const TAcadPoint a = t[i], b = t[(i + 1) % 3];
                    if ((a.x < p.x) == (b.x < p.x)) {
                        continue;
                    }
                    const long double y = a.y + (p.x - a.x) * ((b.y - a.y) / (b.x - a.x));
                    if (!(std::fabs(y - p.y) > margin)) {
                        return -1;
                    }
                    count += y > p.y;
                }
            }
        }
        return count & 1;
    }

  private:
    // Cells a triangle may cover in any grid but the coarsest.
    static constexpr int kFew = 32;
    static constexpr std::size_t kMany = 48;

    struct Triangle {
        TAcadPoint corner[3];
    };
    struct Flat {
        double x[3], y[3];
        double margin;
    };
    struct Grid {
        double cell = 1, perCell = 1;
        int cols = 1;
        int rows = 1;
        std::vector<std::vector<int>> cells;
    };

    static int Slot(double v, double origin, double perCell, int count) {
        const double k = (v - origin) * perCell;
        if (!(k > 0)) {
            return 0;
        }
        return k >= count ? count - 1 : static_cast<int>(k);
    }

    // Calls visit(column, firstRow, lastRow) for each column the triangle widened by the margin
    // covers, with the rows its part over the column covers, until visit returns false.
    template <class Visit>
    bool Cover(const Grid& grid, const Flat& t, Visit&& visit) const {
        const double m = t.margin;
        const double x0 = std::min({t.x[0], t.x[1], t.x[2]}) - m;
        const double x1 = std::max({t.x[0], t.x[1], t.x[2]}) + m;
        const int c0 = Slot(x0, minX_, grid.perCell, grid.cols);
        const int c1 = Slot(x1, minX_, grid.perCell, grid.cols);
        for (int c = c0; c <= c1; ++c) {
            const double xa = c == c0 ? x0 : minX_ + c * grid.cell - m;
            const double xb = c == c1 ? x1 : minX_ + (c + 1) * grid.cell + m;
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (int i = 0; i < 3; ++i) {
                const double ax = t.x[i], ay = t.y[i], bx = t.x[(i + 1) % 3], by = t.y[(i + 1) % 3];
                double t0 = 0, t1 = 1;
                if (ax != bx) {
                    const double ta = (xa - ax) / (bx - ax), tb = (xb - ax) / (bx - ax);
                    t0 = std::max(0.0, std::min(ta, tb));
                    t1 = std::min(1.0, std::max(ta, tb));
                } else if (ax < xa || ax > xb) {
                    continue;
                }
                if (t0 > t1) {
                    continue;
                }
                for (const double f : {t0, t1}) {
                    const double y = ay + f * (by - ay);
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                }
            }
            if (lo <= hi && !visit(c, Slot(lo - m, minY_, grid.perCell, grid.rows),
                                   Slot(hi + m, minY_, grid.perCell, grid.rows))) {
                return false;
            }
        }
        return true;
    }

    double minX_, minY_;
    std::vector<Grid> grids_;
    std::vector<Triangle> triangles_;
    std::size_t budget_;  // cell entries left
    bool gaveUp_ = false;
};

class IndexedEarCutter {
  public:
    IndexedEarCutter(std::span<const TAcadPoint> boundary, double viewSize, long double minX,
                     long double minY, long double maxX, long double maxY, long double magnitude);
    Triangulation Run(const DiagonalSink& onDiagonal);
    void IndexClearRays();

  private:
    // Edges an index holds: the boundary's, or the diagonals cut since.
    struct EdgeSet {
        EdgeGrid grid;
        DirectionIndex directions;
        std::vector<std::uint64_t> seen;  // query stamp per edge id
    };

    static EdgeSet NewEdgeSet(std::span<const TAcadPoint> pts, long double minX, long double minY,
                              long double maxX, long double maxY, double slack);
    void Pass(const DiagonalSink& onDiagonal, Triangulation& result);
    bool IsValidDiagonal(TAcadPoint a, TAcadPoint c);
    // Where p lies, by walks along the ray: kInside when inside both the working ring and the
    // boundary.
    int Inside(TAcadPoint p);
    // Where p lies by the indexes of clear rays, as Inside says it; -1 when the ray may not be
    // clear.
    int InsideByParity(TAcadPoint p) const;
    // Whether a-b crosses an edge of the working ring or of the boundary.
    bool Crosses(TAcadPoint a, TAcadPoint b);
    // What the edge scores on the upward ray from (px, py) when its place alone decides it;
    // -1 when the exact test must.
    int PlainRayHalves(const GridEntry& entry, double px, double py) const;
    // The current end vertex of an entry's edge, or -1 when the entry is stale.
    int EndOf(const EdgeSet& set, EdgeRef edge) const;
    void Skip(int tip);
    void ClearSkips();
    void Remove(TAcadPoint p);
    double Deviation(int v) const;
    void InsertWorkingEdge(int v);

    std::span<const TAcadPoint> points_;
    int nVert_;
    double rayLength_;
    double slack_;

    // The working polygon: a ring in boundary order.
    std::vector<int> next_, prev_;
    std::vector<char> alive_;
    std::vector<int> version_;  // bumped whenever a vertex starts a new edge
    int head_ = 0;
    int nWork_;

    std::vector<double> deviation_;
    TipTree tips_;
    std::vector<char> skipped_;
    std::vector<int> skippedList_;
    // Per vertex whether no other vertex lies at its place, once a skip has looked.
    enum : char { kUnknown, kAlone, kNotAlone };
    std::vector<char> alone_;
    VertexBuckets buckets_;

    // The working ring's edges are the boundary's still at version 0 (their start vertex alive
    // and never given a new edge) and the diagonals since cut, which alone have a set of their
    // own: the boundary's index serves both polygons.
    EdgeSet boundary_, diagonals_;
    std::uint64_t query_ = 0;

    // For rays clear of everything: how far their line keeps from every vertex, how far each
    // crossing keeps from the ray's ends, and the box and magnitude the indexes are built from.
    long double clearX_;
    long double rayMargin_;
    long double minX_, minY_, maxX_, maxY_, magnitude_;
    // Built once the walks along the rays prove long (spikes crossed by the hundred): till then
    // the triangles cut are only kept.
    std::optional<SlabTree> slabs_;
    std::optional<CutTriangles> cuts_;
    std::vector<TAcadTriangle> cut_;
    long long walks_ = 0, walked_ = 0;  // rays walked and entries they visited

    // The last diagonal tried and its verdict, good until a vertex leaves the ring: once every
    // tip is skipped, each pass tries the same diagonal again until the pass cap.
    std::uint64_t removals_ = 0;
    // Whether the last verdict found the midpoint outside the boundary; per vertex, the
    // neighbours with which its diagonal's midpoint was so found.
    bool lastOutsideBoundary_ = false;
    std::vector<int> outsideA_, outsideC_;
    std::uint64_t lastRemovals_ = ~std::uint64_t{0};
    TAcadPoint lastA_{}, lastC_{};
    bool lastValid_ = false;
};

IndexedEarCutter::EdgeSet IndexedEarCutter::NewEdgeSet(std::span<const TAcadPoint> pts,
                                                       long double minX, long double minY,
                                                       long double maxX, long double maxY,
                                                       double slack) {
    const std::size_t n = pts.size();
    long double perimeter = 0;
    for (std::size_t i = 0; i < n; ++i) {
        perimeter += geom::PointDistance(pts[i], pts[(i + 1) % n]);
    }
    // About one edge per cell along the outline, but no more cells than a few per vertex; long
    // edges (spikes) may cross a few cells each rather than crowd thousands into one.
    const long double fine = std::sqrt((maxX - minX) * (maxY - minY) / (2 * n));
    long double cell = std::max(std::min(perimeter / n, 4 * fine), fine);
    if (!(cell > 0)) {
        cell = 1;
    }
    return {
        EdgeGrid(static_cast<double>(minX), static_cast<double>(minY), static_cast<double>(maxX),
                 static_cast<double>(maxY), static_cast<double>(cell), 4 * n + 16, slack),
        DirectionIndex((minX + maxX) / 2, (minY + maxY) / 2, std::hypot(maxX - minX, maxY - minY),
                       slack),
        std::vector<std::uint64_t>(n, 0)};
}

IndexedEarCutter::IndexedEarCutter(std::span<const TAcadPoint> boundary, double viewSize,
                                   long double minX, long double minY, long double maxX,
                                   long double maxY, long double magnitude)
    : points_(boundary),
      nVert_(static_cast<int>(boundary.size())),
      rayLength_(10 * viewSize),
      slack_(static_cast<double>(
          CrossingSlack(std::hypot(maxX - minX, maxY - minY), magnitude, boundary.size()))),
      next_(nVert_),
      prev_(nVert_),
      alive_(nVert_, 1),
      version_(nVert_, 0),
      nWork_(nVert_),
      deviation_(nVert_),
      tips_({}),
      skipped_(nVert_, 0),
      alone_(nVert_, kUnknown),
      buckets_(boundary),
      boundary_(NewEdgeSet(boundary, minX, minY, maxX, maxY, slack_)),
      diagonals_(boundary_),  // both empty yet
      clearX_(kPointTolerance + 2 * slack_ + 1e-9L * (maxX - minX)),
      // Each crossing needs PlainRayHalves's margin; an ordinate found in long doubles strays by
      // the drift, and the order of a slab's edges by twice that per edge.
      rayMargin_(2 * slack_ + 1e-9L * rayLength_ +
                 (1 + 4 * static_cast<long double>(nVert_)) * OrdinateDrift(magnitude)),
      minX_(minX),
      minY_(minY),
      maxX_(maxX),
      maxY_(maxY),
      magnitude_(magnitude),
      outsideA_(nVert_, -1),
      outsideC_(nVert_, -1) {
    for (int v = 0; v < nVert_; ++v) {
        next_[v] = (v + 1) % nVert_;
        prev_[v] = (v + nVert_ - 1) % nVert_;
    }
    for (int v = 0; v < nVert_; ++v) {
        deviation_[v] = Deviation(v);
        const TAcadPoint st = points_[v], ed = points_[next_[v]];
        boundary_.grid.Insert({v, 0}, st, ed);
    }
    boundary_.directions.InsertRing(points_);
    tips_ = TipTree(deviation_);
}

void IndexedEarCutter::IndexClearRays() {
    slabs_.emplace(points_, OrdinateDrift(magnitude_));
    cuts_.emplace(minX_, minY_, maxX_, maxY_, points_.size());
    for (const TAcadTriangle& t : cut_) {
        cuts_->Add(t.p1, t.p2, t.p3, rayMargin_);
    }
    cut_.clear();
}

Triangulation IndexedEarCutter::Run(const DiagonalSink& onDiagonal) {
    Triangulation result;
    result.triangles.reserve(nVert_ - 2);
    const long long passCap = 4LL * nVert_;
    while (nWork_ != 3 && result.passes != passCap) {
        Pass(onDiagonal, result);
        ++result.passes;
    }
    if (nWork_ == 3) {
        const int a = head_, b = next_[a], c = next_[b];
        result.triangles.push_back(TAcadTriangle{points_[a], points_[b], points_[c]});
        result.ok = true;
    }
    return result;
}

void IndexedEarCutter::Pass(const DiagonalSink& onDiagonal, Triangulation& result) {
    const auto accept = [&](TAcadPoint from, TAcadPoint tip, TAcadPoint to) {
        if (onDiagonal) {
            onDiagonal(from, to);
        }
        result.triangles.push_back(TAcadTriangle{from, tip, to});
    };

    const int best = tips_.Best();
    const int b = best >= 0 ? best : prev_[head_];  // all skipped: the last vertex
    const int a = prev_[b], c = next_[b];
    const TAcadPoint pa = points_[a], pb = points_[b], pc = points_[c];
    if (nWork_ <= 3) {
        return;
    }
    // The boundary never changes, so a tip whose diagonal's midpoint lay outside it is turned
    // down again at once for as long as it has the same neighbours.
    if ((outsideA_[b] == a && outsideC_[b] == c) || !IsValidDiagonal(pa, pc)) {
        if (lastOutsideBoundary_) {
            outsideA_[b] = a;
            outsideC_[b] = c;
        }
        Skip(b);
        return;
    }
    ClearSkips();
    accept(pa, pb, pc);

    const TAcadPoint w[4] = {points_[prev_[a]], pa, pc, points_[next_[c]]};
    const long double a1 = geom::VertexAngle(w[0], w[1], w[2]);
    const long double a2 = geom::VertexAngle(w[1], w[2], w[3]);
    Remove(pb);
    const bool towardA = std::fabs(a2 - kTargetAngle) > std::fabs(a1 - kTargetAngle);
    const TAcadPoint q0 = towardA ? w[0] : w[3];
    const TAcadPoint q1 = towardA ? w[1] : w[2];
    const TAcadPoint q2 = towardA ? w[2] : w[1];
    const TAcadPoint q3 = towardA ? w[3] : w[0];

    if (nWork_ <= 3 || !IsValidDiagonal(q0, q2)) {
        return;
    }
    accept(q0, q1, q2);
    Remove(q1);

    if (nWork_ <= 3 || !IsValidDiagonal(q0, q3)) {
        return;
    }
    accept(q0, q2, q3);
    Remove(q2);
}

bool IndexedEarCutter::IsValidDiagonal(TAcadPoint a, TAcadPoint c) {
    if (removals_ == lastRemovals_ && a == lastA_ && c == lastC_) {
        return lastValid_;
    }
    const TAcadPoint m = geom::MidPoint(a, c);
    const int known = slabs_ ? InsideByParity(m) : -1;
    const int place = known >= 0 ? known : Inside(m);
    const bool inside = place == kInside;
    lastOutsideBoundary_ = place == kOutsideBoundary;
    // Walks of over 64 entries on average (past a start that may be long) cost more than the
    // indexes.
    if (!slabs_ && walked_ > 64 * walks_ + 4LL * nVert_ + 1024) {
        IndexClearRays();
    }
    // A boundary edge that is also the ring's is tried once, for both polygons.
    lastValid_ = inside && !Crosses(a, c);
    lastRemovals_ = removals_;
    lastA_ = a;
    lastC_ = c;
    return lastValid_;
}

int IndexedEarCutter::EndOf(const EdgeSet& set, EdgeRef edge) const {
    if (&set == &boundary_) {
        return edge.id + 1 == nVert_ ? 0 : edge.id + 1;
    }
    return alive_[edge.id] && version_[edge.id] == edge.version ? next_[edge.id] : -1;
}

int IndexedEarCutter::Inside(TAcadPoint p) {
    const TAcadPoint rayEnd{p.x, p.y + rayLength_, p.z};
    // Only the ray's x is exact; its reach along y is widened like the grid's.
    const FlatBox ray = FlatBox::Of(p, rayEnd);
    const FlatBox column{ray.minX - slack_, ray.minY - 2 * slack_, ray.maxX + slack_,
                         ray.maxY + 2 * slack_};
    const double px = static_cast<double>(p.x), py = static_cast<double>(p.y);
    long long boundaryHalves = 0, ringHalves = 0;
    ++query_;
    walks_ += 2;
    const auto away = [&](const FlatBox& box) { return !box.Near(column, 0); };
    // What an entry's edge scores, or -1 when it was seen or lies away from the ray.
    const auto score = [&](EdgeSet& set, const GridEntry& entry, int end) {
        const EdgeRef edge = entry.edge;
        if (!entry.Box().Near(column, 0) || set.seen[edge.id] == query_) {
            return -1;
        }
        set.seen[edge.id] = query_;
        const int plain = PlainRayHalves(entry, px, py);
        return plain >= 0 ? plain : RayCrossingHalves(p, rayEnd, points_[edge.id], points_[end]);
    };
    boundary_.grid.ForEachAlong(p, rayEnd, away, [&](const GridEntry& entry) {
        ++walked_;
        const int id = entry.edge.id;
        const int halves = score(boundary_, entry, EndOf(boundary_, entry.edge));
        if (halves > 0) {
            boundaryHalves += halves;
            if (alive_[id] && version_[id] == 0) {
                ringHalves += halves;
            }
        }
        return Visited::kKeep;
    });
    diagonals_.grid.ForEachAlong(p, rayEnd, away, [&](const GridEntry& entry) {
        ++walked_;
        const int end = EndOf(diagonals_, entry.edge);
        if (end < 0) {
            return Visited::kDrop;
        }
        ringHalves += std::max(0, score(diagonals_, entry, end));
        return Visited::kKeep;
    });
    if (!IsInsideCount(boundaryHalves)) {
        return kOutsideBoundary;
    }
    return IsInsideCount(ringHalves) ? kInside : kOutsideRing;
}

int IndexedEarCutter::InsideByParity(TAcadPoint p) const {
    if (!(maxY_ - p.y + 2 * rayMargin_ < rayLength_)) {
        return -1;
    }
    const int slab = slabs_->SlabOf(p.x, clearX_);
    if (slab < 0) {
        return -1;
    }
    const int boundary = slabs_->Parity(p, slab, rayMargin_);
    if (boundary != 1) {
        return boundary < 0 ? -1 : kOutsideBoundary;
    }
    const int cut = cuts_->Parity(p, rayMargin_);
    return cut < 0 ? -1 : cut == 0 ? kInside : kOutsideRing;
}

// RayCrossingHalves is exact on the ray's x (its x difference is 0): the crossing it computes is
// at px, its parameter along the edge (px - sx) / (ex - sx), and its place up the ray within
// 6u*G of the true one. An edge whose ends lie beyond the tolerance and twice the slack on either
// side of px, crossing px farther than twice the slack from p and from the ray's end, therefore
// scores 2 (or 0 below p) whatever the rounding; the rest are left to the exact test. The extra
// 1e-9 terms keep both parameters clear of IntersectLines's 1e-12 bounds on any scale.
int IndexedEarCutter::PlainRayHalves(const GridEntry& entry, double px, double py) const {
    const double fromStart = entry.sx - px;
    const double fromEnd = entry.ex - px;
    const double clear =
        static_cast<double>(kPointTolerance) + 2 * slack_ + 1e-9 * std::fabs(entry.ex - entry.sx);
    if (!((fromStart > clear && fromEnd < -clear) || (fromStart < -clear && fromEnd > clear))) {
        return -1;
    }
    const double above =
        entry.sy + (px - entry.sx) * (entry.ey - entry.sy) / (entry.ex - entry.sx) - py;
    const double margin = 2 * slack_ + 1e-9 * rayLength_;
    if (above < -margin) {
        return 0;
    }
    return above > margin && rayLength_ - above > margin ? 2 : -1;
}

bool IndexedEarCutter::Crosses(TAcadPoint a, TAcadPoint b) {
    const FlatBox segment = FlatBox::Of(a, b);
    // Sides of a-b's line, with the band of twice the slack around it as neither.
    const double ax = static_cast<double>(a.x), ay = static_cast<double>(a.y);
    const double dx = static_cast<double>(b.x) - ax, dy = static_cast<double>(b.y) - ay;
    const double band = 2 * slack_ * std::hypot(dx, dy);
    const auto cross = [&](double x, double y) { return (x - ax) * dy - (y - ay) * dx; };
    const auto side = [&](double x, double y) {
        const double c = cross(x, y);
        return c > band ? 1 : c < -band ? -1 : 0;
    };
    // The cross product grows with x when dy > 0 and with y when dx < 0: a box's least and
    // greatest values lie at these corners.
    const bool leastAtMinX = dy >= 0, leastAtMinY = dx <= 0;
    bool crosses = false;
    ++query_;
    const auto test = [&](EdgeSet& set, EdgeRef edge, TAcadPoint st, TAcadPoint ed) {
        set.seen[edge.id] = query_;
        if (SegmentCrossesEdge(a, b, st, ed)) {
            crosses = true;
            return Visited::kStop;
        }
        return Visited::kKeep;
    };
    // Edges from the grid are tried only when they come near a-b: an edge wholly beyond the band
    // on one side cannot be reported crossing unless near parallel to it.
    // A cell whose box lies near a-b but wholly beyond the band on one side holds no edge the
    // per-entry test below would try: every entry's ends lie in that box.
    const auto away = [&](const FlatBox& box) {
        if (!box.Near(segment, 2 * slack_)) {
            return true;
        }
        const double least =
            cross(leastAtMinX ? box.minX : box.maxX, leastAtMinY ? box.minY : box.maxY);
        const double greatest =
            cross(leastAtMinX ? box.maxX : box.minX, leastAtMinY ? box.maxY : box.minY);
        return least > band || greatest < -band;
    };
    const auto entryIn = [&](EdgeSet* set) {
        return [&, set](const GridEntry& entry) {
            const EdgeRef edge = entry.edge;
            const int end = EndOf(*set, edge);
            if (end < 0) {
                return Visited::kDrop;
            }
            if (!entry.Box().Near(segment, 2 * slack_)) {
                return Visited::kKeep;
            }
            const int stSide = side(entry.sx, entry.sy);
            if ((stSide != 0 && stSide == side(entry.ex, entry.ey)) ||
                set->seen[edge.id] == query_) {
                return Visited::kKeep;
            }
            return test(*set, edge, points_[edge.id], points_[end]);
        };
    };
    // Both sets' grids share their cells (the diagonals' began as a copy of the boundary's).
    boundary_.grid.ForEachAlongWith(diagonals_.grid, a, b, away, entryIn(&boundary_),
                                    entryIn(&diagonals_));
    // Those near parallel may be reported crossing from farther away: all of them are tried.
    for (EdgeSet* set : {&diagonals_, &boundary_}) {
        if (crosses) {
            break;
        }
        set->directions.ForEachParallel(a, b, [&](EdgeRef edge) {
            const int end = EndOf(*set, edge);
            if (end < 0) {
                return Visited::kDrop;
            }
            if (set->seen[edge.id] == query_) {
                return Visited::kKeep;
            }
            return test(*set, edge, points_[edge.id], points_[end]);
        });
    }
    return crosses;
}

// The skip list holds points, not vertices: a skipped tip rules out every vertex at its place.
void IndexedEarCutter::Skip(int tip) {
    const auto skip = [&](int v) {
        if (alive_[v] && !skipped_[v]) {
            skipped_[v] = 1;
            skippedList_.push_back(v);
            tips_.Set(v, kNoTip);
        }
    };
    // Most tips share their place with no other vertex, and the same tips come up again and
    // again: that is looked up once.
    if (alone_[tip] == kAlone) {
        skip(tip);
        return;
    }
    const TAcadPoint p = points_[tip];
    int matches = 0;
    buckets_.ForEachNear(p, [&](int v) {
        const TAcadPoint q = points_[v];
        if (std::fabs(q.x - p.x) < kPointTolerance && std::fabs(q.y - p.y) < kPointTolerance) {
            ++matches;
            skip(v);
        }
    });
    alone_[tip] = matches == 1 ? kAlone : kNotAlone;
}

// No vertex leaves the ring while the skip list is filled, so the cached deviations still hold.
void IndexedEarCutter::ClearSkips() {
    for (const int v : skippedList_) {
        skipped_[v] = 0;
    }
    tips_.SetAll(skippedList_, [&](int v) { return alive_[v] ? deviation_[v] : kNoTip; });
    skippedList_.clear();
}

// Like RemovePoint on the array: the first vertex in working order at p's place.
void IndexedEarCutter::Remove(TAcadPoint p) {
    int victim = -1;
    buckets_.ForEachNear(p, [&](int v) {
        const TAcadPoint q = points_[v];
        if (alive_[v] && (victim < 0 || v < victim) && std::fabs(q.x - p.x) < kPointTolerance &&
            std::fabs(q.y - p.y) < kPointTolerance) {
            victim = v;
        }
    });
    if (victim < 0) {
        return;
    }
    const int before = prev_[victim], after = next_[victim];
    if (cuts_) {
        cuts_->Add(points_[before], points_[victim], points_[after], rayMargin_);
    } else {
        cut_.push_back({points_[before], points_[victim], points_[after]});
    }
    next_[before] = after;
    prev_[after] = before;
    alive_[victim] = 0;
    ++removals_;
    tips_.Set(victim, kNoTip);
    if (head_ == victim) {
        head_ = after;
    }
    --nWork_;
    for (const int v : {before, after}) {
        deviation_[v] = Deviation(v);
        tips_.Set(v, skipped_[v] ? kNoTip : deviation_[v]);
    }
    ++version_[before];
    InsertWorkingEdge(before);
}

double IndexedEarCutter::Deviation(int v) const {
    const double angle = geom::VertexAngle(points_[prev_[v]], points_[v], points_[next_[v]]);
    return static_cast<double>(std::fabs(angle - kTargetAngle));
}

void IndexedEarCutter::InsertWorkingEdge(int v) {
    const TAcadPoint st = points_[v], ed = points_[next_[v]];
    diagonals_.grid.Insert({v, version_[v]}, st, ed);
    diagonals_.directions.Insert({v, version_[v]}, st, ed);
}

}  // namespace

bool TriangulateIndexed(std::span<const TAcadPoint> boundary, double viewSize,
                        const DiagonalSink& onDiagonal, Triangulation& result,
                        bool clearRaysFromStart) {
    // Below four vertices the plain procedure does next to nothing.
    if (boundary.size() < 4 || boundary.size() > (1u << 28) || !std::isfinite(10 * viewSize)) {
        return false;
    }
    long double minX = boundary[0].x, minY = boundary[0].y;
    long double maxX = minX, maxY = minY, magnitude = 0;
    for (const TAcadPoint& p : boundary) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kMaxCoordinate ||
            std::fabs(p.y) > kMaxCoordinate) {
            return false;
        }
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
        magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
    }
    IndexedEarCutter cutter(boundary, viewSize, minX, minY, maxX, maxY, magnitude);
    if (clearRaysFromStart) {
        cutter.IndexClearRays();
    }
    result = cutter.Run(onDiagonal);
    return true;
}

}  // namespace division::detail
