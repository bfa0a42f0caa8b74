// The selection engine: candidates from the spatial index, then exact tests on the pieces.
#include "host/selection/selection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "host/model/primitives.h"
#include "host/model/sysvars.h"
#include "host/selection/wildcard.h"

namespace host {
namespace {

// Drops z, since all selection tests work in the plan.
std::vector<Vec2> PlanPolygon(const std::vector<Point3>& points) {
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (const Point3& p : points) {
        out.push_back(Plan(p));
    }
    return out;
}

Box2 BoxOf(const std::vector<Vec2>& points) {
    Box2 box;
    for (Vec2 p : points) {
        box.Add(p);
    }
    return box;
}

// As the screen shows it: an entity on a layer that is off or frozen is neither seen nor picked
// (SelectAll still takes them all).
bool OnShownLayer(const Drawing& drawing, const Entity& entity) {
    // Layer flag bit 1 marks a frozen layer and a negative color an off one; an entity whose layer
    // is not found counts as shown.
    const LayerDef* layer = drawing.FindLayer(entity.layer);
    return layer == nullptr || ((layer->flags & 1) == 0 && layer->color >= 0);
}

// Visits the filtered model-space candidates whose boxes meet the query box.
template <class Test>
std::vector<ObjectId> Collect(const Drawing& drawing, const Box2& query, const EntityFilter& filter,
                              Test&& test) {
    // The index gives the candidates. Filter and visibility run before the costlier primitive
    // build, and pieces is reused across entities. An entity that yields no primitives is never
    // selected, whatever the test.
    std::vector<ObjectId> selected;
    std::vector<Primitive> pieces;
    for (ObjectId id : drawing.Index().Query(query)) {
        const Entity& entity = drawing.Get(id);
        if (!filter.Accepts(entity) || !OnShownLayer(drawing, entity)) {
            continue;
        }
        pieces.clear();
        AppendPrimitives(drawing, entity, pieces);
        if (!pieces.empty() && test(pieces)) {
            selected.push_back(id);
        }
    }
    return selected;
}

// A point strictly inside a rectangle of moderate coordinates. For a segment or a quad with
// every corner so placed, InsidePolygon on the rectangle answers yes: the ray test counts the
// right side alone, and the side tests against each (axis-parallel) side find every corner on
// the inner side, so nothing crosses. Far larger coordinates could overflow in those tests.
bool WellInside(Vec2 p, const Box2& rectangle) {
    // The comparisons are strict: a corner on the edge, or a NaN, takes the full test.
    return p.x > rectangle.min.x && p.x < rectangle.max.x && p.y > rectangle.min.y &&
           p.y < rectangle.max.y;
}

bool InsideRectangle(const Primitive& primitive, const Box2& rectangle) {
    if (const auto* s = std::get_if<Segment>(&primitive)) {
        return WellInside(s->a, rectangle) && WellInside(s->b, rectangle);
    }
    if (const auto* quad = std::get_if<Quad>(&primitive)) {
        return std::all_of(quad->corners.begin(), quad->corners.end(),
                           [&](Vec2 c) { return WellInside(c, rectangle); });
    }
    // Other primitive kinds are never judged here; false only sends a piece on to InsidePolygon
    // and never rejects one.
    return false;
}

// `rectangle`, when given, is the polygon's box and the polygon that rectangle.
std::vector<ObjectId> WindowOf(const Drawing& drawing, const std::vector<Vec2>& polygon,
                               const EntityFilter& filter, const Box2* rectangle = nullptr) {
    // The quick path needs a non-empty rectangle whose every bound is below 1e300 in size; an
    // infinite or NaN bound fails the comparison and turns it off.
    constexpr double kModerate = 1e300;
    const bool quick =
        rectangle != nullptr && !rectangle->IsEmpty() && std::fabs(rectangle->min.x) < kModerate &&
        std::fabs(rectangle->max.x) < kModerate && std::fabs(rectangle->min.y) < kModerate &&
        std::fabs(rectangle->max.y) < kModerate;
    // In a window every piece must lie inside, so one outside piece rejects the entity; pieces
    // that the rectangle shortcut clears skip InsidePolygon.
    return Collect(drawing, BoxOf(polygon), filter, [&](const std::vector<Primitive>& pieces) {
        for (const Primitive& p : pieces) {
            if (quick && InsideRectangle(p, *rectangle)) {
                continue;
            }
            if (!InsidePolygon(p, polygon)) {
                return false;
            }
        }
        return true;
    });
}

std::vector<ObjectId> CrossingOf(const Drawing& drawing, const std::vector<Vec2>& polygon,
                                 const EntityFilter& filter) {
    // In a crossing, one touching piece is enough.
    return Collect(drawing, BoxOf(polygon), filter, [&](const std::vector<Primitive>& pieces) {
        for (const Primitive& p : pieces) {
            if (TouchesPolygon(p, polygon)) {
                return true;
            }
        }
        return false;
    });
}

void RequirePolygon(const std::vector<Point3>& polygon, std::size_t minimum, const char* what) {
    if (polygon.size() < minimum) {
        throw cad::AutomationError(std::string(what) + " needs at least " +
                                   std::to_string(minimum) + " points");
    }
}

}  // namespace

// Only codes 0 (type name), 8 (layer) and 2 (block name) are taken, each with a text pattern built
// once here; Accepts demands every test, so an empty filter accepts all.
EntityFilter::EntityFilter(const cad::GroupData& filter) {
    if (filter.codes.size() != filter.values.size()) {
        throw cad::AutomationError("selection filter: group codes and values differ in number");
    }
    for (std::size_t i = 0; i < filter.codes.size(); ++i) {
        const int code = filter.codes[i];
        if (code != 0 && code != 8 && code != 2) {
            throw cad::AutomationError("selection filter: group code " + std::to_string(code) +
                                       " is not supported by the embedded host");
        }
        const auto* pattern = std::get_if<std::string>(&filter.values[i]);
        if (pattern == nullptr) {
            throw cad::AutomationError("selection filter: the value of group code " +
                                       std::to_string(code) + " must be a text");
        }
        tests_.emplace_back(code, WildcardPattern(*pattern));
    }
}

bool EntityFilter::Accepts(const Entity& entity) const {
    // Repeated codes must all match: two layer tests both apply to the one layer.
    for (const auto& [code, pattern] : tests_) {
        switch (code) {
            case 0:
                if (!pattern.Matches(TypeName(entity))) {
                    return false;
                }
                break;
            case 8:
                if (!pattern.Matches(entity.layer)) {
                    return false;
                }
                break;
            // Only code 2 reaches here, since the constructor refused the rest; an entity that is
            // not a block reference fails it.
            default: {
                const auto* insert = std::get_if<InsertData>(&entity.geometry);
                if (insert == nullptr || !pattern.Matches(insert->block)) {
                    return false;
                }
                break;
            }
        }
    }
    return true;
}

std::vector<ObjectId> SelectWindow(const Drawing& drawing, const Point3& corner1,
                                   const Point3& corner2, const EntityFilter& filter) {
    const std::vector<Vec2> rectangle = RectanglePolygon(Plan(corner1), Plan(corner2));
    // Passing the box turns on WindowOf's rectangle shortcut, which the polygon forms do not get.
    const Box2 box = BoxOf(rectangle);
    return WindowOf(drawing, rectangle, filter, &box);
}

std::vector<ObjectId> SelectCrossing(const Drawing& drawing, const Point3& corner1,
                                     const Point3& corner2, const EntityFilter& filter) {
    return CrossingOf(drawing, RectanglePolygon(Plan(corner1), Plan(corner2)), filter);
}

std::vector<ObjectId> SelectWindowPolygon(const Drawing& drawing,
                                          const std::vector<Point3>& polygon,
                                          const EntityFilter& filter) {
    RequirePolygon(polygon, 3, "a window polygon");
    return WindowOf(drawing, PlanPolygon(polygon), filter);
}

std::vector<ObjectId> SelectCrossingPolygon(const Drawing& drawing,
                                            const std::vector<Point3>& polygon,
                                            const EntityFilter& filter) {
    RequirePolygon(polygon, 3, "a crossing polygon");
    return CrossingOf(drawing, PlanPolygon(polygon), filter);
}

std::vector<ObjectId> SelectFence(const Drawing& drawing, const std::vector<Point3>& fence,
                                  const EntityFilter& filter) {
    RequirePolygon(fence, 2, "a fence");
    // The fence is an open path: n points give n - 1 legs, and the last point is not joined to the
    // first. An entity is taken when any leg meets any of its pieces.
    const std::vector<Vec2> path = PlanPolygon(fence);
    return Collect(drawing, BoxOf(path), filter, [&](const std::vector<Primitive>& pieces) {
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const Segment leg{path[i], path[i + 1]};
            for (const Primitive& p : pieces) {
                if (Meets(p, leg)) {
                    return true;
                }
            }
        }
        return false;
    });
}

