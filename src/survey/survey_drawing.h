// A survey as a drawing: the points, their names and the parcels on the layers a surveyor's
// drawing keeps them on, in millimetres; and the one reader for every drawing a user opens.
#pragma once

#include <filesystem>

#include "host/dxf_mapping/drawing_file.h"
#include "survey/sima.h"

namespace survey {

inline constexpr char kPointLayer[] = "境界点";
inline constexpr char kPointNameLayer[] = "点名";
inline constexpr char kParcelLayer[] = "筆界";
inline constexpr char kParcelNameLayer[] = "地番";

// A new drawing (the template of DrawingFile::New) holding the survey, zoomed to it: each point a
// POINT on 境界点 at (Y, X) × 1000 with its name as a TEXT on 点名 beside it, each parcel a
// closed lightweight polyline on 筆界 with its name as a TEXT on 地番 centred at a point inside
// it. Nothing of it is saved yet: it has no file of its own.
dxf_mapping::DrawingFile SurveyDrawing(const Survey& survey);

// Whether a file is read as a SIMA file: its extension is ".sim" in any case.
bool IsSimaFile(const std::filesystem::path& path);

// The drawing of a file a user opens: SurveyDrawing of a SIMA file, else the DXF drawing. Throws
// dxf::Error (a SimaError for a fault in a SIMA file's contents) naming the line of the fault or
// why the file cannot be read.
dxf_mapping::DrawingFile LoadDrawingFile(const std::filesystem::path& path);

}  // namespace survey
