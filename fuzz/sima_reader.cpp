// Fuzz body of the SIMA reader: untrusted bytes into a survey, the survey into a new drawing,
// the drawing saved and read back.
#include <string>
#include <string_view>

#include "drawing_checks.h"
#include "dxf/error.h"
#include "entries.h"
#include "host/dxf_mapping/drawing_file.h"
#include "survey/sima.h"
#include "survey/survey_drawing.h"

namespace fuzz {

namespace {

std::size_t ModelEntities(const host::Drawing& drawing) {
    return drawing.Block(drawing.ModelSpace()).entities.size();
}

}  // namespace

int SimaReader(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    survey::Survey read;
    try {
        read = survey::ParseSima(bytes);
    } catch (const survey::SimaError& e) {
        // A refusal counts as clear only when it carries a nonzero line and its message begins
        // with "line "; a line of 0 aborts even when the message reads well.
        if (e.Line() == 0 || !std::string_view(e.what()).starts_with("line ")) {
            Violated(std::string("a refusal that names no line: ") + e.what());
        }
        // A refused input is an ordinary outcome, so nothing further is checked for it.
        return 0;
    }
    // Parcels are checked before any drawing is made: each needs at least three vertices, and
    // every vertex must index into points.
    for (const survey::Parcel& parcel : read.parcels) {
        if (parcel.vertices.size() < 3) {
            Violated("a parcel of fewer than three points was taken");
        }
        for (const std::size_t index : parcel.vertices) {
            if (index >= read.points.size()) {
                Violated("a parcel vertex names no point");
            }
        }
    }
    const dxf_mapping::DrawingFile file = survey::SurveyDrawing(read);
    CheckFiniteGeometry(file.drawing(), "a survey");
    const std::size_t made = ModelEntities(file.drawing());
    // This is only a lower bound: each point and parcel needs at least one entity, but the drawing
    // may hold more.
    if (made < read.points.size() + read.parcels.size()) {
        Violated("a point or a parcel is missing from the drawing");
    }
    try {
        // The drawing is serialized and parsed again, and the read-back copy must hold exactly as
        // many model-space entities; a parse failure is reported as a violation.
        const dxf_mapping::DrawingFile again = dxf_mapping::DrawingFile::Parse(file.Serialize());
        if (ModelEntities(again.drawing()) != made) {
            Violated("the saved survey reads back with another number of entities");
        }
    } catch (const dxf::Error& e) {
        Violated(std::string("the saved survey does not read back: ") + e.what());
    }
    return 0;
}

}  // namespace fuzz