std::vector<ObjectId> SelectAll(const Drawing& drawing, const EntityFilter& filter) {
    std::vector<ObjectId> selected;
    // Walks every id from 1 to MaxId rather than the index, so layer visibility is not tested; it
    // expects Find to give an entity for each such id, and erased ones are skipped by their flag.
    for (ObjectId id = 1; id <= drawing.MaxId(); ++id) {
        const Entity& entity = *drawing.Find(id);
        if (!entity.erased && drawing.InLayout(entity) && filter.Accepts(entity)) {
            selected.push_back(id);
        }
    }
    return selected;
}

ObjectId SelectLast(const Drawing& drawing, const EntityFilter& filter) {
    const ObjectId last = drawing.LastEntity();
    // Gives 0 when the drawing has no last entity or the filter refuses it; layer visibility is
    // not tested.
    return last != 0 && filter.Accepts(drawing.Get(last)) ? last : 0;
}

double PickAperture(const Drawing& drawing) {
    const double pickbox = ToInteger(drawing.GetVariable("PICKBOX"));
    const double viewSize = ToReal(drawing.GetVariable("VIEWSIZE"));
    const double screenHeight = ToPoint(drawing.GetVariable("SCREENSIZE")).y;
    // Turns pixels into drawing units: PICKBOX 3, VIEWSIZE 400 and a screen 800 high give 3 * 400
    // / 800 = 1.5. A PICKBOX below 1 counts as 1, and a screen height not above 0 counts as 800.
    return std::max(pickbox, 1.0) * viewSize / (screenHeight > 0.0 ? screenHeight : 800.0);
}

