// DXF files behind the File menu.
#include "ui/qt/drawing_files.h"

#include <algorithm>
#include <string>

#include "survey/survey_drawing.h"

namespace qt {

// Before the new file is added, every kept file whose shared drawing reports a use count of 1 is
// dropped, so files_ keeps only drawings still in use. The new file is pushed after this sweep, so
// the same call never sweeps it away.
std::shared_ptr<host::Drawing> DxfDrawingFiles::Keep(dxf_mapping::DrawingFile file) {
    const std::lock_guard lock(filesMutex_);
    std::erase_if(files_, [](const dxf_mapping::DrawingFile& kept) {
        return kept.SharedDrawing().use_count() == 1;
    });
    files_.push_back(std::move(file));
    return files_.back().SharedDrawing();
}

// Any std::exception from the DXF layer becomes a FileError with the same message, so the File
// menu handles one error type.
std::shared_ptr<host::Drawing> DxfDrawingFiles::New() {
    try {
        return Keep(dxf_mapping::DrawingFile::New());
    } catch (const std::exception& e) {
        throw FileError(e.what());
    }
}

std::shared_ptr<host::Drawing> DxfDrawingFiles::Read(const std::filesystem::path& file) {
    try {
        return Keep(survey::LoadDrawingFile(file));
    } catch (const std::exception& e) {
        throw FileError(e.what());
    }
}

void DxfDrawingFiles::Write(const host::Drawing& drawing, const std::filesystem::path& file) {
    const std::lock_guard lock(filesMutex_);
    // The drawing is matched by address, not by contents, so only the object that New or Read
    // handed out can be written.
    const auto kept = std::find_if(files_.begin(), files_.end(), [&](const auto& candidate) {
        return &candidate.drawing() == &drawing;
    });
    if (kept == files_.end()) {
        throw FileError("the drawing was not made by the DXF layer and cannot be written");
    }
    try {
        kept->Save(file);
    } catch (const std::exception& e) {
        throw FileError(e.what());
    }
}

}  // namespace qt
