// A uniform hash grid over entity boxes, so that picking and window queries touch only the cells
// they cover, also on drawings of a hundred thousand entities.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/model/entities.h"
#include "host/model/geometry.h"

namespace host {

class SpatialIndex {
  public:
    explicit SpatialIndex(double cellSize);

    // An entity with an empty box is not indexed. Boxes spanning more than kMaxCells cells go to
    // a list every query looks at, so one long line does not fill thousands of cells.
    void Insert(ObjectId id, const Box2& box);
    void Remove(ObjectId id);
    // Room for `count` boxes of ids up to `largestId`, before filling a new index.
    void Reserve(std::size_t count, ObjectId largestId);
    // Ids of the entities whose boxes meet the query box, ascending.
    std::vector<ObjectId> Query(const Box2& box) const;

    std::size_t Size() const { return boxes_.size(); }
    std::size_t LargeCount() const { return large_.size(); }
    double CellSize() const { return cellSize_; }

    static constexpr std::int64_t kMaxCells = 256;

  private:
    struct CellRange {
        std::int64_t x0, y0, x1, y1;
        std::int64_t Count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    };
    CellRange RangeOf(const Box2& box) const;
    static std::uint64_t Key(std::int64_t x, std::int64_t y);
    // Whether the box goes to the list every query looks at rather than into cells.
    bool IsLarge(const Box2& box, const CellRange& range) const;
    void PutInCells(ObjectId id, const Box2& box, const CellRange& range) const;
    void BuildCells() const;

    // A cell holds its entities' boxes too, so a query reads them where it finds the ids.
    struct Entry {
        ObjectId id;
        Box2 box;
        bool firstColumn;  // the cell is in the first column, or row, the box covers
        bool firstRow;
    };

    struct Held {
        ObjectId id;
        Box2 box;
    };
    const Box2& BoxOf(ObjectId id) const { return boxes_[SlotOf(id) - 1].box; }
    std::uint32_t SlotOf(ObjectId id) const {
        const auto at = static_cast<std::size_t>(id);
        return at < slots_.size() ? slots_[at] : 0;
    }

    double cellSize_;
    // Filled at the first query that needs them: a selection over most of the drawing, the
    // usual first one, reads boxes_ alone, and filling cells cost more than that whole query.
    mutable std::unordered_map<std::uint64_t, std::vector<Entry>> cells_;
    mutable bool cellsBuilt_ = false;
    // Every box in one array, so that a query over the whole grid reads them in a row.
    std::vector<Held> boxes_;
    // By id (a drawing's ids are dense): one past where its box is in boxes_, 0 for none.
    std::vector<std::uint32_t> slots_;
    std::vector<ObjectId> large_;
};

}  // namespace host
