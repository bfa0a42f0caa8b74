// Header variables <-> system variables.
#include "host/dxf_mapping/header_map.h"

#include <cmath>

#include "dxf/group_code.h"
#include "host/dxf_mapping/record_edit.h"
#include "text/ascii_case.h"

namespace dxf_mapping::detail {
namespace {

enum class Kind { Integer, Real, Angle, Text, Color, Point, ReadOnly };

struct Mapping {
    const char* model;
    const char* header;
    int code;
    Kind kind;
};

constexpr Mapping kMappings[] = {
    {"ACADVER", "$ACADVER", 1, Kind::ReadOnly},
    {"ANGBASE", "$ANGBASE", 50, Kind::Angle},
    {"ANGDIR", "$ANGDIR", 70, Kind::Integer},
    {"AUNITS", "$AUNITS", 70, Kind::Integer},
    {"AUPREC", "$AUPREC", 70, Kind::Integer},
    {"CECOLOR", "$CECOLOR", 62, Kind::Color},
    {"CELTYPE", "$CELTYPE", 6, Kind::Text},
    {"CLAYER", "$CLAYER", 8, Kind::Text},
    {"DIMASZ", "$DIMASZ", 40, Kind::Real},
    {"DIMLDRBLK", "$DIMLDRBLK", 1, Kind::Text},
    {"DIMSCALE", "$DIMSCALE", 40, Kind::Real},
    {"DIMSTYLE", "$DIMSTYLE", 2, Kind::Text},
    {"DIMTXT", "$DIMTXT", 40, Kind::Real},
    {"EXTMAX", "$EXTMAX", 10, Kind::Point},
    {"EXTMIN", "$EXTMIN", 10, Kind::Point},
    {"GRIDMODE", "$GRIDMODE", 70, Kind::Integer},
    {"INSUNITS", "$INSUNITS", 70, Kind::Integer},
    {"LUNITS", "$LUNITS", 70, Kind::Integer},
    {"LUPREC", "$LUPREC", 70, Kind::Integer},
    {"MEASUREMENT", "$MEASUREMENT", 70, Kind::Integer},
    {"MIRRTEXT", "$MIRRTEXT", 70, Kind::Integer},
    {"ORTHOMODE", "$ORTHOMODE", 70, Kind::Integer},
    {"OSMODE", "$OSMODE", 70, Kind::Integer},
    {"SNAPMODE", "$SNAPMODE", 70, Kind::Integer},
    {"TEXTSIZE", "$TEXTSIZE", 40, Kind::Real},
    {"TEXTSTYLE", "$TEXTSTYLE", 7, Kind::Text},
};

const Mapping* FindMapping(const std::string& model) {
    for (const Mapping& mapping : kMappings) {
        if (model == mapping.model) {
            return &mapping;
        }
    }
    return nullptr;
}

// DIMLDRBLK "." asks for the default arrow, which a file holds as "".
cad::Variant Normalized(const std::string& name, const cad::Variant& value) {
    // Only DIMLDRBLK is normalized. For any other name, or a DIMLDRBLK value that is not the text
    // ".", the value comes back unchanged, so "." against "" compares equal while "." against
    // "OPEN" does not.
    if (name == "DIMLDRBLK") {
        if (const auto* text = std::get_if<std::string>(&value); text != nullptr && *text == ".") {
            return std::string();
        }
    }
    return value;
}

}  // namespace

// Built once from kMappings on the first call and kept for the program's life, so the returned
// reference stays valid and lists the names in table order.
const std::vector<std::string>& MappedNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Mapping& mapping : kMappings) {
            all.emplace_back(mapping.model);
        }
        return all;
    }();
    return names;
}

