// Entity records into model entities.
#include "host/dxf_mapping/record_to_entity.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "dxf/group_code.h"
#include "dxf/handles.h"
#include "host/dxf_mapping/kept_pieces.h"
#include "host/dxf_mapping/record_edit.h"
#include "host/dxf_mapping/xdata_tags.h"
#include "text/ascii_case.h"

namespace dxf_mapping::detail {
namespace {

// Clamps rather than casts, so an out-of-range value pins to the nearest int limit instead of
// wrapping: 3000000000 becomes INT_MAX and -3000000000 becomes INT_MIN.
int Narrow(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// A text's flags: 16 bits in DXF; a value beyond stays out of range rather than wrapping.
std::int16_t Narrow16(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

// The last subclass marker names the automation class (AcDbMText, AcDbHatch, ...).
std::string ClassOf(const dxf::TagGroup& group) {
    const auto subclasses = group.Subclasses();
    // A record with no subclass marker gives an empty class name rather than failing.
    return subclasses.empty() ? std::string() : std::string(subclasses.back());
}

// The (10, 20[, 30]) points of a record kept as it came, those of its sub-records after it.
// Nothing here may refuse the record: values that do not parse are passed over. An embedded
// object (101) reuses 10 for a direction vector, not a place, so collection stops there.
void AppendPoints(const dxf::TagGroup& group, std::vector<cad::Point3>& points) {
    const auto& tags = group.tags;
    // Only tags before the extended data are scanned, so the record's own points are collected and
    // the extended data's are not.
    const std::size_t end = group.XDataStart();
    for (std::size_t i = 0; i < end; ++i) {
        if (tags[i].Code() == 101) {
            break;
        }
        if (tags[i].Code() != 10) {
            continue;
        }
        // A finite number, or NaN for a tag that is missing or not one.
        const auto finite = [&](std::size_t at, int code) {
            const auto value =
                at < end && tags[at].Code() == code ? tags[at].Double() : std::nullopt;
            return value.has_value() && std::isfinite(*value) ? *value : std::nan("");
        };
        // The 20 must sit right after the 10, and the 30 right after that. The sequence 10,20,30
        // gives a 3D point; 10,20,40 gives z 0; 10,40 gives nothing.
        const double x = finite(i, 10);
        const double y = finite(i + 1, 20);
        const double z = finite(i + 2, 30);
        // A point missing x or y, or with a non-finite one, is dropped silently; only z falls
        // back, to 0.
        if (!std::isnan(x) && !std::isnan(y)) {
            points.push_back({x, y, std::isnan(z) ? 0.0 : z});
        }
    }
}

// The fallback for records the model does not interpret. It keeps the type and class, then the
// points of the main group, then those of each attached sub-record in their order, then whatever
// ReadKeptPieces adds.
host::OtherData Kept(const dxf::Document& document, const dxf::Entity& record) {
    host::OtherData other;
    other.type = std::string(record.Type());
    other.className = ClassOf(record.group);
    AppendPoints(record.group, other.points);
    for (const dxf::TagGroup& sub : record.attached) {
        AppendPoints(sub, other.points);
    }
    ReadKeptPieces(document, record, other);
    return other;
}

// Each 10 opens a new vertex with y 0. The 20, 40, 41 and 42 that follow fill in that last vertex,
// and any of them seen before the first 10 is ignored. For example, 10 1, 20 2, 42 0.5, 10 3, 20 4
// gives (1,2) with bulge 0.5, then (3,4). With no vertex, the result is nullopt, so ReadGeometry
// keeps the record instead.
std::optional<host::LwPolylineData> ReadLwPolyline(const RecordReader& reader) {
    host::LwPolylineData polyline;
    const auto& tags = reader.group().tags;
    const dxf::Document& document = reader.document();
    const RecordSpans& spans = reader.spans();
    for (std::size_t i = spans.dataStart; i < spans.xdataStart; ++i) {
        const dxf::Tag& tag = tags[i];
        auto& vertices = polyline.vertices;
        switch (tag.Code()) {
            case 10:
                vertices.push_back({RealOf(document, tag), 0.0});
                break;
            case 20:
                if (!vertices.empty()) {
                    vertices.back().y = RealOf(document, tag);
                }
                break;
            case 40:
                if (!vertices.empty()) {
                    vertices.back().startWidth = RealOf(document, tag);
                }
                break;
            case 41:
                if (!vertices.empty()) {
                    vertices.back().endWidth = RealOf(document, tag);
                }
                break;
            case 42:
                if (!vertices.empty()) {
                    vertices.back().bulge = RealOf(document, tag);
                }
                break;
            default:
                break;
        }
    }
    if (polyline.vertices.empty()) {
        return std::nullopt;
    }
    // Bit 1 marks a closed polyline and bit 128 marks linetype generation; for example, 129 sets
    // both.
    const std::int64_t flags = reader.Int(70, 0);
    polyline.closed = (flags & 1) != 0;
    polyline.plinegen = (flags & 128) != 0;
    polyline.elevation = reader.Real(38, 0.0);
    polyline.constantWidth = reader.Real(43, 0.0);
    return polyline;
}

// With no 40 or 41, the height and width factor are 1.0, and the style is "Standard".
host::TextData ReadText(const RecordReader& reader) {
    host::TextData text;
    text.insertion = reader.Point(10, {});
    text.height = reader.Real(40, 1.0);
    text.text = reader.Text(1, "");
    text.rotation = reader.Angle(50, 0.0);
    text.widthFactor = reader.Real(41, 1.0);
    text.oblique = reader.Angle(51, 0.0);
    text.style = reader.Name(7, "Standard");
    text.generation = Narrow16(reader.Int(71, 0));
    text.halign = Narrow16(reader.Int(72, 0));
    text.valign = Narrow16(reader.Int(73, 0));
    // The alignment point falls back to the insertion point when there is no 11, so a text without
    // one aligns where it is inserted.
    text.alignment = reader.Point(11, text.insertion);
    return text;
}

// A 10 starts a vertex. A 20 directly after it, and then a 30, are consumed by advancing i, so
// they are not seen again by the loop. A missing 20 or 30 leaves that coordinate 0.
std::optional<host::LeaderData> ReadLeader(const ReadContext& context, const RecordReader& reader) {
    host::LeaderData leader;
    const auto& tags = reader.group().tags;
    const RecordSpans& spans = reader.spans();
    for (std::size_t i = spans.dataStart; i < spans.xdataStart; ++i) {
        if (tags[i].Code() != 10) {
            continue;
        }
        cad::Point3 vertex{RealOf(context.document, tags[i]), 0.0, 0.0};
        if (i + 1 < spans.xdataStart && tags[i + 1].Code() == 20) {
            vertex.y = RealOf(context.document, tags[++i]);
        }
        if (i + 1 < spans.xdataStart && tags[i + 1].Code() == 30) {
            vertex.z = RealOf(context.document, tags[++i]);
        }
        leader.vertices.push_back(vertex);
    }
    // Fewer than two vertices make no leader (LibreCAD writes such); it is kept as it came.
    if (leader.vertices.size() < 2) {
        return std::nullopt;
    }
    // With no 71, the arrowhead is on.
    leader.arrowHead = reader.Int(71, 1) != 0;
    leader.dimStyle = reader.Name(3, "Standard");
    // The arrow size, scale and block come from the named dimension style with this record's own
    // DSTYLE overrides on top.
    const LeaderStyle style = LeaderStyleOf(context, reader.group(), leader.dimStyle);
    leader.arrowSize = style.arrowSize;
    leader.dimScale = style.dimScale;
    leader.arrowBlock = style.arrowBlock;
    return leader;
}

// Dispatches on the record type. An LWPOLYLINE without vertices, an INSERT that is an array or has
// no block name, a LEADER with fewer than two vertices, and every type not named here all fall
// through to Kept.
host::Geometry ReadGeometry(const ReadContext& context, const dxf::Entity& record,
                            const RecordReader& reader) {
    const std::string_view type = record.Type();
    if (type == "LINE") {
        return host::LineData{reader.Point(10, {}), reader.Point(11, {})};
    }
    if (type == "LWPOLYLINE") {
        if (auto polyline = ReadLwPolyline(reader)) {
            return *std::move(polyline);
        }
    } else if (type == "TEXT") {
        return ReadText(reader);
    } else if (type == "CIRCLE") {
        return host::CircleData{reader.Point(10, {}), reader.Real(40, 1.0)};
    } else if (type == "ARC") {
        return host::ArcData{reader.Point(10, {}), reader.Real(40, 1.0), reader.Angle(50, 0.0),
                             reader.Angle(51, 0.0)};
    } else if (type == "POINT") {
        return host::PointData{reader.Point(10, {})};
    } else if (type == "INSERT") {
        // A multiple insert (MINSERT, rows and columns) is more than the model's reference.
        const bool array = reader.Int(70, 1) > 1 || reader.Int(71, 1) > 1;
        // An empty block name is also kept, not read as a reference.
        std::string block = reader.Name(2, "");
        if (!array && !block.empty()) {
            host::InsertData insert;
            insert.block = std::move(block);
            insert.insertion = reader.Point(10, {});
            insert.xScale = reader.Real(41, 1.0);
            insert.yScale = reader.Real(42, 1.0);
            insert.zScale = reader.Real(43, 1.0);
            insert.rotation = reader.Angle(50, 0.0);
            insert.attributes = AttributeBoxes(context.document, record);
            return insert;
        }
    } else if (type == "LEADER") {
        if (auto leader = ReadLeader(context, reader)) {
            return *std::move(leader);
        }
    }
    return Kept(context.document, record);
}

}  // namespace

// Parsing and then reformatting gives one spelling for each handle value, so maps keyed by it
// match however the source wrote it. Text that does not parse, and the value zero, both give "".
std::string ModelHandle(std::string_view text) {
    const auto value = dxf::ParseHandle(text);
    return value && *value > 0 ? dxf::FormatHandle(*value) : std::string();
}

// Starts from the drawing's default style, replaced as a whole by the named style when there is
// one. The name is matched upper-cased, so the match ignores ASCII case. The record's ACAD
// extended data can then override single values.
LeaderStyle LeaderStyleOf(const ReadContext& context, const dxf::TagGroup& group,
                          const std::string& dimStyle) {
    LeaderStyle style = context.defaultStyle;
    if (const auto it = context.dimStyles.find(text::AsciiUpper(dimStyle));
        it != context.dimStyles.end()) {
        style = it->second;
    }
    // Overrides: ACAD {DSTYLE 1070 code, value ...}.
    const auto block = group.FindXData("ACAD");
    if (!block) {
        return style;
    }
    const auto& tags = group.tags;
    // The scan starts past the block's 1001 tag and looks for the 1000 "DSTYLE" marker. If none is
    // found, i reaches end, and the override loop below never runs.
    std::size_t i = block->begin + 1;
    while (i < block->end && !(tags[i].Code() == 1000 && dxf::Trim(tags[i].Value()) == "DSTYLE")) {
        ++i;
    }
    // Overrides come in pairs, a 1070 variable number followed by its value tag. The bound i + 1 <
    // end guarantees that value tag exists, and a 1002 "}" ends the list. For example, 1070 41,
    // 1040 0.18 sets the arrow size to 0.18.
    for (i += 1; i + 1 < block->end; ++i) {
        if (tags[i].Code() == 1002 && dxf::Trim(tags[i].Value()) == "}") {
            break;
        }
        if (tags[i].Code() != 1070) {
            continue;
        }
        const auto variable = tags[i].Int();
        const dxf::Tag& value = tags[i + 1];
        if (variable == 41 && value.Code() == 1040) {
            style.arrowSize = RealOf(context.document, value);
        } else if (variable == 40 && value.Code() == 1040) {
            style.dimScale = RealOf(context.document, value);
        } else if (variable == 341 && value.Code() == 1005) {
            const auto name = context.blockNames.find(ModelHandle(value.Value()));
            // A handle that names no known block record clears the arrow block rather than keeping
            // the style's.
            style.arrowBlock = name != context.blockNames.end() ? name->second : "";
        }
        // Steps over the value tag just read, including that of a variable not handled here.
        ++i;
    }
    return style;
}

host::Entity ReadEntity(const ReadContext& context, const dxf::Entity& record) {
    const RecordReader reader(context.document, record.group);
    host::Entity entity;
    entity.handle = ModelHandle(record.group.Handle());
    entity.geometry = ReadGeometry(context, record, reader);
    // Whether the geometry fell back to a kept record decides how strictly the common values below
    // are read.
    const bool kept = std::holds_alternative<host::OtherData>(entity.geometry);
    // A kept record is never refused for a value the model only shows.
    const auto integer = [&](int code, std::int64_t fallback) {
        const dxf::Tag* tag = reader.Common(code);
        if (tag == nullptr) {
            return fallback;
        }
        // For a kept record, an integer that does not parse gives the fallback; an interpreted
        // record goes through IntOf instead.
        return kept ? tag->Int().value_or(fallback) : IntOf(context.document, *tag);
    };
    const std::string layer = reader.CommonName(8, "0");
    // A record naming the empty layer is placed on the shared layer zero.
    entity.layer = layer.empty() ? host::defaults::LayerZero() : host::SharedName(layer);
    // With no 62, the colour is 256, which is ByLayer in DXF; with no 370, the lineweight is -1,
    // also ByLayer.
    entity.color = Narrow(integer(62, 256));
    entity.linetype = reader.CommonName(6, "ByLayer");
    entity.lineweight = Narrow(integer(370, -1));
    // The linetype scale is set only when the record carries a 48. For a kept record, a value that
    // is non-finite or does not parse becomes 1.0.
    if (const dxf::Tag* scale = reader.Common(48)) {
        const auto value = scale->Double();
        entity.linetypeScale = kept ? (value && std::isfinite(*value) ? *value : 1.0)
                                    : RealOf(context.document, *scale);
    }
    // Thickness and extrusion normal are read only for interpreted geometry.
    if (!kept) {
        entity.thickness = reader.Real(39, 0.0);
        entity.normal = reader.Point(210, {0.0, 0.0, 1.0});
    }
    entity.xdata = ReadXData(context.document, record.group);
    // A freshly read entity starts unmodified.
    entity.modified = false;
    return entity;
}

}  // namespace dxf_mapping::detail
