// Triangles closed by three segments, found through a hash of segment ends.
#include "division/segment_triangles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "division/cell_map.h"
#include "division/double_filter.h"

namespace division {
namespace {

// Cells are many tolerances wide, so that an end mostly looks in its own cell alone: a neighbour
// is looked in only when the end lies within the tolerance (and a margin) of their common edge.
// In extended precision, as the coordinates are: the quotient's rounding stays far below a cell.
constexpr long double kCellSize = 64 * static_cast<long double>(kEndTolerance);
constexpr long double kReach = 1.0L / 64 + kCellRoundingMargin;
// Cell numbers are clamped here; clamping keeps neighbours neighbours, and coordinates this far
// out meet only their own kind.
constexpr long double kCellLimit = 4.0e18L;

struct EndEntry {
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    int segment = 0;
    int position = 0;          // the segment's in the spatial order
    std::uint8_t end = 0;      // 0 the start, 1 the end
    bool ownCellOnly = false;  // whether the end looks in no neighbour
};

// An end near another: 2 * segment + end (0 the start, 1 the end), and where its segment is in
// the spatial order.
struct Listed {
    int code;
    int position;
};

// The cells an end looks in, on either axis.
struct Around {
    CellSpan x;
    CellSpan y;
};

// A run of the index's ends, all in one cell.
struct Range {
    int begin = 0;
    int end = 0;
};

// Where an end looks for its neighbours: the run of its own cell where that is the only cell to
// look in; otherwise begin -2 - k for the k-th entry of the cells to look around, or kNowhere for
// an end that is not finite.
constexpr Range kNowhere{-1, -1};

// Ends in order of cell, x first, those of one cell in the order put in. A radix sort on the cell
// numbers' offsets from the least where these fit in a few passes; a comparison sort was most of
// the index's building.
void SortByCell(std::vector<EndEntry>& entries) {
    if (entries.size() < 2) {
        return;
    }
    const auto [minX, maxX] =
        std::minmax_element(entries.begin(), entries.end(),
                            [](const EndEntry& l, const EndEntry& r) { return l.cx < r.cx; });
    const auto [minY, maxY] =
        std::minmax_element(entries.begin(), entries.end(),
                            [](const EndEntry& l, const EndEntry& r) { return l.cy < r.cy; });
    const std::int64_t x0 = minX->cx;
    const std::int64_t y0 = minY->cy;
    // Cell numbers are clamped to +-4e18, so their differences fit.
    const int yBits =
        std::bit_width(static_cast<std::uint64_t>(maxY->cy) - static_cast<std::uint64_t>(y0));
    const int bits =
        std::bit_width(static_cast<std::uint64_t>(maxX->cx) - static_cast<std::uint64_t>(x0)) +
        yBits;
    constexpr int kDigitBits = 11;
    constexpr int kMaxPasses = 4;
    if (bits > kDigitBits * kMaxPasses) {
        std::stable_sort(entries.begin(), entries.end(), [](const EndEntry& l, const EndEntry& r) {
            return l.cx != r.cx ? l.cx < r.cx : l.cy < r.cy;
        });
        return;
    }
    const auto key = [&](const EndEntry& e) {
        return (static_cast<std::uint64_t>(e.cx) - static_cast<std::uint64_t>(x0)) << yBits |
               (static_cast<std::uint64_t>(e.cy) - static_cast<std::uint64_t>(y0));
    };
    std::vector<EndEntry> buffer(entries.size());
    for (int shift = 0; shift < bits; shift += kDigitBits) {
        std::vector<std::size_t> start((std::size_t{1} << kDigitBits) + 1, 0);
        for (const EndEntry& e : entries) {
            ++start[((key(e) >> shift) & ((1U << kDigitBits) - 1)) + 1];
        }
        for (std::size_t d = 1; d < start.size(); ++d) {
            start[d] += start[d - 1];
        }
        for (const EndEntry& e : entries) {
            buffer[start[(key(e) >> shift) & ((1U << kDigitBits) - 1)]++] = e;
        }
        entries.swap(buffer);
    }
}

std::int64_t CellNumber(long double coordinate) {
    const long double quotient = std::floor(coordinate / kCellSize);
    return static_cast<std::int64_t>(std::clamp(quotient, -kCellLimit, kCellLimit));
}

// Where the fraction says little, every neighbour is looked in.
CellSpan SpanOf(long double coordinate) {
    const std::optional<CellSpan> span = CellSpanOf(coordinate, 1 / kCellSize, kReach);
    return span ? *span : CellSpan{CellNumber(coordinate), -1, 1};
}

bool Finite(const geom::TAcadPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The segments with an end near a point, by the cells around it.
class EndIndex {
  public:
    explicit EndIndex(std::span<const geom::TAcadLine> segments) {
        const int count = static_cast<int>(segments.size());
        entries_.reserve(segments.size() * 2);
        struct Pending {
            int segment;
            int end;
            Around around;
        };
        std::vector<Pending> pending;
        for (int s = 0; s < count; ++s) {
            for (const std::uint8_t e : {0, 1}) {
                const geom::TAcadPoint& end = e == 0 ? segments[s].st : segments[s].ed;
                // An end that is not finite meets nothing: every comparison with it fails.
                if (Finite(end)) {
                    const CellSpan sx = SpanOf(end.x);
                    const CellSpan sy = SpanOf(end.y);
                    const bool ownCellOnly =
                        sx.first == 0 && sx.last == 0 && sy.first == 0 && sy.last == 0;
                    entries_.push_back({sx.cell, sy.cell, s, 0, e, ownCellOnly});
                    if (!ownCellOnly) {
                        pending.push_back({s, e, {sx, sy}});
                    }
                }
            }
        }
        SortByCell(entries_);
        // Every segment once, those with an end in the same cell together (cells in order),
        // those with no finite end last: segments that meet lie near each other in this order.
        order_.reserve(segments.size());
        position_.assign(segments.size(), -1);
        for (const EndEntry& entry : entries_) {
            int& position = position_[static_cast<std::size_t>(entry.segment)];
            if (position < 0) {
                position = static_cast<int>(order_.size());
                order_.push_back(entry.segment);
            }
        }
        for (int s = 0; s < count; ++s) {
            if (position_[static_cast<std::size_t>(s)] < 0) {
                position_[static_cast<std::size_t>(s)] = static_cast<int>(order_.size());
                order_.push_back(s);
            }
        }
        for (EndEntry& entry : entries_) {
            entry.position = position_[static_cast<std::size_t>(entry.segment)];
        }
        // One hash probe per cell: a binary search over all ends missed the cache at every step
        // and took most of the time on large selections.
        // Sized for the cells, not the ends: a smaller table stays in the cache.
        std::size_t cells = entries_.empty() ? 0 : 1;
        for (std::size_t e = 1; e < entries_.size(); ++e) {
            cells += entries_[e].cx != entries_[e - 1].cx || entries_[e].cy != entries_[e - 1].cy;
        }
        cells_.Reserve(cells);
        own_.assign(2 * segments.size(), kNowhere);
        for (std::size_t p = 0; p < pending.size(); ++p) {
            own_[2 * Position(pending[p].segment) + static_cast<std::size_t>(pending[p].end)] = {
                -2 - static_cast<int>(p), 0};
        }
        // Laid out again by position, as the search reads them: by segment, each was a miss.
        around_.reserve(pending.size());
        for (Range& own : own_) {
            if (own.begin <= -2) {
                const Pending& end = pending[static_cast<std::size_t>(-2 - own.begin)];
                own.begin = -2 - static_cast<int>(around_.size());
                around_.push_back(end.around);
            }
        }
        for (std::size_t begin = 0; begin < entries_.size();) {
            std::size_t end = begin + 1;
            while (end < entries_.size() && entries_[end].cx == entries_[begin].cx &&
                   entries_[end].cy == entries_[begin].cy) {
                ++end;
            }
            const Range run{static_cast<int>(begin), static_cast<int>(end)};
            cells_.TryEmplace({entries_[begin].cx, entries_[begin].cy}, run);
            for (std::size_t e = begin; e < end; ++e) {
                if (entries_[e].ownCellOnly) {
                    own_[2 * static_cast<std::size_t>(entries_[e].position) + entries_[e].end] =
                        run;
                }
            }
            begin = end;
        }
    }

    // The segments in spatial order, and where each is in it.
    const std::vector<int>& Order() const { return order_; }
    std::size_t Position(int segment) const {
        return static_cast<std::size_t>(position_[static_cast<std::size_t>(segment)]);
    }

    // For the segment at a position in the order, where an end looks for its neighbours.
    Range Own(std::size_t position, int end) const {
        return own_[2 * position + static_cast<std::size_t>(end)];
    }

    // Sets `out` to the ends of the segments above `after` in the cells where an end looks (`own`
    // from Own), ascending.
    void Near(Range own, int after, std::vector<Listed>& out) const {
        out.clear();
        if (own.begin >= 0) {
            Append(own, after, out);
            return;
        }
        if (own.begin == kNowhere.begin) {
            return;
        }
        const CellSpan& sx = around_[static_cast<std::size_t>(-2 - own.begin)].x;
        const CellSpan& sy = around_[static_cast<std::size_t>(-2 - own.begin)].y;
        int cellsMet = 0;
        for (std::int64_t x = sx.cell + sx.first; x <= sx.cell + sx.last; ++x) {
            for (std::int64_t y = sy.cell + sy.first; y <= sy.cell + sy.last; ++y) {
                const Range* cell = cells_.Find({x, y});
                if (cell != nullptr) {
                    cellsMet += Append(*cell, after, out);
                }
            }
        }
        if (cellsMet > 1) {
            std::sort(out.begin(), out.end(),
                      [](const Listed& l, const Listed& r) { return l.code < r.code; });
        }
    }

    // Starts fetching what Near reads from the hash for an end (`own` from Own).
    void Prefetch(Range own) const {
        if (own.begin >= kNowhere.begin) {
            return;
        }
        const CellSpan& sx = around_[static_cast<std::size_t>(-2 - own.begin)].x;
        const CellSpan& sy = around_[static_cast<std::size_t>(-2 - own.begin)].y;
        for (std::int64_t x = sx.cell + sx.first; x <= sx.cell + sx.last; ++x) {
            for (std::int64_t y = sy.cell + sy.first; y <= sy.cell + sy.last; ++y) {
                cells_.Prefetch({x, y});
            }
        }
    }

  private:
    // Appends the ends of the segments above `after` in the run; whether there were any.
    bool Append(Range run, int after, std::vector<Listed>& out) const {
        const auto first = entries_.begin() + run.begin;
        const auto last = entries_.begin() + run.end;
        auto it = std::upper_bound(first, last, after, [](int value, const EndEntry& entry) {
            return value < entry.segment;
        });
        const bool any = it != last;
        // A cell's ends are in segment order, a start before its end.
        for (; it != last; ++it) {
            out.push_back({2 * it->segment + it->end, it->position});
        }
        return any;
    }

    std::vector<EndEntry> entries_;
    CellMap<Range> cells_;
    std::vector<int> order_;
    std::vector<int> position_;  // by segment
    std::vector<Range> own_;     // by position and end
    std::vector<Around> around_;
};

// Ends are compared first in double precision, on copies of the coordinates laid out in the
// order the segments are visited (see double_filter.h). For the plan distance, the rounding of
// squares and their sum adds relative errors of about 2^-52 each: it too is within 3e-7 of the
// exact one near the tolerance, so the same margin holds.
constexpr double kSure = kEndTolerance - kFilterMargin;
constexpr double kApart = kEndTolerance + kFilterMargin;

struct Filter {
    double x;
    double y;
};

// Whether x and y each differ by less than the tolerance, as the exact Same.
Verdict SameVerdict(const Filter& a, const Filter& b) {
    return AxesVerdict(a.x, a.y, b.x, b.y, kSure, kApart);
}

// Whether the plan distance is below the tolerance, as the exact Meet.
Verdict MeetVerdict(const Filter& a, const Filter& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double squared = dx * dx + dy * dy;
    if (squared < kSure * kSure) {
        return Verdict::kYes;
    }
    if (squared >= kApart * kApart) {
        return Verdict::kNo;
    }
    return Verdict::kExact;
}

struct FilterLine {
    Filter st;
    Filter ed;
};

bool Meet(long double ax, long double ay, long double bx, long double by) {
    const long double dx = ax - bx;
    const long double dy = ay - by;
    // As geom::PointDistance, after its coordinate differences are checked on their own.
    return std::fabs(dx) < kEndTolerance && std::fabs(dy) < kEndTolerance &&
           std::sqrt(dy * dy + dx * dx) < kEndTolerance;
}

// As geom::SamePoint with the tolerance.
bool Same(long double ax, long double ay, long double bx, long double by) {
    return std::fabs(ax - bx) < kEndTolerance && std::fabs(ay - by) < kEndTolerance;
}

}  // namespace

std::vector<geom::TAcadTriangle> FindSegmentTriangles(std::span<const geom::TAcadLine> segments) {
    std::vector<geom::TAcadTriangle> triangles;
    const int n = static_cast<int>(segments.size());
    if (n < 3) {
        return triangles;
    }
    const EndIndex index(segments);
    // The ends of the segments after i near each end of i: those of the partners j, and, since
    // the closing segment k must reach the other end of i, also those of every candidate k. An
    // end that is not in a list is not near enough to meet, so only the pairs of ends listed are
    // tried.
    std::vector<Listed> nearStart;
    std::vector<Listed> nearEnd;
    struct Partner {
        int segment;
        int position;
        unsigned ends;  // of kStartNearP, kEndNearP, kStartNearQ, kEndNearQ
    };
    constexpr unsigned kStartNearP = 1, kEndNearP = 2, kStartNearQ = 4, kEndNearQ = 8;
    std::vector<Partner> partners;
    // The segments are visited in spatial order, and their double-precision copies laid out so:
    // in the order given, each candidate was a miss in a large array.
    const std::vector<int>& order = index.Order();
    std::vector<FilterLine> filters(static_cast<std::size_t>(n));
    // Read in the order given and written in place: scattered writes stall less than reads.
    for (int s = 0; s < n; ++s) {
        const geom::TAcadLine& line = segments[static_cast<std::size_t>(s)];
        filters[index.Position(s)] = {{Filtered(line.st.x), Filtered(line.st.y)},
                                      {Filtered(line.ed.x), Filtered(line.ed.y)}};
    }
    // A triangle by its first two segments and which of their ends are its corners.
    enum Corners : std::uint8_t { kPQC, kPQD, kQPC, kQPD };
    struct Found {
        int i;
        int j;
        Corners corners;
    };
    std::vector<Found> found;
    // Each i finds its triangles on its own, in one run of `found`: emitting the runs by i gives
    // the order of the plain loop.
    struct Run {
        int begin = 0;
        int end = 0;
    };
    std::vector<Run> runs(static_cast<std::size_t>(n));
    // An end near a cell edge looks in the hash, at a slot of its own: fetched a few segments
    // early, its wait overlaps the work on those.
    constexpr std::size_t kAhead = 4;
    for (std::size_t a = 0; a < order.size(); ++a) {
        if (a + kAhead < order.size()) {
            index.Prefetch(index.Own(a + kAhead, 0));
            index.Prefetch(index.Own(a + kAhead, 1));
        }
        const int i = order[a];
        if (i + 2 >= n) {
            continue;
        }
        const FilterLine& fi = filters[a];
        // The segments themselves are read only for the rare exact tests.
        const geom::TAcadLine& si = segments[static_cast<std::size_t>(i)];
        index.Near(index.Own(a, 0), i, nearStart);
        index.Near(index.Own(a, 1), i, nearEnd);
        partners.clear();
        for (auto ps = nearStart.begin(), qs = nearEnd.begin();
             ps != nearStart.end() || qs != nearEnd.end();) {
            const bool fromStart =
                qs == nearEnd.end() || (ps != nearStart.end() && ps->code < qs->code);
            const int j = (fromStart ? ps : qs)->code / 2;
            const int position = (fromStart ? ps : qs)->position;
            unsigned ends = 0;
            for (; ps != nearStart.end() && ps->code / 2 == j; ++ps) {
                ends |= kStartNearP << (ps->code % 2);
            }
            for (; qs != nearEnd.end() && qs->code / 2 == j; ++qs) {
                ends |= kStartNearQ << (qs->code % 2);
            }
            partners.push_back({j, position, ends});
        }
        const std::size_t begin = found.size();
        for (const Partner& partner : partners) {
            const int j = partner.segment;
            if (j > n - 2) {
                break;  // no segment is left to close the triangle
            }
            const auto b = static_cast<std::size_t>(partner.position);
            const FilterLine& fj = filters[b];
            const geom::TAcadLine& sj = segments[static_cast<std::size_t>(j)];
            // Whether the listed ends meet.
            const auto meets = [](unsigned listed, const Filter& fa, const Filter& fb, auto exact) {
                if (listed == 0) {
                    return false;
                }
                const Verdict verdict = MeetVerdict(fa, fb);
                return verdict == Verdict::kYes || (verdict == Verdict::kExact && exact());
            };
            // p and q are the ends of i, d and c those of j.
            const bool pd = meets(partner.ends & kStartNearP, fi.st, fj.st,
                                  [&] { return Meet(si.st.x, si.st.y, sj.st.x, sj.st.y); });
            const bool pc = meets(partner.ends & kEndNearP, fi.st, fj.ed,
                                  [&] { return Meet(si.st.x, si.st.y, sj.ed.x, sj.ed.y); });
            const bool qd = meets(partner.ends & kStartNearQ, fi.ed, fj.st,
                                  [&] { return Meet(si.ed.x, si.ed.y, sj.st.x, sj.st.y); });
            const bool qc = meets(partner.ends & kEndNearQ, fi.ed, fj.ed,
                                  [&] { return Meet(si.ed.x, si.ed.y, sj.ed.x, sj.ed.y); });
            // The last pair that meets decides the corners.
            Corners corners = kPQC;
            if (qc) {
                corners = kQPD;
            } else if (qd) {
                corners = kQPC;
            } else if (pc) {
                corners = kPQD;
            } else if (!pd) {
                continue;
            }
            // X2 is the other end of i, X3 that of j.
            const bool closeAtStart = corners == kQPC || corners == kQPD;
            const bool thirdIsEnd = corners == kPQC || corners == kQPC;
            const Filter& f2 = closeAtStart ? fi.st : fi.ed;
            const Filter& f3 = thirdIsEnd ? fj.ed : fj.st;
            const std::vector<Listed>& closers = closeAtStart ? nearStart : nearEnd;
            const long double& x2 = closeAtStart ? si.st.x : si.ed.x;
            const long double& y2 = closeAtStart ? si.st.y : si.ed.y;
            const long double& x3 = thirdIsEnd ? sj.ed.x : sj.st.x;
            const long double& y3 = thirdIsEnd ? sj.ed.y : sj.st.y;

            for (auto k = std::upper_bound(
                     closers.begin(), closers.end(), 2 * j + 1,
                     [](int code, const Listed& listed) { return code < listed.code; });
                 k != closers.end();) {
                // Which ends of k are near X2.
                const int segment = k->code / 2;
                const auto c = static_cast<std::size_t>(k->position);
                bool startNear = false;
                bool endNear = false;
                for (; k != closers.end() && k->code / 2 == segment; ++k) {
                    (k->code % 2 == 0 ? startNear : endNear) = true;
                }
                const FilterLine& fk = filters[c];
                const geom::TAcadLine& sk = segments[static_cast<std::size_t>(segment)];
                const bool forwards =
                    startNear && Both(SameVerdict(f2, fk.st), SameVerdict(f3, fk.ed), [&] {
                        return Same(x2, y2, sk.st.x, sk.st.y) && Same(x3, y3, sk.ed.x, sk.ed.y);
                    });
                const bool backwards =
                    endNear && Both(SameVerdict(f2, fk.ed), SameVerdict(f3, fk.st), [&] {
                        return Same(x2, y2, sk.ed.x, sk.ed.y) && Same(x3, y3, sk.st.x, sk.st.y);
                    });
                if (forwards || backwards) {
                    found.push_back({i, j, corners});
                }
            }
        }
        runs[static_cast<std::size_t>(i)] = {static_cast<int>(begin),
                                             static_cast<int>(found.size())};
    }
    triangles.reserve(found.size());
    for (const Run& run : runs) {
        for (int f = run.begin; f < run.end; ++f) {
            const Found& t = found[static_cast<std::size_t>(f)];
            const geom::TAcadLine& si = segments[static_cast<std::size_t>(t.i)];
            const geom::TAcadLine& sj = segments[static_cast<std::size_t>(t.j)];
            switch (t.corners) {
                case kPQC:
                    triangles.push_back({si.st, si.ed, sj.ed});
                    break;
                case kPQD:
                    triangles.push_back({si.st, si.ed, sj.st});
                    break;
                case kQPC:
                    triangles.push_back({si.ed, si.st, sj.ed});
                    break;
                case kQPD:
                    triangles.push_back({si.ed, si.st, sj.st});
                    break;
            }
        }
    }
    return triangles;
}

}  // namespace division
