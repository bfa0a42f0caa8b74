// Fuzz body of korvo-batch: an untrusted script parsed, then played on a small parcel; the
// drawing it writes reads back.
#include <algorithm>
#include <sstream>
#include <string>

#include "batch/batch_run.h"
#include "batch/script.h"
#include "drawing_checks.h"
#include "entries.h"
#include "host/dxf/error.h"
#include "host/dxfio/drawing_file.h"
#include "scratch.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// A parcel of five sides with a line across it, small enough for scripts to point into.
void WriteParcel(const fs::path& file) {
    const dxfio::DrawingFile drawing = dxfio::DrawingFile::New();
    host::LwPolylineData parcel;
    for (const auto& [x, y] :
         {std::pair{0.0, 0.0}, {20.0, 0.0}, {25.0, 15.0}, {10.0, 22.0}, {-3.0, 12.0}})
        parcel.vertices.push_back({x, y});
    parcel.closed = true;
    host::Entity outline;
    outline.geometry = parcel;
    drawing.drawing().AddEntity(drawing.drawing().ModelSpace(), std::move(outline));
    host::Entity line;
    line.geometry = host::LineData{{30, 0, 0}, {40, 5, 0}};
    drawing.drawing().AddEntity(drawing.drawing().ModelSpace(), std::move(line));
    drawing.Save(file);
}

// The text without what it quotes: messages quote the script's own words, which may be anything.
std::string WithoutQuoted(std::string_view text) {
    std::string kept;
    char quote = 0;
    for (const char c : text) {
        if (quote != 0) {
            quote = c == quote || c == '\n' ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            kept += c;
        }
    }
    return kept;
}

// Texts of C++ library exceptions: an operation let an internal failure reach the user instead of
// a message of its own.
bool ShowsInternalError(std::string_view output) {
    const std::string own = WithoutQuoted(output);
    for (const char* internal : {"basic_string", "vector::", "stoi", "stod", "std::", "bad_",
                                 "map::at", "out_of_range", "不明なエラー"}) {
        if (own.find(internal) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

int BatchScript(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    static const bool parcelWritten = (WriteParcel(scratch / "parcel.dxf"), true);
    (void)parcelWritten;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;

    // The parser alone: steps, or an error naming a line of the script.
    try {
        batch::ParseScript(text);
    } catch (const batch::ScriptError& error) {
        if (error.Line() < 1 || error.Line() > lines)
            Violated("a script error names line " + std::to_string(error.Line()));
    }

    batch::Options options;
    options.drawing = scratch / "parcel.dxf";
    options.script = scratch / "script.korvo";
    options.output = scratch / "out.dxf";
    WriteFile(options.script, text);
    std::error_code ignored;
    fs::remove(*options.output, ignored);
    std::ostringstream out;
    std::ostringstream err;
    const int status = batch::RunBatch(options, out, err);
    if (status != batch::kExitDone && status != batch::kExitScriptError)
        Violated("korvo-batch ended with status " + std::to_string(status) + ": " + err.str());
    if (ShowsInternalError(out.str()) || ShowsInternalError(err.str()))
        Violated("an internal error reached the user: " + out.str() + err.str());
    if (status == batch::kExitScriptError) {
        const std::string prefix = options.script.string() + ":";
        if (!err.str().starts_with(prefix))
            Violated("a script error without its line: " + err.str());
        return 0;
    }
    // Whatever the script did, the drawing it wrote reads back.
    try {
        const dxfio::DrawingFile written = dxfio::DrawingFile::Load(*options.output);
        CheckFiniteGeometry(written.drawing(), "a script");
    } catch (const dxf::Error& error) {
        Violated(std::string("the drawing a script wrote does not read back: ") + error.what());
    }
    return 0;
}

}  // namespace fuzz
