// Extended data between the model's typed values and the 1001 blocks at the end of a record.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "dxf/document.h"
#include "host/dxf_mapping/record_edit.h"
#include "host/model/entities.h"

namespace dxf_mapping::detail {

// The record's extended data, one entry per 1001 group, values typed by their codes (1010-1013
// as points, 1040-1042 reals, 1070 16-bit and 1071 32-bit integers, the rest texts; 1000 and 1003
// decoded). Throws dxf::Error at a number that does not parse.
std::vector<host::AppData> ReadXData(const dxf::Document& document, const dxf::TagGroup& group);

// One application's data as tags, its 1001 tag first, in the document's encoding.
std::vector<dxf::Tag> XDataTags(const dxf::Document& document, const host::AppData& app);

// The same tags handed to `out` one by one, for writers that keep their own storage:
// out.Add(code, text), out.Real(code, value), out.Int(code, value).
template <class Out>
void PutXData(const dxf::Document& document, const host::AppData& app, Out& out) {
    out.Add(1001, document.Encode(SingleLine(app.app)));
    const auto& codes = app.items.codes;
    const auto& values = app.items.values;
    for (std::size_t i = 0; i < codes.size() && i < values.size(); ++i) {
        const int code = codes[i];
        const cad::Variant& value = values[i];
        if (const auto* point = std::get_if<cad::Point3>(&value)) {
            if (code >= 1010 && code <= 1013) {
                out.Real(code, point->x);
                out.Real(code + 10, point->y);
                out.Real(code + 20, point->z);
            }
        } else if (const auto* real = std::get_if<double>(&value)) {
            out.Real(code, *real);
        } else if (const auto* small = std::get_if<std::int16_t>(&value)) {
            out.Int(code, *small);
        } else if (const auto* integer = std::get_if<std::int32_t>(&value)) {
            out.Int(code, *integer);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            const bool encoded = code == 1000 || code == 1003;
            out.Add(code, encoded ? document.Encode(SingleLine(*text)) : SingleLine(*text));
        }
    }
}

// Makes the record's extended data `apps`: an application whose values are unchanged keeps its
// tags as they were, the others are written anew; new applications go last.
void PatchXData(const dxf::Document& document, dxf::TagGroup& group,
                const std::vector<host::AppData>& apps);

}  // namespace dxf_mapping::detail
