// The sides whose length a division has written, found again by their end points.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "division/cell_map.h"
#include "geom/acad_types.h"

namespace division {

// Written sides are matched in either direction, each end within this on x and on y.
inline constexpr double kSideTolerance = 0.001;

// Sides in the order written. Has answers as geom::HasSegment over all of them would, through a
// hash of the two grid cells a side's ends lie in instead of a scan. Cells are many tolerances
// wide, so a look-up mostly makes one probe and meets only sides that join both ends' cells.
class WrittenSides {
  public:
    explicit WrittenSides(double tolerance = kSideTolerance);

    // Whether a written side joins a and b, in either direction.
    bool Has(geom::TAcadPoint a, geom::TAcadPoint b) const;
    // Readies a look-up of a and b that is to come: its cells are worked out and its slot
    // fetched, and the side in the slot of a look-up readied a few calls before. A caller that
    // knows its next look-ups so hides the wait on memory; the answers stay the same.
    void Expect(geom::TAcadPoint a, geom::TAcadPoint b) const;
    void Add(geom::TAcadPoint st, geom::TAcadPoint ed);
    // Room for `count` sides without moving the ones written.
    void Reserve(std::size_t count);
    std::span<const geom::TAcadLine> Sides() const { return sides_; }

  private:
    // A point's cell spans on both axes.
    struct Spans {
        CellSpan x;
        CellSpan y;
    };
    // A side's ends in double precision, NaN where that cannot decide.
    struct alignas(32) Compact {
        double stX, stY, edX, edY;
    };
    // A look-up's points and what is known of them before it is made.
    struct Prepared {
        geom::TAcadLine points;
        Spans spans[2];
        std::uint64_t hash = 0;  // of the ends' own cells; 0 where a point has none
        bool spanned = false;
    };
    // The head of a chain of sides whose cells hash alike. Only a part of the hash is kept:
    // cells that share it share a chain, which costs a comparison, never a side.
    struct Slot {
        std::uint32_t tag = 0;
        int latest = -1;  // -1 for a free slot
    };

    // False for a coordinate too large (or not finite) to have a cell.
    bool SpansOf(const geom::TAcadPoint& p, Spans& spans) const;
    bool Joins(int side, const geom::TAcadPoint& a, const geom::TAcadPoint& b,
               const Compact& query) const;
    // The slot of a hash: the one with its tag, or the free one where it would go.
    std::size_t SlotOf(std::uint64_t hash) const;
    void Link(int side, std::uint64_t hash);
    void Rehash(std::size_t capacity);

    double tolerance_;
    long double cellsPerUnit_;  // cells are many tolerances wide
    long double reach_;         // the tolerance in cells, with a margin for the quotient's rounding
    double sure_;   // the tolerance less a margin for the rounding to double; NaN where unused
    double apart_;  // the tolerance and the margin
    std::vector<geom::TAcadLine> sides_;
    std::vector<Compact> compact_;  // by side
    // By the unordered pair of a side's end cells: the latest side in each slot; next_ links each
    // side to the one before in its slot.
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::vector<int> next_;
    std::vector<std::uint64_t> hashes_;  // by side; 0 for the unindexed
    std::vector<int> unindexed_;         // sides with an end near or past the cells' limit
    // The points of the latest look-up and their spans: a side is mostly added right after a
    // look-up of the same points has missed.
    mutable geom::TAcadLine lastLookUp_{};
    mutable Spans lastSpans_[2]{};
    mutable bool lastSpansValid_ = false;
    // Look-ups readied by Expect, in a ring; Has looks from the cursor on.
    static constexpr std::size_t kPrepared = 16;
    mutable std::array<Prepared, kPrepared> prepared_{};
    mutable std::size_t preparedCount_ = 0;  // ever readied
    mutable std::size_t cursor_ = 0;         // the first not yet asked, as a count
};

}  // namespace division
