// Type and class names of the model's entities.
#include "host/model/entities.h"

namespace host {
namespace {

// The two names of one kind of entity: its DXF entity type and its automation class name.
struct Names {
    const char* type;
    const char* className;
};

// Maps each geometry alternative to its fixed pair through std::visit. A kept entity (OtherData)
// gets two null pointers, so callers must handle OtherData before they use the result, as TypeName
// and ClassName both do.
Names NamesOf(const Geometry& geometry) {
    struct Visitor {
        Names operator()(const LineData&) const { return {"LINE", "AcDbLine"}; }
        Names operator()(const LwPolylineData&) const { return {"LWPOLYLINE", "AcDbPolyline"}; }
        Names operator()(const TextData&) const { return {"TEXT", "AcDbText"}; }
        Names operator()(const CircleData&) const { return {"CIRCLE", "AcDbCircle"}; }
        Names operator()(const ArcData&) const { return {"ARC", "AcDbArc"}; }
        Names operator()(const PointData&) const { return {"POINT", "AcDbPoint"}; }
        Names operator()(const InsertData&) const { return {"INSERT", "AcDbBlockReference"}; }
        Names operator()(const LeaderData&) const { return {"LEADER", "AcDbLeader"}; }
        Names operator()(const OtherData&) const { return {nullptr, nullptr}; }
    };
    return std::visit(Visitor{}, geometry);
}

}  // namespace

std::string TypeName(const Entity& entity) {
    // A kept entity reports the type its record gave, as stored.
    if (const auto* other = std::get_if<OtherData>(&entity.geometry)) {
        return other->type;
    }
    return NamesOf(entity.geometry).type;
}

std::string ClassName(const Entity& entity) {
    if (const auto* other = std::get_if<OtherData>(&entity.geometry)) {
        // An empty kept class name falls back to AcDbEntity. TypeName has no such fallback for the
        // type.
        return other->className.empty() ? "AcDbEntity" : other->className;
    }
    return NamesOf(entity.geometry).className;
}

}  // namespace host
