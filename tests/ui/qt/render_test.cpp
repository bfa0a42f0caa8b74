// The drawing renderer: where each entity kind leaves ink, colours, texts in their boxes, culling,
// the view arithmetic and PNG pictures.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gui_environment.h"
#include "host/model/drawing.h"
#include "host/model/text_extents.h"
#include "support/row_name.h"
#include "support/scratch_folder.h"
#include "ui/qt/render/drawing_renderer.h"
#include "ui/qt/render/pixel_lines.h"
#include "ui/qt/render/png_export.h"
#include "ui/qt/render/text_codes.h"
#include "ui/qt/render/view_transform.h"

namespace {

// Each test builds a small host::Drawing through Add and the shape helpers, renders it onto a
// white image through TestView, and judges the result only by which pixels are no longer pure
// white. The table-driven suites pair a build function with device points that must be inked and a
// rectangle that must hold all ink, so both missing and stray drawing fail. Other tests read the
// RenderStats the renderer fills in, check culling and flattening, and compare PixelLines with
// QPainter pixel for pixel. The global environment registered here supplies the QGuiApplication
// that painting and text layout run under.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new korvo::testing::QtEnvironment<QGuiApplication>);

using host::Drawing;
using host::Entity;

constexpr double kPi = 3.14159265358979323846;

// The drawing's (0,0)-(100,100) on 200 x 200 pixels: device = (2x, 200 - 2y).
qt::ViewTransform TestView() {
    // With the centre (50,50) at 2 pixels per unit, the drawing point (50,50) lands on device
    // (100,100), the middle of the image.
    return qt::ViewTransform({50.0, 50.0}, 2.0, QSizeF(200.0, 200.0));
}

// Pass stats to read what the renderer counted; the picture itself always comes back.
QImage Render(const Drawing& drawing, const qt::ViewTransform& view = TestView(),
              qt::RenderStats* stats = nullptr) {
    // The image is filled white first because every check treats any non-white pixel as ink,
    // whatever its colour.
    QImage image(view.Viewport().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const qt::RenderStats drawn = qt::RenderDrawing(painter, drawing, view);
    if (stats != nullptr) {
        *stats = drawn;
    }
    return image;
}

// Coordinates outside the image count as no ink, so the probes may run past the edges without
// failing.
bool IsInk(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255);
}

// Ink at the point or a pixel next to it.
bool InkNear(const QImage& image, QPointF p) {
    // The point is floored to its pixel and the 3 x 3 block around it is searched. For example,
    // (142.4, 57.6) checks columns 141 to 143 and rows 56 to 58.
    const int px = static_cast<int>(std::floor(p.x()));
    const int py = static_cast<int>(std::floor(p.y()));
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (IsInk(image, px + dx, py + dy)) {
                return true;
            }
        }
    }
    return false;
}

// The pixels are collected row by row, top to bottom, as a list of every non-white pixel.
std::vector<QPoint> InkPixels(const QImage& image) {
    std::vector<QPoint> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsInk(image, x, y)) {
                ink.emplace_back(x, y);
            }
        }
    }
    return ink;
}

// A colour of 256 is the by-layer colour the colour tests rely on, and 0 is by-block. An owner of
// 0 puts the entity in model space, and any other key puts it in that block.
host::ObjectId Add(Drawing& drawing, host::Geometry geometry, std::string layer = "0",
                   int color = 256, host::BlockKey owner = 0) {
    Entity entity;
    entity.layer = std::move(layer);
    entity.color = color;
    entity.geometry = std::move(geometry);
    return drawing.AddEntity(owner == 0 ? drawing.ModelSpace() : owner, std::move(entity));
}

// The line is flat at z = 0.
host::LineData Line(double x1, double y1, double x2, double y2) {
    return {{x1, y1, 0.0}, {x2, y2, 0.0}};
}

host::TextData Text(std::string text, double x, double y, double height) {
    host::TextData data;
    data.text = std::move(text);
    data.insertion = {x, y, 0.0};
    // The alignment point starts equal to the insertion point, so a plain left-baseline text needs
    // nothing more.
    data.alignment = data.insertion;
    data.height = height;
    return data;
}

// ---- Where each kind of entity leaves ink ----

struct InkCase {
    std::string name;
    std::function<void(Drawing&)> build;
    std::vector<QPointF> inked;  // device points with ink at or next to them
    // An empty rectangle contains no pixel, so any ink at all fails the row.
    QRect allowed;               // every inked pixel lies in it; empty: no ink at all
    // The least number of ink pixels a row must have. It is ignored when allowed is empty.
    int minInk = 1;
};

class EntityInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(EntityInk, LeavesInkWhereTheEntityIsAndNowhereElse) {
    const InkCase& row = GetParam();
    Drawing drawing;
    row.build(drawing);
    const QImage image = Render(drawing);
    for (const QPointF& p : row.inked) {
        EXPECT_TRUE(InkNear(image, p)) << "no ink at " << p.x() << "," << p.y();
    }
    const std::vector<QPoint> ink = InkPixels(image);
    // A row with an empty allowed rectangle may have zero ink. Any other row needs at least minInk
    // pixels, which is how a filled band or a text is told apart from a hairline.
    EXPECT_GE(static_cast<int>(ink.size()), row.allowed.isEmpty() ? 0 : row.minInk);
    for (const QPoint& p : ink) {
        // The test stops at the first stray pixel, so a badly wrong picture reports once instead
        // of thousands of times.
        ASSERT_TRUE(row.allowed.contains(p)) << "stray ink at " << p.x() << "," << p.y();
    }
}

Drawing& WithBlock(Drawing& drawing, const std::string& name, std::vector<host::Geometry> pieces,
                   std::string pieceLayer = "0") {
    // The block's base point is the origin, so an insert's insertion point is where the block's
    // (0,0) goes.
    const host::BlockKey block = drawing.AddBlock(name, {0.0, 0.0, 0.0});
    for (host::Geometry& piece : pieces) {
        // The pieces keep the by-layer colour and go on pieceLayer, which defaults to layer "0",
        // the layer that takes on the reference's layer.
        Add(drawing, std::move(piece), pieceLayer, 256, block);
    }
    return drawing;
}

host::InsertData Insert(std::string block, double x, double y, double scale = 1.0,
                        double rotation = 0.0) {
    host::InsertData insert;
    insert.block = std::move(block);
    insert.insertion = {x, y, 0.0};
    // The scale is the same on all three axes, so every helper insert is a uniform scale.
    insert.xScale = insert.yScale = insert.zScale = scale;
    insert.rotation = rotation;
    return insert;
}

