// The entity store of the group selection.
#include "division/entity_store.h"

namespace division {

// Empties all three vectors, so a store that is used again holds only what is added after this
// call.
void EntityStore::Clear() {
    lines.clear();
    polylines.clear();
    vertices.clear();
}

void EntityStore::AddLine(const cad::Point3& start, const cad::Point3& end) {
    TAcadLineBlk line;
    // Only the ends are set; layer, block, colour and the other fields keep their defaults, and
    // lwpflag stays false.
    line.st = {start.x, start.y, start.z};
    line.ed = {end.x, end.y, end.z};
    lines.push_back(std::move(line));
}

void EntityStore::AddPolyline(std::int32_t index, bool closed,
                              const std::vector<double>& coordinates) {
    TLwpBlk header;
    header.ihand = index;
    // Bit 1 of code70 is the flag ExplodePolylines tests to add the closing segment.
    header.code70 = closed ? 1 : 0;
    polylines.push_back(std::move(header));
    // Coordinates come as x, y pairs; i + 1 < size drops an odd last number, e.g. five numbers
    // give the vertices (c0,c1) and (c2,c3).
    for (std::size_t i = 0; i + 1 < coordinates.size(); i += 2) {
        TLwpEle vertex;
        vertex.ihand = index;
        vertex.code10 = {coordinates[i], coordinates[i + 1], 0.0L};
        vertices.push_back(std::move(vertex));
    }
}

void ExplodePolylines(EntityStore& store) {
    if (store.polylines.empty()) {
        return;
    }
    // Vertices are grouped by polyline in header order, so each scan starts where the previous
    // polyline's vertices ended.
    std::size_t start = 0;
    std::vector<geom::TAcadPoint> collected;
    for (const TLwpBlk& header : store.polylines) {
        collected.clear();
        bool matched = false;
        // A scan stops at the first vertex of another key after a match, and the next header
        // starts there; e.g. keys 0,0,0,3,3 stop the first scan at 3.
        for (std::size_t i = start; i < store.vertices.size(); ++i) {
            if (store.vertices[i].ihand == header.ihand) {
                collected.push_back(store.vertices[i].code10);
                matched = true;
            } else if (matched) {
                start = i;
                break;
            }
        }
        // A closed polyline without vertices has no first vertex to close on.
        if ((header.code70 & 1) != 0 && !collected.empty()) {
            // Repeating the first vertex makes the closing segment; e.g. three vertices become
            // four points and three segments.
            collected.push_back(collected.front());
        }
        // n points give n - 1 segments, so a single vertex gives none.
        for (std::size_t k = 0; k + 1 < collected.size(); ++k) {
            TAcadLineBlk line;
            line.bname = header.bname;
            line.layer = header.layer;
            line.ltype = header.ltype;
            line.color = header.color;
            line.code67 = header.code67;
            line.code210 = header.code210;
            line.st = collected[k];
            line.ed = collected[k + 1];
            line.lwpflag = true;
            store.lines.push_back(std::move(line));
        }
    }
}

}  // namespace division
