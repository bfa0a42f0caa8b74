// The records of the drawing model: entities with their DXF fields, table entries and block
// definitions. Plain data; the Drawing keeps them consistent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "cad/automation.h"
#include "host/model/shared_name.h"

namespace host {

using cad::ObjectId;
using cad::Point3;
using BlockKey = std::uint32_t;

// Default names, made once.
namespace defaults {
#define KORVO_DEFAULT_NAME(function, text)  \
    inline const SharedName& function() {   \
        static const SharedName name(text); \
        return name;                        \
    }
KORVO_DEFAULT_NAME(LayerZero, "0")
KORVO_DEFAULT_NAME(ByLayer, "ByLayer")
KORVO_DEFAULT_NAME(Standard, "Standard")
KORVO_DEFAULT_NAME(Iso25, "ISO-25")
#undef KORVO_DEFAULT_NAME
}  // namespace defaults

struct LineData {
    Point3 start;
    Point3 end;
};

struct LwVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;  // tan(sweep / 4) of the segment starting here; negative: clockwise
    double startWidth = 0.0;
    double endWidth = 0.0;
    friend bool operator==(const LwVertex&, const LwVertex&) = default;
};

// Vertices in the object coordinate system at the elevation.
struct LwPolylineData {
    std::vector<LwVertex> vertices;
    bool closed = false;
    bool plinegen = false;
    double elevation = 0.0;
    double constantWidth = 0.0;
};

// A single-line text. insertion is group 10 (the baseline start); alignment is group 11, the point
// a justified text hangs on; halign/valign are groups 72/73. Angles in radians.
struct TextData {
    std::string text;
    Point3 insertion;
    Point3 alignment;
    double height = 1.0;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    SharedName style = defaults::Standard();
    std::int16_t generation = 0;  // 2 backward, 4 upside down
    std::int16_t halign = 0;      // 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit
    std::int16_t valign = 0;      // 0 baseline, 1 bottom, 2 middle, 3 top
};

struct CircleData {
    Point3 center;
    double radius = 1.0;
};

// Counter-clockwise from start to end angle, radians, in the object coordinate system.
struct ArcData {
    Point3 center;
    double radius = 1.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
};

struct PointData {
    Point3 position;
};

// One drawn piece of a kept entity or an attribute in world plan coordinates: a path through its
// vertices (a bulge as in a lightweight polyline), closed or open, or a filled box (a text's room,
// four vertices). A single vertex is a dot.
struct DrawnPiece {
    std::vector<LwVertex> vertices;
    bool closed = false;
    bool box = false;
    friend bool operator==(const DrawnPiece&, const DrawnPiece&) = default;
};

struct InsertData {
    SharedName block;
    Point3 insertion;
    double xScale = 1.0;
    double yScale = 1.0;
    double zScale = 1.0;
    double rotation = 0.0;
    // The boxes of its attributes as read (they follow the reference when it moves).
    std::vector<DrawnPiece> attributes;
};

// The arrow sits at the first vertex; it is drawn arrowSize × dimScale long, with the arrow
// block named as DIMLDRBLK was ("" or "." for the closed filled arrow).
struct LeaderData {
    std::vector<Point3> vertices;
    bool arrowHead = true;
    double arrowSize = 2.5;
    double dimScale = 1.0;
    SharedName arrowBlock;
    SharedName dimStyle = defaults::Iso25();
};

// An entity the model does not interpret, kept as a file gave it. points are the places its
// record names; pieces are what is drawn of it and where it is picked, and block the block whose
// entities it draws besides (a dimension's picture). It cannot be moved or transformed.
struct OtherData {
    SharedName type;
    SharedName className;
    std::vector<Point3> points;
    std::vector<DrawnPiece> pieces;
    SharedName block;
};

using Geometry = std::variant<LineData, LwPolylineData, TextData, CircleData, ArcData, PointData,
                              InsertData, LeaderData, OtherData>;

// Extended data of one application, without its leading 1001 group.
struct AppData {
    SharedName app;
    cad::GroupData items;
};

// A drawing holds many: names are shared and the fields packed.
struct Entity {
    ObjectId id = 0;
    std::string handle;
    BlockKey owner = 0;
    int color = 256;  // 256 by layer, 0 by block
    SharedName layer = defaults::LayerZero();
    SharedName linetype = defaults::ByLayer();
    double linetypeScale = 1.0;
    int lineweight = -1;  // -1 by layer
    bool erased = false;
    // False while the entity is as a file reader left it; every change through the Drawing sets
    // it, so a writer can put unchanged entities back exactly as they were read.
    bool modified = true;
    double thickness = 0.0;
    Point3 normal{0.0, 0.0, 1.0};
    Geometry geometry;
    std::vector<AppData> xdata;
    // What a file reader kept of the entity (all its tags); opaque to the model.
    std::shared_ptr<void> source;
};

struct LayerDef {
    std::string name;
    std::string handle;
    int color = 7;  // negative: layer off
    std::string linetype = "Continuous";
    int flags = 0;  // 1 frozen, 4 locked
    int lineweight = -3;
    bool plot = true;
    bool modified = true;
    std::shared_ptr<void> source;
};

struct BlockDef {
    BlockKey key = 0;
    std::string name;
    std::string handle;
    Point3 base;
    int flags = 0;
    std::string description;
    std::vector<ObjectId> entities;  // live entities in drawing order
    bool modified = true;
    std::shared_ptr<void> source;
};

struct AppIdDef {
    std::string name;
    std::string handle;
    bool modified = true;
    std::shared_ptr<void> source;
};

// DXF entity type name: LINE, LWPOLYLINE, TEXT, CIRCLE, ARC, POINT, INSERT, LEADER or the kept one.
std::string TypeName(const Entity& entity);
// Automation class name: AcDbLine, AcDbPolyline, AcDbText, AcDbCircle, AcDbBlockReference, ...
std::string ClassName(const Entity& entity);

}  // namespace host