// Each row traces from drawing units to device pixels with x' = 2x and y' = 200 - 2y. The allowed
// rectangles add one or two pixels of margin for antialiasing and pen width.
const InkCase kInkCases[] = {
    {"Line",
     [](Drawing& d) { Add(d, Line(10, 10, 90, 10)); },
     {{20, 180}, {100, 180}, {179, 180}},
     QRect(QPoint(18, 178), QPoint(182, 182))},
    {"PolylineBulgeIsAnArcNotItsChord",
     [](Drawing& d) {
         host::LwPolylineData p;
         // A bulge of 1 makes a half circle on the 60-unit chord, with centre (50,50) and radius
         // 30, which is device (100,100) and radius 60. Its low point, drawing y 20, is device
         // (100,160), and 42.43 is 60 / sqrt 2, a point on the arc at 45 degrees.
         p.vertices = {{20, 50, 1.0}, {80, 50, 0.0}};  // a half circle below the chord
         Add(d, p);
     },
     {{100, 160}, {40, 100}, {160, 100}, {100 - 42.43, 100 + 42.43}},
     QRect(QPoint(38, 98), QPoint(162, 162))},
    {"ClosedPolylineDrawsItsClosingSide",
     [](Drawing& d) {
         host::LwPolylineData p;
         // In device pixels the corners are (20,180), (180,180) and (180,20). The closing side
         // runs back to (20,180) through (100,100).
         p.vertices = {{10, 10}, {90, 10}, {90, 90}};
         p.closed = true;
         Add(d, p);
     },
     {{100, 100}, {100, 180}, {180, 100}},
     QRect(QPoint(18, 18), QPoint(182, 182))},
    {"PolylineWidthIsABand",
     [](Drawing& d) {
         host::LwPolylineData p;
         p.vertices = {{20, 30}, {80, 30}};
         // The band is centred on device y 140 and runs from 130 to 150. Across 120 pixels that is
         // about 2400 pixels, well above the 1000 asked for.
         p.constantWidth = 10.0;  // 20 pixels
         Add(d, p);
     },
     {{100, 132}, {100, 140}, {100, 148}},
     QRect(QPoint(38, 128), QPoint(162, 152)),
     1000},
    {"Circle",
     [](Drawing& d) {
         // In device pixels this is centre (100,100) and radius 60, so the four probes are its
         // top, right, bottom and left.
         Add(d, host::CircleData{{50, 50, 0}, 30.0});
     },
     {{100, 40}, {160, 100}, {100, 160}, {40, 100}},
     QRect(QPoint(38, 38), QPoint(162, 162))},
    {"ArcRunsCounterClockwise",
     [](Drawing& d) {
         // Counter-clockwise from 0 to pi/2 goes from drawing (80,50) to (50,80), which is device
         // (160,100) to (100,40). At 45 degrees it passes 50 + 30 cos 45 = 71.2, which is device
         // (142.4, 57.6). The allowed rectangle is the upper right quadrant only, so a clockwise
         // sweep would leave stray ink.
         Add(d, host::ArcData{{50, 50, 0}, 30.0, 0.0, kPi / 2});
     },
     {{160, 100}, {100, 40}, {142.4, 57.6}},
     QRect(QPoint(98, 38), QPoint(162, 102))},
    {"Point",
     [](Drawing& d) {
         Add(d, host::PointData{{50, 50, 0}});
     },
     {{100, 100}},
     QRect(QPoint(99, 99), QPoint(101, 101))},
    {"TextStaysInItsBox",
     [](Drawing& d) { Add(d, Text("ABC", 10, 10, 20)); },  // box 36 x 20 from (10,10)
     {},
     QRect(QPoint(19, 139), QPoint(93, 181)),
     150},
    {"JapaneseTextStaysInItsBox",
     [](Drawing& d) { Add(d, Text("三角形", 10, 10, 20)); },  // box 60 x 20
     {},
     QRect(QPoint(19, 139), QPoint(141, 181)),
     300},
    {"LeaderHasAnArrowAtItsFirstVertex",
     [](Drawing& d) {
         // In device pixels the leader runs from (40,100) to (160,100). The probes at x 44 and 52
         // lie inside the arrowhead, which spans x 40 to 60, and (150,100) lies on the plain line.
         host::LeaderData leader;
         leader.vertices = {{20, 50, 0}, {80, 50, 0}};
         leader.arrowSize = 10.0;  // 20 pixels long, 6.7 wide
         Add(d, leader);
     },
     {{44, 100}, {52, 98}, {52, 102}, {150, 100}},
     QRect(QPoint(38, 95), QPoint(162, 105)),
     60},
    {"BlockReferenceIsPlacedScaledAndTurned",
     [](Drawing& d) {
         WithBlock(d, "B", {Line(0, 0, 10, 0)});
         // The 10-unit line scaled by 2 is 20 long. Turned a quarter, it runs up from (50,50) to
         // (50,70), which is device (100,100) up to (100,60).
         Add(d, Insert("B", 50, 50, 2.0, kPi / 2));  // (50,50)-(50,70)
     },
     {{100, 62}, {100, 80}, {100, 99}},
     QRect(QPoint(98, 58), QPoint(102, 102))},
    {"NestedReferences",
     [](Drawing& d) {
         WithBlock(d, "Inner", {Line(0, 0, 10, 0)});
         // Inner's line, placed at (0,10) inside Outer, is (0,10)-(10,10). Outer scaled by 2 at
         // (20,20) then gives (20,40)-(40,40), which is device (40,120)-(80,120).
         WithBlock(d, "Outer", {Insert("Inner", 0, 10)});
         Add(d, Insert("Outer", 20, 20, 2.0));  // (20,40)-(40,40)
     },
     {{40, 120}, {60, 120}, {79, 120}},
     QRect(QPoint(38, 118), QPoint(82, 122))},
    {"BlockInsertingItselfDrawsOnce",
     [](Drawing& d) {
         const host::BlockKey self = d.AddBlock("Self", {0, 0, 0});
         Add(d, Line(0, 0, 10, 0), "0", 256, self);
         Add(d, Insert("Self", 0, 5), "0", 256, self);
         // The refused inner copy would sit at drawing y 15, which is device y 170, outside the
         // allowed rectangle, so drawing it fails the row.
         Add(d, Insert("Self", 10, 10));  // (10,10)-(20,10); the inner copy is refused
     },
     {{22, 180}, {38, 180}},
     QRect(QPoint(18, 178), QPoint(42, 182))},
    {"LayerOffIsNotDrawn",
     [](Drawing& d) {
         host::LayerDef off;
         off.name = "OFF";
         // A negative layer colour marks the layer as off, as in the first row's name.
         off.color = -7;
         d.AddLayer(off);
         Add(d, Line(10, 10, 90, 90), "OFF");
     },
     {},
     QRect()},
    {"FrozenLayerIsNotDrawn",
     [](Drawing& d) {
         host::LayerDef frozen;
         frozen.name = "FROZEN";
         // Flag bit 1 marks the layer frozen. Its colour stays unset, so only the flag hides the
         // line.
         frozen.flags = 1;
         d.AddLayer(frozen);
         Add(d, Line(10, 10, 90, 90), "FROZEN");
     },
     {},
     QRect()},
    {"ReferenceOnLayerOffShowsOnlyPiecesOnOtherLayers",
     [](Drawing& d) {
         host::LayerDef off;
         off.name = "OFF";
         off.color = -7;
         d.AddLayer(off);
         const host::BlockKey block = d.AddBlock("Mixed", {0, 0, 0});
         Add(d, Line(0, 0, 10, 0), "0", 256, block);    // takes the reference's layer
         Add(d, Line(0, 5, 10, 5), "OWN", 256, block);  // keeps its own
         // The layer-"0" piece follows the reference onto the OFF layer and is hidden. The OWN
         // piece, at block y 5, lands at drawing (10,15)-(20,15), which is device
         // (20,170)-(40,170).
         Add(d, Insert("Mixed", 10, 10), "OFF");        // (10,15)-(20,15) shows
     },
     {{30, 170}},
     QRect(QPoint(18, 168), QPoint(42, 172))},
    {"KeptEntityIsDrawnByItsPieces",
     [](Drawing& d) {
         host::OtherData other;
         other.type = "SPLINE";
         // Those points would be device (0,200) and (2,200), outside the allowed rectangle, so
         // drawing them fails the row.
         other.points = {{0, 0, 0}, {1, 0, 0}};  // places the record names are not drawn
         // The two pieces are device (20,20)-(100,20) and (100,20)-(100,80), which is what the
         // inked probes sit on.
         other.pieces = {{{{10, 90}, {50, 90}}, false, false},
                         {{{50, 90}, {50, 60}}, false, false}};
         Add(d, other);
     },
     {{60, 20}, {100, 40}},
     QRect(QPoint(18, 18), QPoint(102, 82))},
    {"KeptEntityWithoutPointsIsSkipped",
     [](Drawing& d) {
         host::OtherData other;
         // With neither points nor pieces, the renderer has nothing to draw, and any ink at all
         // fails the row.
         other.type = "MTEXT";
         Add(d, other);
     },
     {},
     QRect()},
};