// Gives false, leaving `value` untouched, when the name is not mapped, the document has no header,
// the header lacks the variable or its value does not convert; ReadHeader then skips the name and
// the model keeps its default.
bool ReadVariable(const dxf::Document& document, const std::string& name, cad::Variant& value) {
    const Mapping* mapping = FindMapping(name);
    const dxf::HeaderVars* header = document.FindHeader();
    if (mapping == nullptr || header == nullptr || header->Find(mapping->header) == nullptr) {
        return false;
    }
    switch (mapping->kind) {
        case Kind::Integer: {
            const auto number = header->GetInt(mapping->header);
            // A number outside 32 bits is refused rather than cut down, e.g. 4294967296 gives
            // false.
            if (!number || *number < INT32_MIN || *number > INT32_MAX) {
                return false;
            }
            value = static_cast<std::int32_t>(*number);
            return true;
        }
        case Kind::Real:
        case Kind::Angle: {
            const auto number = header->GetDouble(mapping->header);
            if (!number || !std::isfinite(*number)) {
                return false;
            }
            // The header holds angles in degrees and the model in radians: a $ANGBASE of 90
            // becomes 90 * kDegree, about 1.5708.
            value = mapping->kind == Kind::Angle ? *number * kDegree : *number;
            return true;
        }
        case Kind::Color: {
            const auto number = header->GetInt(mapping->header);
            if (!number) {
                return false;
            }
            // 256 becomes BYLAYER and 0 becomes BYBLOCK; any other number, negative ones included,
            // becomes its decimal text, e.g. 5 gives "5".
            value = *number == 256 ? std::string("BYLAYER")
                    : *number == 0 ? std::string("BYBLOCK")
                                   : std::to_string(*number);
            return true;
        }
        case Kind::Point: {
            const auto point = header->GetPoint(mapping->header);
            // A point with any coordinate that is not finite is refused as a whole, not taken in
            // part.
            if (!point || !std::isfinite(point->x) || !std::isfinite(point->y) ||
                !std::isfinite(point->z)) {
                return false;
            }
            value = cad::Point3{point->x, point->y, point->z};
            return true;
        }
        case Kind::Text:
        case Kind::ReadOnly: {
            const auto text = header->Get(mapping->header);
            if (!text) {
                return false;
            }
            // Surrounding whitespace is trimmed before the text is decoded from the document's
            // encoding.
            value = document.Decode(dxf::Trim(*text));
            return true;
        }
    }
    return false;
}

// A snapshot of the model's current values of the mapped names; kept after loading, it is what
// WriteHeader later receives as `loaded` to tell which values changed.
VariableValues MappedValues(const host::SysVars& variables) {
    VariableValues values;
    for (const Mapping& mapping : kMappings) {
        if (variables.Has(mapping.model)) {
            values[mapping.model] = variables.Get(mapping.model).value;
        }
    }
    return values;
}

void WriteHeader(dxf::Document& document, const host::SysVars& variables,
                 const VariableValues& loaded) {
    // Read-only and point variables are never written here, and a variable the model does not have
    // leaves the header's value as it stands.
    for (const Mapping& mapping : kMappings) {
        if (mapping.kind == Kind::ReadOnly || mapping.kind == Kind::Point ||
            !variables.Has(mapping.model)) {
            continue;
        }
        const cad::Variant& now = variables.Get(mapping.model).value;
        const auto before = loaded.find(mapping.model);
        // A variable missing from `loaded` is always written; one present there is written only
        // when its normalized value differs.
        if (before != loaded.end() &&
            Normalized(mapping.model, before->second) == Normalized(mapping.model, now)) {
            continue;
        }
        // The header is fetched only once something is to be written, so a document whose mapped
        // values did not change is not asked for one.
        dxf::HeaderVars& header = document.Header();
        switch (mapping.kind) {
            case Kind::Integer:
                header.SetInt(mapping.header, mapping.code, host::ToInteger(now));
                break;
            case Kind::Real:
                header.SetDouble(mapping.header, mapping.code, host::ToReal(now));
                break;
            case Kind::Angle:
                header.Set(mapping.header, mapping.code, AngleText(host::ToReal(now)));
                break;
            case Kind::Color: {
                const std::string text = host::ToText(now);
                const auto number = dxf::ParseInt(text);
                // Both names compare without ASCII case; text that is neither name nor an integer
                // is written as 256, e.g. "red" gives 256 and "bylayer" gives 256.
                const std::int64_t color = text::EqualsIgnoringAsciiCase(text, "BYLAYER")   ? 256
                                           : text::EqualsIgnoringAsciiCase(text, "BYBLOCK") ? 0
                                           : number ? *number
                                                    : 256;
                header.SetInt(mapping.header, mapping.code, color);
                break;
            }
            case Kind::Text: {
                // std::get throws unless the model holds a string here; the text is reduced to one
                // line by SingleLine, then encoded into the document's encoding.
                const auto value = std::get<std::string>(Normalized(mapping.model, now));
                header.Set(mapping.header, mapping.code, document.Encode(SingleLine(value)));
                break;
            }
            case Kind::Point:
            case Kind::ReadOnly:
                break;
        }
    }
}

}  // namespace dxf_mapping::detail
