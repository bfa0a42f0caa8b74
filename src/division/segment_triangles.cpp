// Triangles closed by three segments, found through a hash of segment ends.
#include "division/segment_triangles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "division/cell_map.h"
#include "geom/geometry.h"

namespace division {
namespace {

// Cells are many tolerances wide, so that an end mostly looks in its own cell alone: a neighbour
// is looked in only when the end lies within the tolerance (and a margin) of their common edge.
// In extended precision, as the coordinates are: the quotient's rounding stays far below a cell.
constexpr long double kCellSize = 64 * static_cast<long double>(kEndTolerance);
constexpr long double kReach = 1.0L / 64 + 0.05L;
// Cell numbers are clamped here; clamping keeps neighbours neighbours, and coordinates this far
// out meet only their own kind.
constexpr long double kCellLimit = 4.0e18L;

struct EndEntry {
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    int segment = 0;
};

bool Before(const EndEntry& l, const EndEntry& r) {
    if (l.cx != r.cx) {
        return l.cx < r.cx;
    }
    if (l.cy != r.cy) {
        return l.cy < r.cy;
    }
    return l.segment < r.segment;
}

std::int64_t CellNumber(long double coordinate) {
    const long double quotient = std::floor(coordinate / kCellSize);
    return static_cast<std::int64_t>(std::clamp(quotient, -kCellLimit, kCellLimit));
}

// Where the fraction says little, every neighbour is looked in.
CellSpan SpanOf(long double coordinate) {
    return CellSpanOf(coordinate, kCellSize, kReach)
        .value_or(CellSpan{CellNumber(coordinate), -1, 1});
}

bool Finite(const geom::TAcadPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The segments with an end near a point, by the cells around it.
class EndIndex {
  public:
    explicit EndIndex(std::span<const geom::TAcadLine> segments) {
        entries_.reserve(segments.size() * 2);
        for (int s = 0; s < static_cast<int>(segments.size()); ++s) {
            for (const geom::TAcadPoint& end : {segments[s].st, segments[s].ed}) {
                // An end that is not finite meets nothing: every comparison with it fails.
                if (Finite(end)) {
                    entries_.push_back({CellNumber(end.x), CellNumber(end.y), s});
                }
            }
        }
        std::sort(entries_.begin(), entries_.end(), Before);
        // One hash probe per cell: a binary search over all ends missed the cache at every step
        // and took most of the time on large selections.
        // Sized for the cells, not the ends: a smaller table stays in the cache.
        std::size_t cells = entries_.empty() ? 0 : 1;
        for (std::size_t e = 1; e < entries_.size(); ++e) {
            cells += entries_[e].cx != entries_[e - 1].cx || entries_[e].cy != entries_[e - 1].cy;
        }
        cells_.Reserve(cells);
        for (std::size_t begin = 0; begin < entries_.size();) {
            std::size_t end = begin + 1;
            while (end < entries_.size() && entries_[end].cx == entries_[begin].cx &&
                   entries_[end].cy == entries_[begin].cy) {
                ++end;
            }
            cells_.TryEmplace({entries_[begin].cx, entries_[begin].cy},
                              Range{static_cast<int>(begin), static_cast<int>(end)});
            begin = end;
        }
    }

    // Appends the segments above `after` with an end in the cells around p; repeats possible.
    void Near(const geom::TAcadPoint& p, int after, std::vector<int>& out) const {
        if (!Finite(p)) {
            return;
        }
        const CellSpan sx = SpanOf(p.x);
        const CellSpan sy = SpanOf(p.y);
        for (std::int64_t x = sx.cell + sx.first; x <= sx.cell + sx.last; ++x) {
            for (std::int64_t y = sy.cell + sy.first; y <= sy.cell + sy.last; ++y) {
                const Range* cell = cells_.Find({x, y});
                if (cell == nullptr) {
                    continue;
                }
                const auto first = entries_.begin() + cell->begin;
                const auto last = entries_.begin() + cell->end;
                for (auto it = std::upper_bound(
                         first, last, after,
                         [](int value, const EndEntry& entry) { return value < entry.segment; });
                     it != last; ++it) {
                    out.push_back(it->segment);
                }
            }
        }
    }

    // Every segment once, those with an end in the same cell together (cells in order), those
    // with no finite end last: segments that meet lie near each other in this order.
    std::vector<int> SpatialOrder(int count) const {
        std::vector<int> order;
        order.reserve(static_cast<std::size_t>(count));
        std::vector<bool> placed(static_cast<std::size_t>(count), false);
        for (const EndEntry& entry : entries_) {
            if (!placed[static_cast<std::size_t>(entry.segment)]) {
                placed[static_cast<std::size_t>(entry.segment)] = true;
                order.push_back(entry.segment);
            }
        }
        for (int s = 0; s < count; ++s) {
            if (!placed[static_cast<std::size_t>(s)]) {
                order.push_back(s);
            }
        }
        return order;
    }

  private:
    struct Range {
        int begin = 0;
        int end = 0;
    };
    std::vector<EndEntry> entries_;
    CellMap<Range> cells_;
};

void SortUnique(std::vector<int>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

std::vector<geom::TAcadTriangle> FindSegmentTriangles(std::span<const geom::TAcadLine> segments) {
    std::vector<geom::TAcadTriangle> triangles;
    const int n = static_cast<int>(segments.size());
    if (n < 3) {
        return triangles;
    }
    const EndIndex index(segments);
    // Most pairs of ends tried are far apart; the coordinate test rejects them before the
    // extended-precision distance, and never rejects a pair the distance would accept.
    const auto meet = [](const geom::TAcadPoint& a, const geom::TAcadPoint& b) {
        return std::fabs(a.x - b.x) < kEndTolerance && std::fabs(a.y - b.y) < kEndTolerance &&
               geom::PointDistance(a, b) < kEndTolerance;
    };
    // The segments after i with an end near each end of i: the partners j, and, since the
    // closing segment k must reach the other end of i, also every candidate k.
    std::vector<int> nearStart;
    std::vector<int> nearEnd;
    std::vector<int> partners;
    // The segments are visited, and read, in a copy laid out in spatial order: in the order
    // given, each candidate was a miss in a large array. Each i finds its triangles on its own,
    // so sorting them by i afterwards gives the order of the plain loop.
    const std::vector<int> order = index.SpatialOrder(n);
    std::vector<geom::TAcadLine> local(static_cast<std::size_t>(n));
    std::vector<int> at(static_cast<std::size_t>(n));
    for (std::size_t a = 0; a < order.size(); ++a) {
        local[a] = segments[static_cast<std::size_t>(order[a])];
        at[static_cast<std::size_t>(order[a])] = static_cast<int>(a);
    }
    const auto segment = [&](int s) -> const geom::TAcadLine& {
        return local[static_cast<std::size_t>(at[static_cast<std::size_t>(s)])];
    };
    struct Found {
        int i;
        geom::TAcadTriangle corners;
    };
    std::vector<Found> found;
    for (const int i : order) {
        if (i + 2 >= n) {
            continue;
        }
        const geom::TAcadPoint& p = segment(i).st;
        const geom::TAcadPoint& q = segment(i).ed;
        nearStart.clear();
        nearEnd.clear();
        index.Near(p, i, nearStart);
        index.Near(q, i, nearEnd);
        SortUnique(nearStart);
        SortUnique(nearEnd);
        partners.clear();
        std::set_union(nearStart.begin(), nearStart.end(), nearEnd.begin(), nearEnd.end(),
                       std::back_inserter(partners));
        for (int j : partners) {
            if (j > n - 2) {
                break;  // no segment is left to close the triangle
            }
            const geom::TAcadPoint& d = segment(j).st;
            const geom::TAcadPoint& c = segment(j).ed;
            bool met = false;
            bool closeAtStart = false;  // X2 is i's start
            geom::TAcadTriangle corners;
            if (meet(p, d)) {
                met = true;
                corners = {p, q, c};
            }
            if (meet(p, c)) {
                met = true;
                corners = {p, q, d};
            }
            if (meet(q, d)) {
                met = true;
                closeAtStart = true;
                corners = {q, p, c};
            }
            if (meet(q, c)) {
                met = true;
                closeAtStart = true;
                corners = {q, p, d};
            }
            if (!met) {
                continue;
            }
            const std::vector<int>& closers = closeAtStart ? nearStart : nearEnd;
            for (auto k = std::upper_bound(closers.begin(), closers.end(), j); k != closers.end();
                 ++k) {
                const geom::TAcadPoint& s = segment(*k).st;
                const geom::TAcadPoint& e = segment(*k).ed;
                if ((geom::SamePoint(corners.p2, s, kEndTolerance) &&
                     geom::SamePoint(corners.p3, e, kEndTolerance)) ||
                    (geom::SamePoint(corners.p2, e, kEndTolerance) &&
                     geom::SamePoint(corners.p3, s, kEndTolerance))) {
                    found.push_back({i, corners});
                }
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& l, const Found& r) { return l.i < r.i; });
    triangles.reserve(found.size());
    for (const Found& f : found) {
        triangles.push_back(f.corners);
    }
    return triangles;
}

}  // namespace division
