// The HEADER variables that are system variables of the model: read on loading, written back
// when the model changed them.
#pragma once

#include <map>
#include <string>

#include "dxf/document.h"
#include "host/model/sysvars.h"

namespace dxf_mapping::detail {

// The model's values of the mapped variables, by model name.
using VariableValues = std::map<std::string, cad::Variant>;

// Stores the header's values into the model's variables ($ANGBASE in degrees becomes radians,
// $CECOLOR numbers become BYLAYER, BYBLOCK or the number). A value the model cannot take (out
// of its range, not a number) leaves the variable at its default. $CLAYER is taken when
// `hasLayer` knows the layer.
template <class HasLayer>
void ReadHeader(const dxf::Document& document, host::SysVars& variables, HasLayer hasLayer);

VariableValues MappedValues(const host::SysVars& variables);

// Writes each mapped variable whose value is not what `loaded` holds (DIMLDRBLK "." and ""
// count as the same default arrow). $EXTMIN and $EXTMAX are the caller's.
void WriteHeader(dxf::Document& document, const host::SysVars& variables,
                 const VariableValues& loaded);

// What ReadHeader needs without the template: one variable's value, or nothing.
bool ReadVariable(const dxf::Document& document, const std::string& name, cad::Variant& value);
const std::vector<std::string>& MappedNames();

template <class HasLayer>
void ReadHeader(const dxf::Document& document, host::SysVars& variables, HasLayer hasLayer) {
    for (const std::string& name : MappedNames()) {
        cad::Variant value;
        if (!ReadVariable(document, name, value)) {
            continue;
        }
        if (name == "CLAYER" && !hasLayer(std::get<std::string>(value))) {
            continue;
        }
        try {
            variables.Store(name, value);
        } catch (const cad::AutomationError&) {
            // The default stands; the file's own value stays in its header.
        }
    }
}

}  // namespace dxf_mapping::detail