ObjectId PickAt(const Drawing& drawing, const Point3& point, double aperture,
                const EntityFilter& filter) {
    const Vec2 p = Plan(point);
    // aperture is the half side of the square around the point; that square finds the candidates
    // and decides which pieces count.
    const Vec2 half{aperture, aperture};
    const std::vector<Vec2> square = RectanglePolygon(p - half, p + half);
    ObjectId best = 0;
    double bestDistance = 0.0;
    bool bestBehind = false;
    // Distances within a billionth of the aperture tie, so rounding does not decide between pieces
    // at one spot.
    const double tie = aperture * 1e-9;
    std::vector<Primitive> pieces;
    for (ObjectId id : drawing.Index().Query(BoxOf(square))) {
        const Entity& entity = drawing.Get(id);
        if (!filter.Accepts(entity) || !OnShownLayer(drawing, entity)) {
            continue;
        }
        pieces.clear();
        AppendPrimitives(drawing, entity, pieces);
        // Only touching pieces give a distance; an entity none of whose pieces touches the square
        // is skipped.
        double distance = std::numeric_limits<double>::infinity();
        bool touched = false;
        for (const Primitive& piece : pieces) {
            if (TouchesPolygon(piece, square)) {
                touched = true;
                distance = std::min(distance, DistanceTo(piece, p));
            }
        }
        // A hatch lies behind the boundary it fills, as a CAD program draws it: of a hatch and
        // its boundary line, a pick on the line takes the line.
        const auto* other = std::get_if<OtherData>(&entity.geometry);
        const bool behind = other != nullptr && other->type == "HATCH";
        // A clearly closer entity wins. On a tie, a later candidate replaces the best unless it is
        // a hatch and the best is not. A line and its hatch, both at 0.2, give the line whichever
        // the index lists first.
        if (touched && (best == 0 || distance < bestDistance - tie ||
                        (distance <= bestDistance + tie && (!behind || bestBehind)))) {
            best = id;
            bestDistance = distance;
            bestBehind = behind;
        }
    }
    return best;
}

// into keeps its order, and only unseen ids are appended, in their own order; a duplicate inside
// ids is dropped too. Duplicates already in into stay.
void AppendUnique(std::vector<ObjectId>& into, const std::vector<ObjectId>& ids) {
    // A few ids, as picks add them, are cheaper to look for than to hash the whole list for.
    if (ids.size() <= 8) {
        for (ObjectId id : ids) {
            if (std::find(into.begin(), into.end(), id) == into.end()) {
                into.push_back(id);
            }
        }
        return;
    }
    // Ids are a drawing's entity numbers from 1 up: a bit each is a tenth of a hash node each,
    // and no heap block per id. Other values, which no drawing gives, take the hash.
    ObjectId top = 0;
    bool numbers = true;
    const auto scan = [&](const std::vector<ObjectId>& list) {
        for (ObjectId id : list) {
            // numbers stays true only when every id of both lists is at least 1; top is the
            // largest id.
            numbers = numbers && id >= 1;
            top = std::max(top, id);
        }
    };
    scan(into);
    scan(ids);
    // One 64-bit word covers 64 ids, so a top id of 1000 gives 16 words. The bitmap is used only
    // while that stays at most four words per id plus 1024; 100 ids up to id 1000000 need 15626
    // words, more than 4 * 100 + 1024 = 1424, so they take the hash.
    const auto count = static_cast<std::size_t>(top) / 64 + 1;
    if (!numbers || count > 4 * (into.size() + ids.size()) + 1024) {
        std::unordered_set<ObjectId> held(into.begin(), into.end());
        for (ObjectId id : ids) {
            // insert reports a new id, which also drops repeats within ids.
            if (held.insert(id).second) {
                into.push_back(id);
            }
        }
        return;
    }
    std::vector<std::uint64_t> held(count);
    const auto take = [&](ObjectId id) {
        const auto bit = static_cast<std::size_t>(id);
        std::uint64_t& word = held[bit / 64];
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        const bool fresh = (word & mask) == 0;
        word |= mask;
        return fresh;
    };
    // take is true only on an id's first mark; marking into first makes ids it already holds
    // return false.
    for (ObjectId id : into) {
        take(id);
    }
    into.reserve(into.size() + ids.size());
    for (ObjectId id : ids) {
        if (take(id)) {
            into.push_back(id);
        }
    }
}

}  // namespace host
