// Window queries of the hash grid against a plain scan of every box.
#include "host/model/spatial_index.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace host {
namespace {

Box2 MakeBox(double x0, double y0, double x1, double y1) {
    Box2 box;
    box.Add(Vec2{x0, y0});
    box.Add(Vec2{x1, y1});
    return box;
}

std::vector<ObjectId> Scan(const std::vector<Box2>& boxes, const std::vector<bool>& removed,
                           const Box2& query) {
    std::vector<ObjectId> found;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!removed[i] && boxes[i].Intersects(query)) {
            found.push_back(static_cast<ObjectId>(i + 1));
        }
    }
    return found;
}

// Boxes within one cell, across a few cells, across more cells than a box may take, touching
// cell borders exactly and far away; every answer is ascending and holds each id once. The larger
// set has answers of thousands of ids, which are put in order another way. The cells are filled
// by the first query that needs them, so changes before and after that are both checked.
class SpatialIndexTest : public ::testing::TestWithParam<int> {};

TEST_P(SpatialIndexTest, QueriesFindWhatAScanFinds) {
    constexpr double kCell = 10.0;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-100.0, 100.0);
    std::uniform_real_distribution<double> size(0.0, 35.0);
    std::vector<Box2> boxes;
    for (int i = 0; i < GetParam(); ++i) {
        const double x = place(random);
        const double y = place(random);
        boxes.push_back(MakeBox(x, y, x + size(random), y + size(random)));
    }
    boxes.push_back(MakeBox(-1000.0, -5.0, 1000.0, 5.0));  // more cells than a box may take
    boxes.push_back(MakeBox(20.0, 20.0, 30.0, 30.0));      // on cell borders exactly
    boxes.push_back(MakeBox(5.0, 5.0, 5.0, 5.0));          // a point
    boxes.push_back(MakeBox(1e12, 1e12, 1e12 + 1, 1e12 + 1));
    SpatialIndex index(kCell);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        index.Insert(static_cast<ObjectId>(i + 1), boxes[i]);
    }
    std::vector<bool> removed(boxes.size(), false);
    for (std::size_t i = 0; i < boxes.size(); i += 7) {
        index.Remove(static_cast<ObjectId>(i + 1));
        removed[i] = true;
    }

    std::vector<Box2> queries = {
        MakeBox(-1e13, -1e13, 1e13, 1e13),  // everything: the grid is walked cell by cell
        MakeBox(-200.0, -200.0, 200.0, 200.0),
        MakeBox(30.0, 30.0, 30.0, 30.0),  // a corner shared by four cells
        MakeBox(0.0, 0.0, 9.999, 9.999),  // one cell
        MakeBox(-15.0, -3.0, 42.0, 61.0),
        MakeBox(500.0, 500.0, 600.0, 600.0),  // nothing but the long box's neighbourhood
    };
    for (int i = 0; i < 50; ++i) {
        const double x = place(random);
        const double y = place(random);
        queries.push_back(MakeBox(x, y, x + 2.0 * size(random), y + size(random)));
    }
    const auto check = [&] {
        for (const Box2& query : queries) {
            SCOPED_TRACE(testing::Message() << query.min.x << ' ' << query.min.y << ' '
                                            << query.max.x << ' ' << query.max.y);
            EXPECT_EQ(index.Query(query), Scan(boxes, removed, query));
        }
    };
    check();
    // Cells are filled by now: removals, moves and additions must keep them right.
    for (std::size_t i = 3; i < boxes.size(); i += 11) {
        if (!removed[i]) {
            index.Remove(static_cast<ObjectId>(i + 1));
            removed[i] = true;
        }
    }
    for (std::size_t i = 5; i < boxes.size(); i += 13) {
        const double x = place(random);
        boxes[i] = MakeBox(x, -x, x + size(random), -x + size(random));
        index.Insert(static_cast<ObjectId>(i + 1), boxes[i]);
        removed[i] = false;
    }
    for (int i = 0; i < 20; ++i) {
        const double x = place(random);
        boxes.push_back(MakeBox(x, x, x + size(random), x + size(random)));
        removed.push_back(false);
        index.Insert(static_cast<ObjectId>(boxes.size()), boxes.back());
    }
    check();
}

INSTANTIATE_TEST_SUITE_P(Boxes, SpatialIndexTest, ::testing::Values(400, 5000));

}  // namespace
}  // namespace host
