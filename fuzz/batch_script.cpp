// Fuzz body of korvo-batch: an untrusted script parsed, then played on a small parcel; the
// drawing it writes reads back.
#include <algorithm>
#include <sstream>
#include <string>

#include "batch/batch_run.h"
#include "drawing_checks.h"
#include "dxf/error.h"
#include "entries.h"
#include "host/dxf_mapping/drawing_file.h"
#include "script/script.h"
#include "support/bytes.h"
#include "support/scratch_folder.h"

namespace fuzz {

namespace {

using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

namespace fs = std::filesystem;

// A parcel of five sides with a line across it, small enough for scripts to point into.
void WriteParcel(const fs::path& file) {
    const dxf_mapping::DrawingFile drawing = dxf_mapping::DrawingFile::New();
    host::LwPolylineData parcel;
    for (const auto& [x, y] :
         {std::pair{0.0, 0.0}, {20.0, 0.0}, {25.0, 15.0}, {10.0, 22.0}, {-3.0, 12.0}}) {
        parcel.vertices.push_back({x, y});
    }
    parcel.closed = true;
    host::Entity outline;
    outline.geometry = parcel;
    drawing.drawing().AddEntity(drawing.drawing().ModelSpace(), std::move(outline));
    host::Entity line;
    line.geometry = host::LineData{{30, 0, 0}, {40, 5, 0}};
    drawing.drawing().AddEntity(drawing.drawing().ModelSpace(), std::move(line));
    drawing.Save(file);
}

// Whether an error box line shows the text of a C++ library exception: an operation let an
// internal failure reach the user instead of a message of its own. The palette's own messages
// about a field quote the field's text, which may be anything, so they are taken as they are.
bool ShowsInternalError(std::string_view output) {
    constexpr std::string_view kErrorBox = "error Acad_Korvo 2023: ";
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        end = end == std::string_view::npos ? output.size() : end;
        const std::string_view line = output.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with(kErrorBox)) {
            continue;
        }
        const std::string_view text = line.substr(kErrorBox.size());
        if (text.starts_with('\'') && (text.ends_with("' は数値ではありません.") ||
                                       text.ends_with("' is not a valid floating point value."))) {
            continue;
        }
        for (const char* internal : {"basic_string", "vector::", "stoi", "stod", "std::", "bad_",
                                     "map::at", "out_of_range", "不明なエラー"}) {
            if (text.find(internal) != std::string_view::npos) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int BatchScript(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder scratch;
    static const bool parcelWritten = (WriteParcel(scratch / "parcel.dxf"), true);
    (void)parcelWritten;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;

    // The parser alone: steps, or an error naming a line of the script.
    try {
        script::ParseScript(text);
    } catch (const script::ScriptError& error) {
        if (error.Line() < 1 || error.Line() > lines) {
            Violated("a script error names line " + std::to_string(error.Line()));
        }
    }

    batch::Options options;
    options.drawing = scratch / "parcel.dxf";
    options.script = scratch / "script.korvo";
    options.output = scratch / "out.dxf";
    WriteBytes(options.script, text);
    std::error_code ignored;
    fs::remove(*options.output, ignored);
    std::ostringstream out;
    std::ostringstream err;
    const int status = batch::RunBatch(options, out, err);
    if (status != batch::kExitDone && status != batch::kExitScriptError) {
        Violated("korvo-batch ended with status " + std::to_string(status) + ": " + err.str());
    }
    if (ShowsInternalError(out.str())) {
        Violated("an internal error reached the user: " + out.str());
    }
    if (status == batch::kExitScriptError) {
        const std::string prefix = options.script.string() + ":";
        if (!err.str().starts_with(prefix)) {
            Violated("a script error without its line: " + err.str());
        }
        return 0;
    }
    // Whatever the script did, the drawing it wrote reads back.
    try {
        const dxf_mapping::DrawingFile written = dxf_mapping::DrawingFile::Load(*options.output);
        CheckFiniteGeometry(written.drawing(), "a script");
    } catch (const dxf::Error& error) {
        Violated(std::string("the drawing a script wrote does not read back: ") + error.what());
    }
    return 0;
}

}  // namespace fuzz
