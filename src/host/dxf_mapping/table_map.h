// Symbol table entries between the document and the model: layers, applications, dimension
// and text styles, block records and the active viewport's view.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/document.h"
#include "host/dxf_mapping/record_to_entity.h"
#include "host/model/entities.h"

namespace dxf_mapping::detail {

// The decoded name (2) of a table entry or block.
std::string EntryName(const dxf::Document& document, const dxf::TagGroup& entry);

// A LAYER entry as the model keeps it (without its source).
host::LayerDef ReadLayer(const dxf::Document& document, const dxf::TagGroup& entry);
// Writes the values of `now` that differ from `before` into the entry, in place.
void PatchLayer(const dxf::Document& document, dxf::TagGroup& entry, const host::LayerDef& now,
                const host::LayerDef& before);

// The dimension styles' leader settings, the default style and the block names by record handle.
void ReadStyles(const dxf::Document& document, ReadContext& context);

// The view of the active viewport (*Active): its centre and height.
struct View {
    cad::Point3 center;
    double height = 0.0;
};
std::optional<View> ReadActiveView(const dxf::Document& document);
void WriteActiveView(dxf::Document& document, const View& view);

// Adds an entry to a table (the table too, when the document has none): its type, a handle from
// `newHandle` where the document's records carry handles, the owner and subclass markers of R13
// and later, then `body`. Keeps the table's entry count. Returns the entry's handle ("" when none).
std::string AddEntry(dxf::Document& document, std::string_view table, std::string_view subclass,
                     std::vector<dxf::Tag> body, bool handles,
                     const std::function<std::string()>& newHandle);

// The bodies of new entries.
std::vector<dxf::Tag> LayerBody(const dxf::Document& document, const host::LayerDef& layer);
std::vector<dxf::Tag> AppIdBody(const dxf::Document& document, const std::string& name);
std::vector<dxf::Tag> TextStyleBody(const dxf::Document& document, const std::string& name);
std::vector<dxf::Tag> DimStyleBody(const dxf::Document& document, const std::string& name,
                                   const LeaderStyle& style);
std::vector<dxf::Tag> BlockRecordBody(const dxf::Document& document, const std::string& name);

}  // namespace dxf_mapping::detail
