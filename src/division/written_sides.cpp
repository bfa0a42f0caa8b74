// The sides whose length a division has written, found again by their end points.
#include "division/written_sides.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "division/double_filter.h"

namespace division {
namespace {

// Cells are this many tolerances wide: points that match lie in the same or neighbouring cells,
// and a neighbour is looked in only for a point within the tolerance of the cell's edge.
constexpr long double kCellTolerances = 64;
// A side is indexed only with every end's cell well inside the cells' limit: a point past it has
// no cell, and the sides it may match, a fraction of a cell away, are then all unindexed.
constexpr std::int64_t kIndexedCells = 999'999'999'999'990;

bool Indexed(const CellSpan& span) {
    return span.cell < kIndexedCells && span.cell > -kIndexedCells;
}

bool Near(const geom::TAcadPoint& a, const geom::TAcadPoint& b, long double tolerance) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

bool Before(const CellKey& l, const CellKey& r) {
    return l.x != r.x ? l.x < r.x : l.y < r.y;
}

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 29);
}

// The same for both orders of the cells; never 0.
std::uint64_t HashOf(CellKey a, CellKey b) {
    if (Before(b, a)) {
        std::swap(a, b);
    }
    std::uint64_t h = Mix(static_cast<std::uint64_t>(a.x) + 0x9E3779B97F4A7C15ULL);
    h = Mix(h ^ static_cast<std::uint64_t>(a.y));
    h = Mix(h ^ static_cast<std::uint64_t>(b.x));
    h = Mix(h ^ static_cast<std::uint64_t>(b.y));
    return h == 0 ? 1 : h;
}

std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

WrittenSides::WrittenSides(double tolerance)
    : tolerance_(tolerance),
      cellsPerUnit_(1 / (kCellTolerances * static_cast<long double>(tolerance))),
      reach_(1 / kCellTolerances + kCellRoundingMargin),
      // The margin holds for any tolerance up to 1; beyond, or for NaN, every test is exact.
      sure_(tolerance > 0 && tolerance <= 1 ? tolerance - kFilterMargin
                                            : std::numeric_limits<double>::quiet_NaN()),
      apart_(tolerance > 0 && tolerance <= 1 ? tolerance + kFilterMargin
                                             : std::numeric_limits<double>::quiet_NaN()) {}

void WrittenSides::Reserve(std::size_t count) {
    sides_.reserve(count);
    compact_.reserve(count);
    next_.reserve(count);
    hashes_.reserve(count);
    // Slots for half as many cell pairs as sides at most: the table stays small enough for the
    // cache, and grows when needed.
    std::size_t capacity = 16;
    while (capacity < count) {
        capacity *= 2;
    }
    if (capacity > slots_.size()) {
        Rehash(capacity);
    }
}

// The margin in reach_ covers the rounding of the quotient.
bool WrittenSides::SpansOf(const geom::TAcadPoint& p, Spans& spans) const {
    if (!(cellsPerUnit_ > 0) || std::isinf(cellsPerUnit_)) {
        return false;
    }
    const std::optional<CellSpan> sx = CellSpanOf(p.x, cellsPerUnit_, reach_);
    const std::optional<CellSpan> sy = CellSpanOf(p.y, cellsPerUnit_, reach_);
    if (!sx || !sy) {
        return false;
    }
    spans = {*sx, *sy};
    return true;
}

// As geom::HasSegment on the one side; `query` is a and b in double precision, which decides
// where it can.
bool WrittenSides::Joins(int side, const geom::TAcadPoint& a, const geom::TAcadPoint& b,
                         const Compact& query) const {
    const Compact& c = compact_[static_cast<std::size_t>(side)];
    const long double tolerance = tolerance_;
    const geom::TAcadLine& exact = sides_[static_cast<std::size_t>(side)];
    const auto near = [&](double ax, double ay, double bx, double by) {
        return AxesVerdict(ax, ay, bx, by, sure_, apart_);
    };
    return Both(near(query.stX, query.stY, c.stX, c.stY), near(query.edX, query.edY, c.edX, c.edY),
                [&] { return Near(a, exact.st, tolerance) && Near(b, exact.ed, tolerance); }) ||
           Both(near(query.stX, query.stY, c.edX, c.edY), near(query.edX, query.edY, c.stX, c.stY),
                [&] { return Near(a, exact.ed, tolerance) && Near(b, exact.st, tolerance); });
}

std::size_t WrittenSides::SlotOf(std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = TagOf(hash);
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        if (slots_[i].latest < 0 || slots_[i].tag == tag) {
            return i;
        }
    }
}

void WrittenSides::Link(int side, std::uint64_t hash) {
    Slot& slot = slots_[SlotOf(hash)];
    if (slot.latest < 0) {
        slot.tag = TagOf(hash);
        ++used_;
    }
    next_[static_cast<std::size_t>(side)] = std::exchange(slot.latest, side);
}

// Chains are rebuilt in the order written, as only the sides know their hashes.
void WrittenSides::Rehash(std::size_t capacity) {
    slots_.assign(capacity, Slot{});
    used_ = 0;
    for (std::size_t i = 0; i < hashes_.size(); ++i) {
        if (hashes_[i] != 0) {
            Link(static_cast<int>(i), hashes_[i]);
        }
    }
}

