// The check line of a division.
#include "division/area_check.h"

#include <cmath>
#include <exception>
#include <vector>

#include "annotate/number_mark.h"
#include "division/division_texts.h"
#include "geom/rounding.h"
#include "table/area_lines.h"

namespace division {
namespace {

// Twice the signed area, in extended precision: plane coordinates are large and their products
// cancel.
long double TwiceArea(std::span<const geom::TAcadPoint> polygon) {
    long double twice = 0.0L;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const geom::TAcadPoint& a = polygon[i];
        const geom::TAcadPoint& b = polygon[(i + 1) % n];
        // About the first vertex: keeps the products small.
        twice += (a.x - polygon[0].x) * (b.y - polygon[0].y) -
                 (b.x - polygon[0].x) * (a.y - polygon[0].y);
    }
    return twice;
}

bool IsZero(const std::string& written) {
    return written.find_first_not_of("-0.") == std::string::npos;
}

}  // namespace

std::optional<std::string> AreaCheckLine(std::span<const geom::TAcadPoint> boundary,
                                         std::span<const geom::TAcadTriangle> triangles,
                                         const table::TableSettings& settings) {
    std::vector<std::string> lines;
    lines.reserve(triangles.size());
    for (const geom::TAcadTriangle& triangle : triangles) {
        const auto sides = table::RecordSides(annotate::SideLengthRecord(triangle));
        if (!sides) {
            return std::nullopt;
        }
        lines.push_back(table::FormatAreaLine("", *sides));
    }
    const int keta = settings.area.keta;
    const long double scale = settings.scale;
    const double area = static_cast<double>(std::fabs(TwiceArea(boundary)) / 2 / scale / scale);
    std::string total;
    std::string coordinate;
    double difference = 0.0;
    try {
        total = table::TableAreaText(lines, settings);
        coordinate = geom::RoundToText(keta, settings.area.marume, area);
        // Both are written with the same digits, so their difference is exact at those digits;
        // rounding half up there only drops the binary fraction's noise.
        difference = geom::ParseGeomNumber(total) - geom::ParseGeomNumber(coordinate);
    } catch (const std::exception&) {
        return std::nullopt;  // sides or an area that are no finite numbers make no table either
    }
    if (!std::isfinite(difference)) {
        return std::nullopt;
    }
    std::string signedDifference = geom::RoundToText(keta, geom::kRoundHalfUp, difference);
    if (!IsZero(signedDifference) && signedDifference.front() != '-') {
        signedDifference.insert(0, "+");
    }
    return std::string(kCheckCoordinate) + coordinate + kCheckTriangles + total + kCheckDifference +
           signedDifference;
}

}  // namespace division
