// What is drawn of the records the model keeps as read, and of a reference's attributes: the
// pieces picks, windows and pictures work on, in world plan coordinates.
#pragma once

#include <vector>

#include "dxf/document.h"
#include "dxf/sections.h"
#include "host/model/entities.h"

namespace dxf_mapping::detail {

// Fills the pieces (and the block drawn besides) of a kept record by its type: a hatch by its
// boundary paths, an old-style polyline along its vertices with their bulges, an ellipse or a
// spline along its curve, a multiline text or an attribute definition by its text box, a
// dimension by its block, an image by its frame; an unknown type shows a dot at each of its
// points. Values that do not parse are passed over: nothing here refuses the record.
void ReadKeptPieces(const dxf::Document& document, const dxf::Entity& record,
                    host::OtherData& other);

// The text boxes of a reference's visible attributes.
std::vector<host::DrawnPiece> AttributeBoxes(const dxf::Document& document,
                                             const dxf::Entity& record);

}  // namespace dxf_mapping::detail