INSTANTIATE_TEST_SUITE_P(Renderer, EntityInk, ::testing::ValuesIn(kInkCases),
                         korvo::testing::RowName{});

// ---- Colours ----

struct ColorCase {
    std::string name;
    std::function<void(Drawing&)> build;
    QRgb expected;
};

class EntityColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(EntityColor, FollowsTheColourRules) {
    Drawing drawing;
    GetParam().build(drawing);
    const QImage image = Render(drawing);
    // Only pixel (100,100) is compared. Colours are compared through QColor::name, so the message
    // shows readable hex strings.
    EXPECT_EQ(QColor(image.pixel(100, 100)).name(), QColor(GetParam().expected).name());
}

// Every row draws a vertical line through the middle of the view.
const ColorCase kColorCases[] = {
    {"ByLayerSevenIsBlackOnWhite", [](Drawing& d) { Add(d, Line(50, 10, 50, 90)); }, qRgb(0, 0, 0)},
    {"OwnColour", [](Drawing& d) { Add(d, Line(50, 10, 50, 90), "0", 1); }, qRgb(255, 0, 0)},
    {"ByLayer",
     [](Drawing& d) {
         host::LayerDef blue;
         blue.name = "BLUE";
         blue.color = 5;
         d.AddLayer(blue);
         Add(d, Line(50, 10, 50, 90), "BLUE");
     },
     qRgb(0, 0, 255)},
    {"ByBlockTakesTheReferencesColour",
     [](Drawing& d) {
         const host::BlockKey block = d.AddBlock("B", {0, 0, 0});
         // Colour 0 on the piece is by-block, so it takes colour 3 from the insert that is placed
         // at x 50, which puts the line on the middle column.
         Add(d, Line(0, 10, 0, 90), "0", 0, block);
         Add(d, Insert("B", 50, 0), "0", 3);
     },
     qRgb(0, 255, 0)},
    {"LayerZeroInBlockTakesTheReferencesLayer",
     [](Drawing& d) {
         host::LayerDef magenta;
         magenta.name = "M";
         magenta.color = 6;
         d.AddLayer(magenta);
         const host::BlockKey block = d.AddBlock("B", {0, 0, 0});
         // The piece is on layer "0" and by-layer, so it takes layer M from the reference and with
         // it M's colour 6.
         Add(d, Line(0, 10, 0, 90), "0", 256, block);
         Add(d, Insert("B", 50, 0), "M");
     },
     qRgb(255, 0, 255)},
};

INSTANTIATE_TEST_SUITE_P(Renderer, EntityColor, ::testing::ValuesIn(kColorCases),
                         korvo::testing::RowName{});

// ---- Texts: every alignment, rotated, in the host's box ----

class TextAlignment : public ::testing::TestWithParam<int> {};

