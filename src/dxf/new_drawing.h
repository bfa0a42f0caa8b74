// New drawings and the symbol table entries and entities a program adds to a document.
#pragma once

#include <string>
#include <string_view>

#include "dxf/document.h"

namespace dxf {

// A minimal valid R2000 (AC1015) ASCII drawing that AutoCAD-class programs, ezdxf and GDAL open:
// the standard tables, model and paper space, and the root dictionary with its layouts.
// `codePage` is the $DWGCODEPAGE ("ANSI_932" for Japanese text in the code page itself).
Document NewDrawing(std::string_view codePage = "ANSI_1252");

// The entry of a symbol table (LAYER, APPID, ...) whose name, decoded, matches `nameUtf8`
// (ASCII letters compared without case, as AutoCAD does); nullptr when there is none.
TagGroup* FindEntry(Document& document, std::string_view table, std::string_view nameUtf8);

// Registers an application name (as SetXData needs) unless registered; returns its handle
// ("" in a file without handles). Throws dxf::Error for a name a symbol table cannot hold.
std::string AddAppId(Document& document, std::string_view nameUtf8);

struct LayerProperties {
    int color = 7;
    std::string linetype = "Continuous";
};
// Adds a layer unless one of that name exists; returns its handle as AddAppId does.
std::string AddLayer(Document& document, std::string_view nameUtf8,
                     const LayerProperties& properties = {});

// The head of a new model space entity: type, fresh handle, owner, AcDbEntity and layer.
// The caller appends the entity's own subclass and tags, then adds it to document.Entities().
Entity NewEntity(Document& document, std::string_view type, std::string_view layerUtf8);

}  // namespace dxf
