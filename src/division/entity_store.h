// The entity store of the group selection: line records, polyline headers and polyline vertices,
// named after the drawing-exchange group codes of what they hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cad/automation.h"
#include "geom/acad_types.h"

namespace division {

// One straight segment: a selected line, or a segment of a selected polyline.
struct TAcadLineBlk {
    std::string bname;  // owning block; copied from the polyline header
    std::string layer;
    std::string ltype;
    std::int16_t color = 0;
    geom::TAcadPoint st;
    geom::TAcadPoint ed;
    std::uint32_t PenColor = 0;  // not used by this program
    std::uint8_t PenStyle = 0;   // not used by this program
    std::int16_t code67 = 0;
    geom::TAcadPoint code210;   // extrusion direction
    std::int16_t layindex = 0;  // not used by this program
    double atsumi = 0.0;        // not used by this program
    std::int16_t convtype = 0;  // not used by this program
    bool lwpflag = false;       // made from a polyline
};

// One selected lightweight polyline; its vertices carry the same ihand.
struct TLwpBlk {
    std::string bname;
    std::string layer;
    std::string ltype;
    std::int32_t ihand = 0;  // the polyline's index in the selection
    std::int16_t color = 0;
    std::int16_t code67 = 0;
    std::int16_t code70 = 0;  // flags: 1 closed
    std::int16_t code71 = 0;
    std::int16_t code72 = 0;
    std::int16_t code73 = 0;
    std::int16_t code74 = 0;
    geom::TAcadPoint code210;
    std::uint32_t PenColor = 0;
    std::uint8_t PenStyle = 0;
    std::int16_t layindex = 0;
    double atsumi = 0.0;
    double Koudo = 0.0;
    double atumi = 0.0;
    std::string hand;
    double code38 = 0.0;
    double code39 = 0.0;
};

struct TLwpEle {
    std::int32_t ihand = 0;   // the key of its polyline
    geom::TAcadPoint code10;  // the vertex, z = 0
    double code42 = 0.0;      // bulge of the segment starting here; never read, kept 0
    std::string hand;
};

struct EntityStore {
    std::vector<TAcadLineBlk> lines;
    std::vector<TLwpBlk> polylines;
    std::vector<TLwpEle> vertices;

    void Clear();
    // A selected line: start and end as the CAD program gives them.
    void AddLine(const cad::Point3& start, const cad::Point3& end);
    // A selected polyline at index `index` of the selection: a header and its vertices from the
    // flat coordinates (an odd last number is left out). Bulges are not read: an arc segment
    // counts as its chord.
    void AddPolyline(std::int32_t index, bool closed, const std::vector<double>& coordinates);
};

// Appends the segments of every stored polyline to the line records: polyline by polyline in
// header order, each in vertex order, a closed one's closing segment last. Headers and vertices
// stay.
void ExplodePolylines(EntityStore& store);

}  // namespace division