// The ink of a turned text of mixed scripts lies in the box selection uses, and reaches both ends
// of it: the glyphs fill the box the host's extents model gives.
TEST_P(TextAlignment, InkFillsTheHostsTextBox) {
    const int code = GetParam();
    Drawing drawing;
    // Half-width katakana, kanji and digits are mixed so the check covers the box for every script
    // the extents model measures.
    host::TextData text = Text("ﾍﾛﾝ三斜12", 30, 40, 8);
    text.rotation = kPi / 6;
    // The code is set first and the points afterwards: two-point alignments get a baseline from
    // (20,40) to (80,60), and justified ones get an alignment point at (50,50). Only then does
    // PlaceText work out the final placement.
    host::SetAlignmentKeepingPlace(text, code);
    if (host::SpansTwoPoints(text)) {
        text.insertion = {20, 40, 0};
        text.alignment = {80, 60, 0};
    } else if (host::IsJustified(text)) {
        text.alignment = {50, 50, 0};
    }
    host::PlaceText(text);
    Add(drawing, text);

    const qt::ViewTransform view = TestView();
    const auto box = host::TextBox(text);
    const QPointF origin = view.ToDevice(box[0]);
    // box[0] is the baseline start, box[1] the baseline end and box[3] the top-left corner, all
    // mapped to device pixels. The box edges along and up then span a parallelogram.
    const QPointF along = view.ToDevice(box[1]) - origin;
    const QPointF up = view.ToDevice(box[3]) - origin;
    // The determinant of along and up is used by Cramer's rule below to solve d = s*along + t*up
    // for each pixel.
    const double det = along.x() * up.y() - along.y() * up.x();
    const double alongLength = std::hypot(along.x(), along.y());
    const double upLength = std::hypot(up.x(), up.y());

    const std::vector<QPoint> ink = InkPixels(Render(drawing, view));
    ASSERT_GT(ink.size(), 100u);
    double lowest = 1.0;
    double highest = 0.0;
    for (const QPoint& pixel : ink) {
        // The pixel centre in box coordinates: s along the baseline, t up, both 0..1.
        const QPointF d = QPointF(pixel.x() + 0.5, pixel.y() + 0.5) - origin;
        const double s = (d.x() * up.y() - d.y() * up.x()) / det;
        const double t = (along.x() * d.y() - along.y() * d.x()) / det;
        // The 1.5-pixel tolerance is measured in pixels along each edge, because s and t are
        // fractions of edges of different lengths.
        ASSERT_GE(s * alongLength, -1.5) << "alignment " << code;
        ASSERT_LE((s - 1.0) * alongLength, 1.5) << "alignment " << code;
        ASSERT_GE(t * upLength, -1.5) << "alignment " << code;
        ASSERT_LE((t - 1.0) * upLength, 1.5) << "alignment " << code;
        lowest = std::min(lowest, s);
        highest = std::max(highest, s);
    }
    // Starting lowest at 1 and highest at 0 means any ink moves them. Together these require the
    // glyphs to reach both ends of the baseline, not just to lie inside the box.
    EXPECT_LT(lowest, 0.1);
    EXPECT_GT(highest, 0.9);
}

// The codes run from 0 to 14, one row for each alignment code.
INSTANTIATE_TEST_SUITE_P(Renderer, TextAlignment, ::testing::Range(0, 15));

TEST(TextRendering, TurnedQuarterTextIsTallerThanWide) {
    Drawing drawing;
    host::TextData text = Text("12345", 50, 20, 10);
    text.rotation = kPi / 2;
    Add(drawing, text);
    const std::vector<QPoint> ink = InkPixels(Render(drawing));
    ASSERT_FALSE(ink.empty());
    QRect bounds;
    for (const QPoint& p : ink) {
        bounds |= QRect(p, QSize(1, 1));
    }
    // Turned a quarter, the baseline runs up the column at device x 100. Five characters of height
    // 10 give a run far longer than the 20-pixel height, which now lies across the image.
    EXPECT_GT(bounds.height(), 2 * bounds.width());
    EXPECT_LE(bounds.right(), 101);  // the text's top is to the left of its baseline
}

// Texts are laid out once and kept: the next frame, the same content elsewhere, at another
// size and turned, is drawn as if laid out afresh.
TEST(TextRendering, KeptLayoutsDrawLikeFreshOnes) {
    Drawing first;
    Add(first, Text("求積 12.5", 10, 60, 8));
    Drawing second;
    host::TextData turned = Text("求積 12.5", 30, 10, 12);
    turned.rotation = 0.7;
    Add(second, turned);
    const QImage once = Render(first);
    const QImage turnedOnce = Render(second);
    EXPECT_FALSE(InkPixels(turnedOnce).empty());
    // A second render of the same drawing must give an identical image, so a layout reused from
    // the first frame draws the same pixels.
    EXPECT_EQ(Render(first), once);
    EXPECT_EQ(Render(second), turnedOnce);
    Drawing both;
    Add(both, Text("求積 12.5", 10, 60, 8));
    Add(both, turned);
    const std::vector<QPoint> ink = InkPixels(Render(both));
    // Equal counts mean the combined frame gained nothing and lost nothing compared with the two
    // alone.
    EXPECT_EQ(ink.size(), InkPixels(once).size() + InkPixels(turnedOnce).size());
}

TEST(TextRendering, TinyTextIsABar) {
    Drawing drawing;
    Add(drawing, Text("三角形", 10, 10, 0.5));  // one pixel high
    qt::RenderStats stats;
    const QImage image = Render(drawing, TestView(), &stats);
    // A height of 0.5 is one pixel, so no text is counted as laid out. Ink still appears on the
    // baseline near drawing (11.5,10), which is device (23,180).
    EXPECT_EQ(stats.texts, 0u);
    EXPECT_TRUE(InkNear(image, {23, 180}));
}

