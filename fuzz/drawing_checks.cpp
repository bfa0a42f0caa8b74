// Checks of host drawings shared by the fuzz targets.
#include "drawing_checks.h"

#include <cmath>
#include <string>
#include <variant>

#include "entries.h"

namespace fuzz {

namespace {

using host::Point3;

// A point counts as finite only when all three coordinates are, so a NaN or infinity in z alone
// makes it fail.
bool Finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether every coordinate and size of the entity is a finite number.
bool FiniteGeometry(const host::Geometry& geometry) {
    // The visitor's branches are picked at compile time by the type the variant holds; any type
    // without a branch of its own reaches the final return true.
    return std::visit(
        [](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, host::LineData>) {
                return Finite(g.start) && Finite(g.end);
            } else if constexpr (std::is_same_v<T, host::LwPolylineData>) {
                for (const host::LwVertex& v : g.vertices) {
                    // The bulge is tested with the coordinates, so a vertex at a finite position
                    // with an infinite bulge still fails.
                    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.bulge)) {
                        return false;
                    }
                }
                // The elevation is tested only after every vertex passes, so a polyline with no
                // vertices is judged by its elevation alone.
                return std::isfinite(g.elevation);
            } else if constexpr (std::is_same_v<T, host::TextData>) {
                return Finite(g.insertion) && Finite(g.alignment) && std::isfinite(g.height) &&
                       std::isfinite(g.rotation);
            } else if constexpr (std::is_same_v<T, host::CircleData> ||
                                 std::is_same_v<T, host::ArcData>) {
                // Circles and arcs share this branch because both carry a center and a radius, the
                // only fields it reads.
                return Finite(g.center) && std::isfinite(g.radius);
            } else if constexpr (std::is_same_v<T, host::PointData>) {
                return Finite(g.position);
            } else if constexpr (std::is_same_v<T, host::InsertData>) {
                return Finite(g.insertion) && std::isfinite(g.xScale) && std::isfinite(g.yScale) &&
                       std::isfinite(g.rotation);
            } else if constexpr (std::is_same_v<T, host::LeaderData>) {
                for (const Point3& p : g.vertices) {
                    if (!Finite(p)) {
                        return false;
                    }
                }
                return std::isfinite(g.arrowSize);
            } else {
                return true;  // kept as a file gave it; the command line cannot change it
            }
        },
        geometry);
}

}  // namespace

void CheckFiniteGeometry(const host::Drawing& drawing, std::string_view cause) {
    // Ids run from 1 up to and including MaxId; ids that Find does not resolve and erased entities
    // are skipped, so only live entities are judged.
    for (host::ObjectId id = 1; id <= drawing.MaxId(); ++id) {
        const host::Entity* entity = drawing.Find(id);
        if (entity != nullptr && !entity->erased && !FiniteGeometry(entity->geometry)) {
            Violated(std::string(cause) + " left non-finite geometry in the drawing");
        }
    }
}

}  // namespace fuzz
