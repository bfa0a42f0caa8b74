// Extended data between the model's typed values and the 1001 blocks at the end of a record.
#pragma once

#include <vector>

#include "dxf/document.h"
#include "host/model/entities.h"

namespace dxf_mapping::detail {

// The record's extended data, one entry per 1001 group, values typed by their codes (1010-1013
// as points, 1040-1042 reals, 1070 16-bit and 1071 32-bit integers, the rest texts; 1000 and 1003
// decoded). Throws dxf::Error at a number that does not parse.
std::vector<host::AppData> ReadXData(const dxf::Document& document, const dxf::TagGroup& group);

// One application's data as tags, its 1001 tag first, in the document's encoding.
std::vector<dxf::Tag> XDataTags(const dxf::Document& document, const host::AppData& app);

// Makes the record's extended data `apps`: an application whose values are unchanged keeps its
// tags as they were, the others are written anew; new applications go last.
void PatchXData(const dxf::Document& document, dxf::TagGroup& group,
                const std::vector<host::AppData>& apps);

}  // namespace dxf_mapping::detail