void WrittenSides::Expect(geom::TAcadPoint a, geom::TAcadPoint b) const {
    // A triangle's sides share their corners: a point of the two look-ups readied before keeps
    // its spans.
    const auto spansOf = [&](const geom::TAcadPoint& p, Spans& spans) {
        for (std::size_t back = 1; back <= 2 && back <= preparedCount_; ++back) {
            const Prepared& earlier = prepared_[(preparedCount_ - back) % kPrepared];
            if (earlier.spanned && earlier.points.st == p) {
                spans = earlier.spans[0];
                return true;
            }
            if (earlier.spanned && earlier.points.ed == p) {
                spans = earlier.spans[1];
                return true;
            }
        }
        return SpansOf(p, spans);
    };
    Prepared& prepared = prepared_[preparedCount_ % kPrepared];
    prepared.points = {a, b};
    prepared.spanned = spansOf(a, prepared.spans[0]) && spansOf(b, prepared.spans[1]);
    prepared.hash = 0;
    if (prepared.spanned) {
        prepared.hash = HashOf({prepared.spans[0].x.cell, prepared.spans[0].y.cell},
                               {prepared.spans[1].x.cell, prepared.spans[1].y.cell});
        if (!slots_.empty()) {
            __builtin_prefetch(&slots_[prepared.hash & (slots_.size() - 1)]);
        }
    }
    ++preparedCount_;
    // The slot of a look-up readied this many calls before has mostly arrived by now (a caller
    // readies a triangle's three sides at a time): its latest side is fetched in turn.
    constexpr std::size_t kSideLag = 3;
    if (preparedCount_ > kSideLag && !slots_.empty()) {
        const Prepared& earlier = prepared_[(preparedCount_ - 1 - kSideLag) % kPrepared];
        if (earlier.hash != 0) {
            const int latest = slots_[earlier.hash & (slots_.size() - 1)].latest;
            if (latest >= 0) {
                __builtin_prefetch(&compact_[static_cast<std::size_t>(latest)]);
            }
        }
    }
}

bool WrittenSides::Has(geom::TAcadPoint a, geom::TAcadPoint b) const {
    const Compact query{Filtered(a.x), Filtered(a.y), Filtered(b.x), Filtered(b.y)};
    for (const int i : unindexed_) {
        if (Joins(i, a, b, query)) {
            return true;
        }
    }
    // A look-up readied is mostly the next one from the cursor.
    const Prepared* ready = nullptr;
    const std::size_t oldest = preparedCount_ > kPrepared ? preparedCount_ - kPrepared : 0;
    for (std::size_t n = std::max(cursor_, oldest); n < preparedCount_; ++n) {
        const Prepared& prepared = prepared_[n % kPrepared];
        if (prepared.points.st == a && prepared.points.ed == b) {
            ready = &prepared;
            cursor_ = n + 1;
            break;
        }
    }
    // A point with no cell matches only unindexed sides.
    Spans sa, sb;
    lastSpansValid_ = false;
    if (ready != nullptr) {
        if (!ready->spanned) {
            return false;
        }
        sa = ready->spans[0];
        sb = ready->spans[1];
    } else if (!SpansOf(a, sa) || !SpansOf(b, sb)) {
        return false;
    }
    lastLookUp_ = {a, b};
    lastSpans_[0] = sa;
    lastSpans_[1] = sb;
    lastSpansValid_ = true;
    if (used_ == 0) {
        return false;
    }
    // A matching side, either way round, joins a cell of a's spans with one of b's.
    for (int ax = sa.x.first; ax <= sa.x.last; ++ax) {
        for (int ay = sa.y.first; ay <= sa.y.last; ++ay) {
            const CellKey ca{sa.x.cell + ax, sa.y.cell + ay};
            for (int bx = sb.x.first; bx <= sb.x.last; ++bx) {
                for (int by = sb.y.first; by <= sb.y.last; ++by) {
                    // The own cells' hash is the readied one's.
                    const bool own = ready != nullptr && ax == 0 && ay == 0 && bx == 0 && by == 0;
                    const Slot& slot = slots_[SlotOf(
                        own ? ready->hash : HashOf(ca, {sb.x.cell + bx, sb.y.cell + by}))];
                    for (int i = slot.latest; i >= 0; i = next_[static_cast<std::size_t>(i)]) {
                        if (Joins(i, a, b, query)) {
                            return true;
                        }
                    }
                }
            }
        }
    }
    return false;
}

void WrittenSides::Add(geom::TAcadPoint st, geom::TAcadPoint ed) {
    const int index = static_cast<int>(sides_.size());
    sides_.push_back({st, ed});
    compact_.push_back({Filtered(st.x), Filtered(st.y), Filtered(ed.x), Filtered(ed.y)});
    next_.push_back(-1);
    Spans s, e;
    bool spanned = false;
    if (lastSpansValid_ && lastLookUp_ == sides_.back()) {
        s = lastSpans_[0];
        e = lastSpans_[1];
        spanned = true;
    } else {
        spanned = SpansOf(st, s) && SpansOf(ed, e);
    }
    if (!spanned || !Indexed(s.x) || !Indexed(s.y) || !Indexed(e.x) || !Indexed(e.y)) {
        hashes_.push_back(0);
        unindexed_.push_back(index);
        return;
    }
    hashes_.push_back(HashOf({s.x.cell, s.y.cell}, {e.x.cell, e.y.cell}));
    if (2 * (used_ + 1) > slots_.size()) {
        Rehash(slots_.empty() ? 16 : 2 * slots_.size());
    } else {
        Link(index, hashes_.back());
    }
}

}  // namespace division
