// Survey drawings.
#include "survey/survey_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "files/files.h"
#include "text/ascii_case.h"

namespace survey {
namespace {

constexpr double kMillimetres = 1000.0;
// A survey file is text of a few lines a point; anything larger is no survey.
constexpr std::uint64_t kMaxSimaSize = 256u << 20;

// The sizes of the sample drawing's point names and parcel names, in millimetres.
constexpr double kPointNameHeight = 250.0;
constexpr double kPointNameOffset = 350.0;
constexpr double kParcelNameHeight = 600.0;

host::Point3 DrawingPoint(const SurveyPoint& point) {
    return {point.y * kMillimetres, point.x * kMillimetres, 0.0};
}

// A point inside a simple polygon: the middle of the widest stretch that a horizontal line,
// halfway between two vertex heights near the middle, has inside it. The centroid can lie
// outside a bent parcel, and a vertex height could graze a corner.
host::Point3 InsidePoint(const std::vector<host::Point3>& polygon) {
    std::vector<double> heights;
    for (const host::Point3& p : polygon) {
        heights.push_back(p.y);
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    if (heights.size() < 2) {
        return polygon.front();  // a flat parcel has no inside
    }
    const std::size_t middle = (heights.size() - 1) / 2;
    const double y = heights[middle] + (heights[middle + 1] - heights[middle]) / 2;

    std::vector<double> crossings;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const host::Point3& a = polygon[i];
        const host::Point3& b = polygon[(i + 1) % polygon.size()];
        if ((a.y < y) != (b.y < y)) {
            crossings.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
        }
    }
    std::sort(crossings.begin(), crossings.end());
    double best = -1.0;
    double x = polygon.front().x;
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        if (crossings[i + 1] - crossings[i] > best) {
            best = crossings[i + 1] - crossings[i];
            x = crossings[i] + best / 2;
        }
    }
    return {x, y, 0.0};
}

host::Entity OnLayer(const char* layer, host::Geometry geometry) {
    host::Entity entity;
    entity.layer = layer;
    entity.geometry = std::move(geometry);
    return entity;
}

host::TextData Text(const std::string& text, const host::Point3& at, double height, bool centred) {
    host::TextData data;
    data.text = text;
    data.insertion = at;
    data.alignment = at;
    data.height = height;
    if (centred) {
        data.halign = 4;  // middle: centred on the point both ways
    }
    return data;
}

}  // namespace

dxf_mapping::DrawingFile SurveyDrawing(const Survey& survey) {
    dxf_mapping::DrawingFile file = dxf_mapping::DrawingFile::New();
    host::Drawing& drawing = file.drawing();
    const host::BlockKey model = drawing.ModelSpace();
    for (const SurveyPoint& point : survey.points) {
        const host::Point3 at = DrawingPoint(point);
        drawing.AddEntity(model, OnLayer(kPointLayer, host::PointData{at}));
        if (!point.name.empty()) {
            const host::Point3 nameAt{at.x + kPointNameOffset, at.y + kPointNameOffset, 0.0};
            drawing.AddEntity(
                model, OnLayer(kPointNameLayer, Text(point.name, nameAt, kPointNameHeight, false)));
        }
    }
    for (const Parcel& parcel : survey.parcels) {
        host::LwPolylineData outline;
        outline.closed = true;
        std::vector<host::Point3> corners;
        for (const std::size_t index : parcel.vertices) {
            const host::Point3 at = DrawingPoint(survey.points[index]);
            corners.push_back(at);
            outline.vertices.push_back({at.x, at.y});
        }
        drawing.AddEntity(model, OnLayer(kParcelLayer, std::move(outline)));
        if (!parcel.name.empty()) {
            drawing.AddEntity(
                model, OnLayer(kParcelNameLayer,
                               Text(parcel.name, InsidePoint(corners), kParcelNameHeight, true)));
        }
    }
    drawing.ZoomExtents();
    return file;
}

bool IsSimaFile(const std::filesystem::path& path) {
    return text::EqualsIgnoringAsciiCase(path.extension().string(), ".sim");
}

dxf_mapping::DrawingFile LoadDrawingFile(const std::filesystem::path& path) {
    if (!IsSimaFile(path)) {
        return dxf_mapping::DrawingFile::Load(path);
    }
    std::string bytes;
    try {
        bytes = files::ReadWholeFile(path, {.regularOnly = true, .maxSize = kMaxSimaSize});
    } catch (const files::Error& e) {
        throw dxf::Error("cannot read '" + path.string() + "': " + e.what());
    }
    return SurveyDrawing(ParseSima(bytes));
}

}  // namespace survey
