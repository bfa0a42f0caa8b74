// DXF entity records into the model's entities: LINE, LWPOLYLINE, TEXT, CIRCLE, ARC, POINT, INSERT
// and LEADER interpreted, any other record kept as its type with its points and drawn pieces.
#pragma once

#include <map>
#include <string>

#include "dxf/document.h"
#include "host/model/entities.h"

namespace dxf_mapping::detail {

// What a leader takes from its dimension style: the DIMASZ, DIMSCALE and DIMLDRBLK in force.
struct LeaderStyle {
    double arrowSize = 2.5;
    double dimScale = 1.0;
    std::string arrowBlock;
};

// The drawing-wide facts entity records refer to.
struct ReadContext {
    const dxf::Document& document;
    std::map<std::string, LeaderStyle> dimStyles;  // by upper-cased name
    LeaderStyle defaultStyle;
    std::map<std::string, std::string> blockNames;  // BLOCK_RECORD handle -> block name
};

// The model entity of a record (its sub-records included): geometry, common properties, handle
// and extended data, with modified false. A value the model interprets that does not parse
// throws dxf::Error naming its line; records kept as they came are never refused.
host::Entity ReadEntity(const ReadContext& context, const dxf::Entity& record);

// The leader settings a record's ACAD DSTYLE overrides give on top of its style.
LeaderStyle LeaderStyleOf(const ReadContext& context, const dxf::TagGroup& group,
                          const std::string& dimStyle);

// A handle as the model keeps it (upper-case hexadecimal); "" when the text is none.
std::string ModelHandle(std::string_view text);

}  // namespace dxf_mapping::detail
