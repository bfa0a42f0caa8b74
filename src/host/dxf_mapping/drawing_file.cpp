// Loading, new drawings and saving.
#include "host/dxf_mapping/drawing_file.h"

#include "dxf/error.h"
#include "dxf/new_drawing.h"
#include "host/dxf_mapping/origin.h"
#include "host/dxf_mapping/table_map.h"

namespace dxf_mapping {

DrawingFile DrawingFile::Load(const std::filesystem::path& path) {
    // Load and Parse both go through FromDocument, so a file and a byte string load alike.
    return FromDocument(dxf::Document::Load(path));
}

DrawingFile DrawingFile::Parse(std::string_view bytes) {
    return FromDocument(dxf::Document::Parse(bytes));
}

DrawingFile DrawingFile::FromDocument(dxf::Document document) {
    auto origin = std::make_shared<detail::Origin>();
    origin->document = std::move(document);
    auto drawing = std::make_shared<host::Drawing>();
    drawing->SetHistoryOn(false);  // what was read is no step
    // Only cad::AutomationError is translated. Every other exception, including a dxf::Error,
    // passes unchanged and the drawing is dropped.
    try {
        detail::LoadInto(origin, *drawing);
    } catch (const cad::AutomationError& e) {
        // The model refusing a record is a fault of the file like any other.
        throw dxf::Error(std::string("cannot load the drawing: ") + e.what());
    }
    // History is turned back on and cleared, so the first undo step is the user's first change.
    drawing->SetHistoryOn(true);
    drawing->ClearHistory();
    return DrawingFile(std::move(drawing), std::move(origin));
}

DrawingFile DrawingFile::New() {
    // The new document goes through FromDocument like a loaded file, so it gets the same handles
    // and origin.
    dxf::Document document = dxf::NewDrawing("ANSI_932");
    document.Header().SetInt("$INSUNITS", 70, 4);  // millimetres, as surveyors draw
    return FromDocument(std::move(document));
}

void DrawingFile::ZoomExtentsUnsaved() {
    // ZoomExtents changes VIEWCTR and VIEWSIZE in the drawing's variables. Their values are copied
    // here.
    drawing_->ZoomExtents();
    const host::SysVars& variables = drawing_->Variables();
    unsavedCenter_ = host::ToPoint(variables.Get("VIEWCTR").value);
    unsavedHeight_ = host::ToReal(variables.Get("VIEWSIZE").value);
}

std::optional<detail::View> DrawingFile::UnsavedView() const {
    // A height of 0, the initial value, means no zoom was made; a zoom that produced a zero height
    // also reads as none.
    if (unsavedHeight_ > 0.0) {
        return detail::View{unsavedCenter_, unsavedHeight_};
    }
    return std::nullopt;
}

dxf::Document DrawingFile::ToDocument() const {
    return detail::SaveFrom(*origin_, *drawing_, UnsavedView());
}

std::string DrawingFile::Serialize() const {
    std::string bytes;
    // Gathers the pieces Write hands out into one string.
    Write([&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
}

void DrawingFile::Write(const dxf::ByteOutput& output) const {
    detail::WriteFrom(*origin_, *drawing_, UnsavedView(), output);
}

void DrawingFile::Save(const std::filesystem::path& path) const {
    detail::SaveFileFrom(*origin_, *drawing_, UnsavedView(), path);
}

}  // namespace dxf_mapping