struct CodeCase {
    std::string name;
    std::string text;
    // The UTF-16 characters DisplayText must give.
    std::u16string shown;
};

class ControlCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ControlCodes, ShowTheirCharacters) {
    EXPECT_EQ(qt::DisplayText(GetParam().text), QString::fromStdU16String(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Renderer, ControlCodes,
                         ::testing::ValuesIn(std::vector<CodeCase>{
                             {"Plain", "12.34", u"12.34"},
                             {"Japanese", "求積表", u"求積表"},
                             {"Degree", "90%%d", u"90\u00B0"},
                             {"PlusMinusUpperCase", "%%P0", u"\u00B10"},
                             {"Diameter", "%%c20", u"\u230020"},
                             {"Percent", "5%%%", u"5%"},
                             {"UnderlineShowsNothing", "%%uA%%u", u"A"},
                             {"CharacterCode", "%%065", u"A"},
                             {"LoneSigns", "%%", u"%%"},
                             {"MalformedUtf8", "a\xff", u"a\uFFFD"},
                         }),
                         korvo::testing::RowName{});

// ---- Culling and large curves ----

TEST(Culling, EntitiesOutsideTheViewAreNotLookedAt) {
    Drawing drawing;
    Add(drawing, Line(10, 10, 90, 90));
    for (int i = 0; i < 100; ++i) {
        // These lines sit at drawing x 1000 and beyond, far outside the view, which spans drawing
        // 0 to 100.
        Add(drawing, Line(1000 + i, 1000, 1000 + i, 1010));
    }
    qt::RenderStats stats;
    Render(drawing, TestView(), &stats);
    // The entities count includes only the one entity inside the view, so the 100 off-view lines
    // were rejected without being counted.
    EXPECT_EQ(stats.entities, 1u);
}

// Zoomed far into the rim of a huge circle, the rim is a straight line across the view, and only
// its visible part is flattened.
TEST(LargeCurves, RimOfAHugeCircleCrossesTheView) {
    Drawing drawing;
    // At 100 pixels per unit the view spans drawing x -1 to 1. There the rim drops by at most 1 /
    // (2 * 1e6) units, far less than a pixel, so it draws as the device row y 100.
    Add(drawing, host::CircleData{{0, -1e6, 0}, 1e6});  // its top touches (0, 0)
    const qt::ViewTransform view({0.0, 0.0}, 100.0, QSizeF(200.0, 200.0));
    qt::RenderStats stats;
    const QImage image = Render(drawing, view, &stats);
    EXPECT_TRUE(InkNear(image, {2, 100}));
    EXPECT_TRUE(InkNear(image, {100, 100}));
    EXPECT_TRUE(InkNear(image, {197, 100}));
    // Device (100,90) is 0.1 unit above the top of the circle, where no ink is allowed.
    EXPECT_FALSE(InkNear(image, {100, 90}));
    // Far fewer segments than flattening the whole circle at this scale would need.
    EXPECT_LT(stats.segments, 1000u);
}

TEST(LargeCurves, CircleAroundTheWholeViewDrawsNothing) {
    Drawing drawing;
    Add(drawing, host::CircleData{{0, 0, 0}, 1e6});
    // At 1 pixel per unit the view spans drawing -100 to 100 on each axis, while the whole rim is
    // about 1e6 away.
    const qt::ViewTransform view({0.0, 0.0}, 1.0, QSizeF(200.0, 200.0));
    qt::RenderStats stats;
    EXPECT_TRUE(InkPixels(Render(drawing, view, &stats)).empty());
    // Zero segments means the rim was rejected before any of it was flattened.
    EXPECT_EQ(stats.segments, 0u);
}

TEST(Highlight, HighlightedEntitiesAreDashed) {
    Drawing drawing;
    const host::ObjectId id = Add(drawing, Line(10, 50, 90, 50));
    // This line is at device y 50 and the highlighted one at device y 100. Drawing this line
    // second shows that the dash pattern does not carry over to later entities.
    Add(drawing, Line(10, 75, 90, 75));  // after it and not highlighted: solid
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    qt::RenderOptions options;
    const host::ObjectId ids[] = {id};
    options.highlighted = ids;
    qt::RenderDrawing(painter, drawing, TestView(), options);
    // The painter is ended before reading pixels so that everything drawn is in the image.
    painter.end();
    int gaps = 0;
    for (int x = 25; x < 175; ++x) {
        gaps += IsInk(image, x, 100) ? 0 : 1;
    }
    // Of the 150 columns, the dashed line must leave more than 20 and fewer than 130 gaps, so it
    // is neither solid nor nearly blank.
    EXPECT_GT(gaps, 20);
    EXPECT_LT(gaps, 130);
    int solidGaps = 0;
    for (int x = 25; x < 175; ++x) {
        solidGaps += IsInk(image, x, 50) ? 0 : 1;
    }
    EXPECT_EQ(solidGaps, 0);
}

// ---- The view ----

TEST(ViewTransform, ZoomKeepsThePointUnderTheCursor) {
    const qt::ViewTransform view = TestView();
    const QPointF cursor(37.0, 151.0);
    // The cursor (37,151) is drawing (18.5, 24.5), because x = 37 / 2 and y = (200 - 151) / 2.
    const host::Vec2 before = view.ToDrawing(cursor);
    const qt::ViewTransform zoomed = view.ZoomedAt(cursor, 1.25);
    const host::Vec2 after = zoomed.ToDrawing(cursor);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // The factor 1.25 multiplies the scale of 2 pixels per unit, giving 2.5.
    EXPECT_DOUBLE_EQ(zoomed.PixelsPerUnit(), 2.5);
}

TEST(ViewTransform, PanMovesTheDrawingWithTheMouse) {
    const qt::ViewTransform view = TestView();
    const qt::ViewTransform panned = view.PannedBy({10.0, -20.0});
    const QPointF moved = panned.ToDevice({50.0, 50.0});
    // Drawing (50,50) was at device (100,100), and the pan moves it by (10,-20) in device pixels.
    EXPECT_DOUBLE_EQ(moved.x(), 110.0);
    EXPECT_DOUBLE_EQ(moved.y(), 80.0);
}

struct FitCase {
    std::string name;
    host::Box2 box;
    QSizeF viewport;
};

class ViewFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ViewFit, ShowsTheWholeBox) {
    const FitCase& row = GetParam();
    const qt::ViewTransform view = qt::ViewTransform::Fit(row.box, row.viewport);
    const QRectF device(QPointF(0, 0), row.viewport);
    // Only the two corners are checked. SinglePoint's zero-size box must still give a positive
    // scale instead of dividing by zero.
    EXPECT_TRUE(device.contains(view.ToDevice(row.box.min)));
    EXPECT_TRUE(device.contains(view.ToDevice(row.box.max)));
    EXPECT_GT(view.PixelsPerUnit(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Renderer, ViewFit,
                         ::testing::ValuesIn(std::vector<FitCase>{
                             {"Wide", host::Box2::Of({-1000, 0}, {3000, 10}), QSizeF(300, 200)},
                             {"Tall", host::Box2::Of({0, 0}, {1, 500}), QSizeF(300, 200)},
                             {"FarFromOrigin", host::Box2::Of({1e7, -4e6}, {1e7 + 50, -4e6 + 80}),
                              QSizeF(640, 480)},
                             {"SinglePoint", host::Box2::Of({5, 5}, {5, 5}), QSizeF(100, 100)},
                         }),
                         korvo::testing::RowName{});

// ---- Pictures ----

class PngFile : public ::testing::Test {
  protected:
    korvo::testing::ScratchFolder folder_;
};

TEST_F(PngFile, ShowsTheExtentsOnWhite) {
    Drawing drawing;
    // The content sits near (1000,2000), away from the origin, so the picture can only show it if
    // the export fits the view to the drawing's extents.
    Add(drawing, Line(1000, 2000, 1100, 2000));
    Add(drawing, Text("求積表", 1000, 2010, 5));
    const std::filesystem::path file = folder_ / "drawing.png";
    qt::RenderToPng(drawing, file, QSize(320, 200));
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(file.string()), "PNG"));
    EXPECT_EQ(image.size(), QSize(320, 200));
    // A pixel near the corner stays white because of the margins around the extents.
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    const std::vector<QPoint> ink = InkPixels(image);
    ASSERT_FALSE(ink.empty());
    QRect bounds;
    for (const QPoint& p : ink) {
        bounds |= QRect(p, QSize(1, 1));
    }
    EXPECT_GT(bounds.width(), 250);  // the line spans the picture, less the margins
}

struct BadPicture {
    std::string name;
    std::string file;
    QSize size;
};

class PngFailure : public PngFile, public ::testing::WithParamInterface<BadPicture> {};

TEST_P(PngFailure, ThrowsAndLeavesTheOldFile) {
    const std::filesystem::path old = folder_ / "old.png";
    {
        std::FILE* f = std::fopen(old.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The three bytes "old" let the test see whether the file was touched.
        std::fputs("old", f);
        std::fclose(f);
    }
    Drawing drawing;
    Add(drawing, Line(0, 0, 10, 10));
    const std::filesystem::path target = folder_ / GetParam().file;
    EXPECT_THROW(qt::RenderToPng(drawing, target, GetParam().size), qt::RenderError);
    // After any failure the existing file still holds its three bytes, even when the failed export
    // targeted that same name.
    EXPECT_EQ(std::filesystem::file_size(old), 3u);
    // For targets other than old.png, no file may be left behind.
    EXPECT_FALSE(GetParam().file != "old.png" && std::filesystem::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Renderer, PngFailure,
                         ::testing::ValuesIn(std::vector<BadPicture>{
                             {"ZeroSize", "old.png", QSize(0, 100)},
                             {"HugeSize", "old.png", QSize(100000, 100000)},
                             {"NoSuchFolder", "missing/out.png", QSize(100, 100)},
                         }),
                         korvo::testing::RowName{});

// Lines and dots written straight into the image light the very pixels the painter lights with
// the renderer's pen: every slope, ends on and between pixel centres, lines leaving the image
// on each side, far outside it, and zero-length ones.
struct PixelCase {
    std::string name;
    std::vector<QLineF> lines;
};

class PixelLinesMatchPainter : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelLinesMatchPainter, SamePixels) {
    // The odd size of 97 x 61 keeps the edges off round numbers. Both images start from the same
    // white copy, so any difference comes from drawing.
    QImage painted(97, 61, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    QImage written = painted.copy();
    const QRgb ink = qRgb(200, 30, 60);
    {
        QPainter painter(&painted);
        QPen pen{QColor(ink)};
        // A cosmetic pen of width 0 is one device pixel wide whatever the transform, which
        // PixelLines must match.
        pen.setCosmetic(true);
        pen.setWidthF(0.0);
        painter.setPen(pen);
        for (const QLineF& line : GetParam().lines) {
            // Zero-length lines are drawn as points with the painter, and the direct writer gets
            // the same line, so its handling of dots is compared too.
            if (line.p1() == line.p2()) {
                const QPointF dot = line.p1();
                painter.drawPoints(&dot, 1);
            } else {
                painter.drawLines(&line, 1);
            }
        }
    }
    {
        QPainter painter(&written);
        // The test requires PixelLines to be available for this painter on a premultiplied ARGB32
        // image.
        std::optional<qt::PixelLines> direct = qt::PixelLines::Of(painter);
        ASSERT_TRUE(direct.has_value());
        for (const QLineF& line : GetParam().lines) {
            direct->Line(line.p1(), line.p2(), ink);
        }
    }
    int differing = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            differing += painted.pixel(x, y) != written.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

std::vector<QLineF> RandomLines(unsigned seed, double from, double to, double reach) {
    // A fixed seed per row keeps the lines the same on every run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> place(from, to);
    std::uniform_real_distribution<double> offset(-reach, reach);
    std::vector<QLineF> lines;
    for (int i = 0; i < 400; ++i) {
        // Scaling y by 0.65 fits the image's 61-to-97 proportion, so with from 0 and to 97 the
        // start points land inside the image.
        const QPointF a(place(random), place(random) * 0.65);
        lines.emplace_back(a, a + QPointF(offset(random), offset(random)));
    }
    return lines;
}

std::vector<QLineF> GridLines() {
    // Ends on whole, half and quarter pixels, where rounding decides.
    std::vector<QLineF> lines;
    for (double x = 10.0; x < 14.0; x += 0.25) {
        for (double y = 10.0; y < 14.0; y += 0.25) {
            // The steps of 0.25 are exact in binary, so every end stays exactly on a whole, half
            // or quarter pixel: 16 x 16 starts give 512 lines. The second line of each pair is
            // steep, with dx 0.5 over dy 7.
            lines.emplace_back(QPointF(x, y), QPointF(x * 3.0 - 5.0, y * 2.5 - 3.0));
            lines.emplace_back(QPointF(x * 5.0, y), QPointF(x * 5.0 + 0.5, y + 7.0));
        }
    }
    return lines;
}

INSTANTIATE_TEST_SUITE_P(Renderer, PixelLinesMatchPainter,
                         ::testing::ValuesIn(std::vector<PixelCase>{
                             {"ShortInside", RandomLines(1, 0.0, 97.0, 4.0)},
                             {"LongAcrossEdges", RandomLines(2, -40.0, 140.0, 120.0)},
                             {"FarOutside", RandomLines(3, -1e6, 1e6, 3e6)},
                             {"SubPixel", RandomLines(4, 0.0, 97.0, 0.7)},
                             {"OnTheGrid", GridLines()},
                             {"AxisAlignedAndDots",
                              {QLineF(0, 0, 96, 0), QLineF(0, 60, 0, 0), QLineF(96.5, 3, 96.5, 50),
                               QLineF(-5, 60.5, 120, 60.5), QLineF(20.5, 20.5, 20.5, 20.5),
                               QLineF(-0.4, 3, -0.4, 3), QLineF(96.6, 60.4, 96.6, 60.4),
                               QLineF(40, 40, 41, 41), QLineF(50, 10, 49, 30)}},
                         }),
                         korvo::testing::RowName{});

}  // namespace
