// Survey drawings: where the points, names and parcels land (the drawing's x is the easting Y, its
// y the northing X, in millimetres), and the file reader that picks SIMA or DXF by the name.
#include "survey/survey_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "support/bytes.h"
#include "support/scratch_folder.h"

namespace survey {
namespace {

using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

// A U-shaped parcel, open to the north, longer east-west than north-south: its centroid lies in
// the notch, outside it.
constexpr char kUParcel[] =
    "A01,1,P1,0,0\n"
    "A01,2,P2,0,30\n"
    "A01,3,P3,20,30\n"
    "A01,4,P4,20,20\n"
    "A01,5,P5,5,20\n"
    "A01,6,P6,5,10\n"
    "A01,7,P7,20,10\n"
    "A01,8,,20,0\n"
    "D00,1,9-1,\n"
    "B01,1,P1\nB01,2,P2\nB01,3,P3\nB01,4,P4\nB01,5,P5\nB01,6,P6\nB01,7,P7\nB01,8,\n"
    "D99\n";

struct Found {
    std::vector<const host::Entity*> all;
    std::vector<const host::Entity*> Of(const std::string& layer) const {
        std::vector<const host::Entity*> on;
        for (const host::Entity* entity : all) {
            if (entity->layer == layer) {
                on.push_back(entity);
            }
        }
        return on;
    }
};

Found ModelEntities(const host::Drawing& drawing) {
    Found found;
    for (const host::ObjectId id : drawing.Block(drawing.ModelSpace()).entities) {
        found.all.push_back(&drawing.Get(id));
    }
    return found;
}

bool Inside(const host::LwPolylineData& polygon, const host::Point3& p) {
    bool inside = false;
    const auto& v = polygon.vertices;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            inside = !inside;
        }
    }
    return inside;
}

TEST(SurveyDrawing, PutsEastingOnXAndNorthingOnYInMillimetres) {
    const dxf_mapping::DrawingFile file = SurveyDrawing(ParseSima(kUParcel));
    const Found found = ModelEntities(file.drawing());

    const auto points = found.Of(kPointLayer);
    ASSERT_EQ(points.size(), 8u);
    const auto second = std::get<host::PointData>(points[1]->geometry).position;
    EXPECT_DOUBLE_EQ(second.x, 30000.0);  // Y 30 m east
    EXPECT_DOUBLE_EQ(second.y, 0.0);
    const auto third = std::get<host::PointData>(points[2]->geometry).position;
    EXPECT_DOUBLE_EQ(third.x, 30000.0);
    EXPECT_DOUBLE_EQ(third.y, 20000.0);  // X 20 m north

    const auto names = found.Of(kPointNameLayer);
    ASSERT_EQ(names.size(), 7u);  // the unnamed point has none
    const auto& p3 = std::get<host::TextData>(names[2]->geometry);
    EXPECT_EQ(p3.text, "P3");
    EXPECT_GT(p3.insertion.x, 30000.0);
    EXPECT_GT(p3.insertion.y, 20000.0);

    const auto parcels = found.Of(kParcelLayer);
    ASSERT_EQ(parcels.size(), 1u);
    const auto& outline = std::get<host::LwPolylineData>(parcels[0]->geometry);
    EXPECT_TRUE(outline.closed);
    ASSERT_EQ(outline.vertices.size(), 8u);
    EXPECT_DOUBLE_EQ(outline.vertices[3].x, 20000.0);
    EXPECT_DOUBLE_EQ(outline.vertices[3].y, 20000.0);
    // Counter-clockwise as surveyed clockwise in (X, Y): the shoelace area is positive.
    double twice = 0.0;
    for (std::size_t i = 0; i < outline.vertices.size(); ++i) {
        const auto& a = outline.vertices[i];
        const auto& b = outline.vertices[(i + 1) % outline.vertices.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    EXPECT_DOUBLE_EQ(twice / 2, 30000.0 * 20000.0 - 10000.0 * 15000.0);

    const auto parcelNames = found.Of(kParcelNameLayer);
    ASSERT_EQ(parcelNames.size(), 1u);
    const auto& label = std::get<host::TextData>(parcelNames[0]->geometry);
    EXPECT_EQ(label.text, "9-1");
    EXPECT_TRUE(Inside(outline, label.alignment));
    EXPECT_EQ(found.all.size(), 8u + 7u + 1u + 1u);
}

TEST(SurveyDrawing, SavesAsANewDrawingsDxf) {
    const ScratchFolder folder;
    WriteBytes(folder / "u.SIM", kUParcel);
    const dxf_mapping::DrawingFile file = LoadDrawingFile(folder / "u.SIM");
    file.Save(folder / "u.dxf");
    const dxf_mapping::DrawingFile again = dxf_mapping::DrawingFile::Load(folder / "u.dxf");
    EXPECT_EQ(ModelEntities(again.drawing()).Of(kParcelLayer).size(), 1u);
    EXPECT_EQ(ModelEntities(again.drawing()).Of(kPointLayer).size(), 8u);
}

TEST(SurveyDrawing, ReaderPicksByTheNameAndNamesTheFault) {
    const ScratchFolder folder;
    WriteBytes(folder / "bad.sim", "A01,1,K1,0,0\nA01,1,K1,0,1\n");
    WriteBytes(folder / "survey.dxf", kUParcel);
    const auto message = [](const std::filesystem::path& path) -> std::string {
        try {
            LoadDrawingFile(path);
        } catch (const dxf::Error& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(message(folder / "bad.sim"),
              "line 2: A01: point 1 is defined twice with different coordinates (first on line 1)");
    // A survey's text under a DXF name is read as DXF, and refused as one.
    EXPECT_NE(message(folder / "survey.dxf"), "");
    EXPECT_NE(message(folder / "missing.sim").find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace survey
