// The drawing renderer: culling, placement of block contents, pens and batches, curves, texts.
#include "ui/qt/render/drawing_renderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/model/primitives.h"
#include "host/model/text_extents.h"
#include "text/ascii_case.h"
#include "ui/qt/render/aci_colors.h"
#include "ui/qt/render/drawing_font.h"
#include "ui/qt/render/pixel_lines.h"
#include "ui/qt/render/text_codes.h"

namespace qt {
namespace {

using host::Vec2;
using host::Xform;

// Pieces are clipped to the viewport grown by this much, so pen ends never show at its edge and
// the painter never sees coordinates far outside it.
constexpr double kClipMargin = 16.0;
// A flattened curve strays at most this far from the true one.
constexpr double kCurveTolerance = 0.25;
constexpr int kMaxCurveSegments = 4096;
// Texts lower than this many pixels are a bar along their middle; glyphs would be a smudge.
constexpr double kGreekingHeight = 3.0;
// Glyphs are laid out at this size and scaled by the text's transform.
constexpr int kLayoutFontPixels = 100;
// Wider than this many pixels, a polyline's width is drawn; thinner, it is a plain line.
constexpr double kMinDrawnWidth = 1.5;

double MaxStretch(const Xform& x) {
    const double p = x.a * x.a + x.b * x.b + x.c * x.c + x.d * x.d;
    const double det = x.Det();
    return std::sqrt(std::max(0.0, (p + std::sqrt(std::max(0.0, p * p - 4.0 * det * det))) / 2.0));
}

bool IsFinite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Liang-Barsky: the part of a-b inside the rectangle, if any.
bool Clip(double left, double top, double right, double bottom, QPointF& a, QPointF& b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - left, right - a.x(), a.y() - top, bottom - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    const QPointF start = a;
    a = {start.x() + t0 * dx, start.y() + t0 * dy};
    b = {start.x() + t1 * dx, start.y() + t1 * dy};
    return true;
}

struct LayerStyle {
    bool shown = true;
    bool frozen = false;
    int color = 7;
};

// Where an entity is drawn: block coordinates to device, and what it inherits from the
// references it sits in.
struct Placement {
    Xform toDevice;
    Xform toWorld;
    int depth = 0;
    const std::string* layer = nullptr;  // the reference's layer, for entities on layer 0
    QColor byBlock;
    bool highlighted = false;
};

struct PenKey {
    QRgb color = 0;
    bool dashed = false;
    friend bool operator==(const PenKey&, const PenKey&) = default;
};

struct LineBatch {
    PenKey pen;
    std::vector<QLineF> lines;
    std::vector<QPointF> points;
};

// The batches' arrays, kept between frames on each thread so that a frame does not grow them from
// nothing again; a renderer started while another draws on the same thread uses its own.
struct BatchPool {
    std::vector<LineBatch> batches;
    bool inUse = false;
};
thread_local BatchPool batchPool;
// More pieces than this are not kept between frames.
constexpr std::size_t kKeptPieces = 1 << 20;

// A text's content as the layout font shows it: its characters, its advance and its glyphs with
// the baseline at y 0.
struct LaidOutText {
    QString shown;
    double natural = 0.0;
    QList<QGlyphRun> glyphs;
};

// Laid-out texts kept between frames on each thread, by content: a drawing repeats few contents
// (numbers, names), and each is shaped once instead of on every frame.
struct TextLayouts {
    QString fontKey;
    std::unordered_map<std::string, LaidOutText> known;
};
thread_local TextLayouts textLayouts;
// More contents than this are laid out again from the next frame on.
constexpr std::size_t kKeptLayouts = 20000;

LaidOutText LayOut(const QString& shown, const QFont& font, const QFontMetricsF& metrics) {
    LaidOutText laid;
    laid.shown = shown;
    laid.natural = metrics.horizontalAdvance(shown);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setPosition(QPointF(0.0, 0.0));
    }
    layout.endLayout();
    if (!line.isValid()) {
        return laid;
    }
    const double baseline = line.ascent();
    for (QGlyphRun run : layout.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions) {
            position.ry() -= baseline;
        }
        run.setPositions(positions);
        laid.glyphs.push_back(run);
    }
    return laid;
}

struct DeferredText {
    QTransform transform;
    QList<QGlyphRun> glyphs;
    QColor color;
    bool highlighted = false;
};

class Renderer {
  public:
    Renderer(QPainter& painter, const host::Drawing& drawing, const ViewTransform& view,
             const RenderOptions& options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    RenderStats Run();

  private:
    void Draw(const host::Entity& entity, const Placement& placement);
    void DrawPolyline(const host::LwPolylineData& polyline, const Placement& at, const QColor& c);
    void DrawText(const host::TextData& text, const Placement& at, const QColor& color);
    void DrawInsert(const host::Entity& entity, const host::InsertData& insert, const Placement& at,
                    const QColor& color, const std::string& layer);
    void DrawBlock(const std::string& name, const Xform& reference, const Placement& at,
                   const QColor& color, const std::string& layer);
    void DrawLeader(const host::LeaderData& leader, const Placement& at, const QColor& color);
    // A counter-clockwise arc in block coordinates.
    void DrawArc(Vec2 center, double radius, double start, double sweep, const Placement& at,
                 const QColor& color);
    void Flatten(Vec2 center, double radius, double from, double to, int segments,
                 const Placement& at, const QColor& color);
    struct Turn {
        double step = std::numeric_limits<double>::quiet_NaN();
        double cosine = 1.0;
        double sine = 0.0;
    };
    const Turn& TurnBy(double step);
    struct CurveStep {
        double radius = std::numeric_limits<double>::quiet_NaN();
        double step = 0.0;
    };
    // The angle a curve of this radius in pixels is flattened by.
    double StepFor(double deviceRadius);
    void Segment(Vec2 a, Vec2 b, const Placement& at, const QColor& color);
    void DeviceSegment(QPointF a, QPointF b, const QColor& color, bool dashed);
    void AddSegment(LineBatch& batch, QPointF a, QPointF b);
    void Fill(const QPolygonF& polygon, const QColor& color);
    void Flush();

    const LayerStyle& Layer(const std::string& name);
    const host::BlockDef* Block(const std::string& name);
    LineBatch& Batch(const QColor& color, bool dashed);
    QColor ColorOf(const host::Entity& entity, const Placement& at, const LayerStyle& layer) const;

    QPainter& painter_;
    const host::Drawing& drawing_;
    const ViewTransform& view_;
    const RenderOptions& options_;
    RenderStats stats_;

    double clipLeft_ = 0.0;
    double clipTop_ = 0.0;
    double clipRight_ = 0.0;
    double clipBottom_ = 0.0;

    // By entity number: a frame with a large selection built a hash of it every time.
    std::vector<bool> highlighted_;
    std::unordered_map<std::string, LayerStyle> layers_;
    const std::string* lastLayerName_ = nullptr;
    const LayerStyle* lastLayer_ = nullptr;
    std::unordered_map<std::string, const host::BlockDef*> blocks_;
    std::vector<host::BlockKey> insertChain_;  // the blocks being drawn, outermost first
    BatchPool ownPool_;
    BatchPool* pool_;
    std::vector<LineBatch>& batches_;  // the first batchCount_ are in use
    std::size_t batchCount_ = 0;
    std::size_t lastBatch_ = 0;
    std::vector<DeferredText> texts_;
    QFont font_;
    QFontMetricsF metrics_;
    QColor palette_[256];  // the colour index on this background, worked out once
    Turn turns_[61];       // the cosine and sine of recent curve steps
    CurveStep steps_[61];  // the steps of recent curves' radii
};

// ---- Set-up and the top level ----

// Ids past the drawing's last entity name nothing to draw.
std::vector<bool> HighlightBits(std::span<const host::ObjectId> ids, host::ObjectId last) {
    std::vector<bool> bits(ids.empty() ? 0 : static_cast<std::size_t>(last) + 1);
    for (host::ObjectId id : ids) {
        if (id > 0 && id <= last) {
            bits[static_cast<std::size_t>(id)] = true;
        }
    }
    return bits;
}

Renderer::Renderer(QPainter& painter, const host::Drawing& drawing, const ViewTransform& view,
                   const RenderOptions& options)
    : painter_(painter),
      drawing_(drawing),
      view_(view),
      options_(options),
      highlighted_(HighlightBits(options.highlighted, drawing.MaxId())),
      pool_(batchPool.inUse ? &ownPool_ : &batchPool),
      batches_(pool_->batches),
      font_(JapaneseFontFamily()),
      metrics_(font_) {
    font_.setPixelSize(kLayoutFontPixels);
    font_.setKerning(false);
    metrics_ = QFontMetricsF(font_);
    if (textLayouts.fontKey != font_.key() || textLayouts.known.size() > kKeptLayouts) {
        textLayouts.known.clear();
        textLayouts.fontKey = font_.key();
    }
    pool_->inUse = true;
    for (int index = 0; index < 256; ++index) {
        palette_[index] = AciColor(index, options.background);
    }
    clipLeft_ = -kClipMargin;
    clipTop_ = -kClipMargin;
    clipRight_ = view.Viewport().width() + kClipMargin;
    clipBottom_ = view.Viewport().height() + kClipMargin;
}

Renderer::~Renderer() {
    for (LineBatch& batch : batches_) {
        batch.lines.clear();
        batch.points.clear();
        if (batch.lines.capacity() > kKeptPieces) {
            batch.lines.shrink_to_fit();
        }
        if (batch.points.capacity() > kKeptPieces) {
            batch.points.shrink_to_fit();
        }
    }
    pool_->inUse = false;
}

RenderStats Renderer::Run() {
    painter_.save();
    if (options_.fillBackground) {
        painter_.fillRect(QRectF(QPointF(0.0, 0.0), view_.Viewport()), options_.background);
    }
    painter_.setRenderHint(QPainter::Antialiasing, options_.antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);

    // World to device: x' = s (x - cx) + w/2, y' = h/2 - s (y - cy).
    const double s = view_.PixelsPerUnit();
    Placement top;
    top.toDevice.a = s;
    top.toDevice.d = -s;
    top.toDevice.tx = view_.Viewport().width() / 2.0 - s * view_.Center().x;
    top.toDevice.ty = view_.Viewport().height() / 2.0 + s * view_.Center().y;
    top.byBlock = palette_[7];

    host::Box2 visible = view_.VisibleBox();
    const double margin = kClipMargin / s;
    visible.Add(Vec2{visible.min.x - margin, visible.min.y - margin});
    visible.Add(Vec2{visible.max.x + margin, visible.max.y + margin});
    const std::vector<host::ObjectId> ids = drawing_.Index().Query(visible);
    // An entity fills several cache lines and few are near the last one: asking for the coming
    // ones early hides most of the wait for memory on a full view.
    constexpr std::size_t kAhead = 6;
    const auto prefetch = [&](std::size_t i) {
        if (i < ids.size()) {
            if (const host::Entity* coming = drawing_.Find(ids[i])) {
                __builtin_prefetch(coming);
                __builtin_prefetch(&coming->erased);
            }
        }
    };
    for (std::size_t i = 0; i < kAhead; ++i) {
        prefetch(i);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        prefetch(i + kAhead);
        const host::ObjectId id = ids[i];
        const host::Entity* entity = drawing_.Find(id);
        if (entity == nullptr || entity->erased) {
            continue;
        }
        ++stats_.entities;
        top.highlighted = static_cast<std::size_t>(id) < highlighted_.size() &&
                          highlighted_[static_cast<std::size_t>(id)];
        Draw(*entity, top);
    }
    Flush();
    painter_.restore();
    return stats_;
}

// ---- Entities ----

double Elevation(const host::Entity& entity) {
    if (const auto* p = std::get_if<host::LwPolylineData>(&entity.geometry)) {
        return p->elevation;
    }
    if (const auto* t = std::get_if<host::TextData>(&entity.geometry)) {
        return t->insertion.z;
    }
    if (const auto* c = std::get_if<host::CircleData>(&entity.geometry)) {
        return c->center.z;
    }
    if (const auto* a = std::get_if<host::ArcData>(&entity.geometry)) {
        return a->center.z;
    }
    return 0.0;
}

// Polylines, texts, circles and arcs lie in their object coordinate system.
bool UsesOcs(const host::Entity& entity) {
    return std::holds_alternative<host::LwPolylineData>(entity.geometry) ||
           std::holds_alternative<host::TextData>(entity.geometry) ||
           std::holds_alternative<host::CircleData>(entity.geometry) ||
           std::holds_alternative<host::ArcData>(entity.geometry);
}

void Renderer::Draw(const host::Entity& entity, const Placement& placement) {
    const bool inBlock = placement.layer != nullptr;
    const std::string& layerName = inBlock && entity.layer == "0" ? *placement.layer : entity.layer;
    const LayerStyle& layer = Layer(layerName);
    const bool isInsert = std::holds_alternative<host::InsertData>(entity.geometry);
    // An insert on a layer that is off still shows its pieces on other layers.
    if (layer.frozen || (!layer.shown && !isInsert)) {
        return;
    }
    const QColor color = ColorOf(entity, placement, layer);

    std::optional<Placement> inOcs;
    if (UsesOcs(entity) && !host::IsDefaultNormal(entity.normal)) {
        const Xform ocs = host::OcsToWorld(entity.normal, Elevation(entity));
        inOcs.emplace(placement);
        inOcs->toDevice = host::Compose(placement.toDevice, ocs);
        inOcs->toWorld = host::Compose(placement.toWorld, ocs);
    }
    const Placement& at = inOcs ? *inOcs : placement;

    if (const auto* line = std::get_if<host::LineData>(&entity.geometry)) {
        Segment(host::Plan(line->start), host::Plan(line->end), at, color);
    } else if (const auto* polyline = std::get_if<host::LwPolylineData>(&entity.geometry)) {
        DrawPolyline(*polyline, at, color);
    } else if (const auto* text = std::get_if<host::TextData>(&entity.geometry)) {
        DrawText(*text, at, color);
    } else if (const auto* circle = std::get_if<host::CircleData>(&entity.geometry)) {
        DrawArc(host::Plan(circle->center), circle->radius, 0.0, 2.0 * host::kPi, at, color);
    } else if (const auto* arc = std::get_if<host::ArcData>(&entity.geometry)) {
        double sweep = host::NormalizeAngle(arc->endAngle - arc->startAngle);
        if (sweep == 0.0) {
            sweep = 2.0 * host::kPi;
        }
        DrawArc(host::Plan(arc->center), arc->radius, host::NormalizeAngle(arc->startAngle), sweep,
                at, color);
    } else if (const auto* point = std::get_if<host::PointData>(&entity.geometry)) {
        const Vec2 p = host::Plan(point->position);
        Segment(p, p, at, color);
    } else if (const auto* insert = std::get_if<host::InsertData>(&entity.geometry)) {
        DrawInsert(entity, *insert, placement, color, layerName);
    } else if (const auto* leader = std::get_if<host::LeaderData>(&entity.geometry)) {
        DrawLeader(*leader, at, color);
    } else if (const auto* other = std::get_if<host::OtherData>(&entity.geometry)) {
        if (inBlock && other->type == "ATTDEF") {
            return;  // shown through the references' attributes
        }
        for (const host::DrawnPiece& piece : other->pieces) {
            host::LwPolylineData path;
            path.vertices = piece.vertices;
            path.closed = piece.closed || piece.box;
            DrawPolyline(path, at, color);
        }
        if (!other->block.empty()) {
            DrawBlock(other->block, Xform{}, at, color, layerName);
        }
    }
}

void Renderer::DrawPolyline(const host::LwPolylineData& polyline, const Placement& at,
                            const QColor& color) {
    const auto& v = polyline.vertices;
    if (v.size() == 1) {
        Segment({v[0].x, v[0].y}, {v[0].x, v[0].y}, at, color);
        return;
    }
    const std::size_t count = v.size() < 2 ? 0 : polyline.closed ? v.size() : v.size() - 1;
    const double widthScale = std::sqrt(std::fabs(at.toDevice.Det()));
    for (std::size_t i = 0; i < count; ++i) {
        const host::LwVertex& p = v[i];
        const host::LwVertex& q = v[(i + 1) % v.size()];
        const Vec2 a{p.x, p.y};
        const Vec2 b{q.x, q.y};
        const bool ownWidths = p.startWidth != 0.0 || p.endWidth != 0.0;
        const double w0 = (ownWidths ? p.startWidth : polyline.constantWidth) * widthScale;
        const double w1 = (ownWidths ? p.endWidth : polyline.constantWidth) * widthScale;
        if (p.bulge == 0.0 || a == b) {
            if (std::max(w0, w1) < kMinDrawnWidth) {
                Segment(a, b, at, color);
                continue;
            }
            // A wide straight piece: the quadrilateral tapering from w0 to w1.
            const Vec2 da = at.toDevice.Apply(a);
            const Vec2 db = at.toDevice.Apply(b);
            const double length = host::Length(db - da);
            if (length == 0.0) {
                continue;
            }
            const Vec2 n{-(db.y - da.y) / length, (db.x - da.x) / length};
            Fill(QPolygonF({QPointF(da.x + n.x * w0 / 2, da.y + n.y * w0 / 2),
                            QPointF(db.x + n.x * w1 / 2, db.y + n.y * w1 / 2),
                            QPointF(db.x - n.x * w1 / 2, db.y - n.y * w1 / 2),
                            QPointF(da.x - n.x * w0 / 2, da.y - n.y * w0 / 2)}),
                 color);
            continue;
        }
        // The bulge is tan(sweep / 4); the arc runs counter-clockwise from the start for a
        // positive bulge and from the end for a negative one.
        const Vec2 chord = b - a;
        const Vec2 left{-chord.y, chord.x};
        const Vec2 center = (a + b) * 0.5 + left * ((1.0 - p.bulge * p.bulge) / (4.0 * p.bulge));
        const double radius =
            host::Length(chord) * (1.0 + p.bulge * p.bulge) / (4.0 * std::fabs(p.bulge));
        const double sweep = 4.0 * std::atan(std::fabs(p.bulge));
        const Vec2 from = p.bulge > 0.0 ? a : b;
        const double start = std::atan2(from.y - center.y, from.x - center.x);
        if (std::max(w0, w1) < kMinDrawnWidth) {
            DrawArc(center, radius, host::NormalizeAngle(start), sweep, at, color);
            continue;
        }
        // A wide arc: stroked with its mean width.
        painter_.save();
        QPen pen(color, (w0 + w1) / 2.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        painter_.setPen(pen);
        const int n = std::clamp(static_cast<int>(std::ceil(sweep * 16.0 / host::kPi)), 4, 256);
        QPolygonF path;
        for (int k = 0; k <= n; ++k) {
            const double angle = start + sweep * k / n;
            const Vec2 d = at.toDevice.Apply(
                Vec2{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
            path << QPointF(d.x, d.y);
        }
        painter_.drawPolyline(path);
        painter_.restore();
        stats_.segments += static_cast<std::size_t>(n);
    }
}

void Renderer::DrawText(const host::TextData& text, const Placement& at, const QColor& color) {
    const auto box = host::TextBox(text);
    const Vec2 d0 = at.toDevice.Apply(box[0]);
    const Vec2 d1 = at.toDevice.Apply(box[1]);
    const Vec2 d3 = at.toDevice.Apply(box[3]);
    if (!IsFinite(d0) || !IsFinite(d1) || !IsFinite(d3)) {
        return;
    }
    const Vec2 along = d1 - d0;
    Vec2 up = d3 - d0;
    const double height = host::Length(up);
    const double width = host::Length(along);
    if (height == 0.0 || width == 0.0) {
        return;
    }
    // Texts wholly outside the viewport are skipped before any glyph work.
    const Vec2 d2 = d1 + up;
    const double minX = std::min({d0.x, d1.x, d2.x, d3.x});
    const double maxX = std::max({d0.x, d1.x, d2.x, d3.x});
    const double minY = std::min({d0.y, d1.y, d2.y, d3.y});
    const double maxY = std::max({d0.y, d1.y, d2.y, d3.y});
    if (maxX < clipLeft_ || minX > clipRight_ || maxY < clipTop_ || minY > clipBottom_) {
        return;
    }
    if (height < kGreekingHeight) {
        const Vec2 middle = d0 + up * 0.5;
        DeviceSegment({middle.x, middle.y}, {middle.x + along.x, middle.y + along.y}, color,
                      at.highlighted);
        return;
    }
    auto known = textLayouts.known.find(text.text);
    if (known == textLayouts.known.end()) {
        known =
            textLayouts.known.emplace(text.text, LayOut(DisplayText(text.text), font_, metrics_))
                .first;
    }
    const double natural = known->second.natural;
    const double fontHeight = metrics_.ascent() + metrics_.descent();
    if (!(natural > 0.0) || !(fontHeight > 0.0)) {
        return;
    }
    if (text.oblique != 0.0 && std::fabs(text.oblique) < host::kPi / 2.0) {
        up = up + along * (std::tan(text.oblique) * height / width);
    }
    // Layout coordinates (x along the baseline, y down, baseline at 0) onto the box: the font's
    // whole height, descent included, spans the box, so kanji fill it and digits sit in its
    // middle.
    const Vec2 baseline = d0 + up * (metrics_.descent() / fontHeight);
    DeferredText deferred;
    deferred.transform = QTransform(along.x / natural, along.y / natural, -up.x / fontHeight,
                                    -up.y / fontHeight, baseline.x, baseline.y);
    deferred.glyphs = known->second.glyphs;
    deferred.color = color;
    deferred.highlighted = at.highlighted;
    texts_.push_back(std::move(deferred));
    if (at.highlighted) {
        const QPointF c0(d0.x, d0.y);
        const QPointF c1(d1.x, d1.y);
        const QPointF c2(d2.x, d2.y);
        const QPointF c3(d3.x, d3.y);
        DeviceSegment(c0, c1, color, true);
        DeviceSegment(c1, c2, color, true);
        DeviceSegment(c2, c3, color, true);
        DeviceSegment(c3, c0, color, true);
    }
}

void Renderer::DrawInsert(const host::Entity& entity, const host::InsertData& insert,
                          const Placement& at, const QColor& color, const std::string& layer) {
    DrawBlock(insert.block, host::ReferenceXform(drawing_, entity), at, color, layer);
}

void Renderer::DrawBlock(const std::string& name, const Xform& reference, const Placement& at,
                         const QColor& color, const std::string& layer) {
    if (at.depth >= host::kMaxNesting) {
        return;
    }
    const host::BlockDef* block = Block(name);
    if (block == nullptr ||
        std::find(insertChain_.begin(), insertChain_.end(), block->key) != insertChain_.end()) {
        return;  // a block that holds a reference to itself would never end
    }
    if (reference.Det() == 0.0 || !std::isfinite(reference.Det())) {
        return;
    }
    Placement inner = at;
    inner.toDevice = host::Compose(at.toDevice, reference);
    inner.toWorld = host::Compose(at.toWorld, reference);
    inner.depth = at.depth + 1;
    inner.layer = &layer;
    inner.byBlock = color;
    // A reference smaller than a pixel is a dot: its pieces would light the same pixel or two.
    // Under a layer that is off, the pieces decide themselves.
    const host::Box2 bounds = drawing_.BlockBounds(block->key);
    if (!bounds.IsEmpty() && Layer(layer).shown) {
        double minX = std::numeric_limits<double>::infinity();
        double minY = minX;
        double maxX = -minX;
        double maxY = -minX;
        for (const Vec2 corner : {bounds.min, Vec2{bounds.max.x, bounds.min.y}, bounds.max,
                                  Vec2{bounds.min.x, bounds.max.y}}) {
            const Vec2 d = inner.toDevice.Apply(corner);
            minX = std::min(minX, d.x);
            maxX = std::max(maxX, d.x);
            minY = std::min(minY, d.y);
            maxY = std::max(maxY, d.y);
        }
        if (maxX - minX < 1.0 && maxY - minY < 1.0) {
            const QPointF middle((minX + maxX) / 2.0, (minY + maxY) / 2.0);
            DeviceSegment(middle, middle, color, at.highlighted);
            return;
        }
    }
    insertChain_.push_back(block->key);
    for (const host::ObjectId id : block->entities) {
        const host::Entity* piece = drawing_.Find(id);
        if (piece != nullptr && !piece->erased) {
            Draw(*piece, inner);
        }
    }
    insertChain_.pop_back();
}

void Renderer::DrawLeader(const host::LeaderData& leader, const Placement& at,
                          const QColor& color) {
    const auto& v = leader.vertices;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        Segment(host::Plan(v[i]), host::Plan(v[i + 1]), at, color);
    }
    const double size = leader.arrowSize * leader.dimScale;
    if (!leader.arrowHead || !(size > 0.0) || v.size() < 2 ||
        text::EqualsIgnoringAsciiCase(leader.arrowBlock, "_NONE")) {
        return;
    }
    // The closed filled arrow, as the host's selection model has it: size long, size / 3 wide.
    const Vec2 tip = host::Plan(v[0]);
    const Vec2 back = tip - host::Plan(v[1]);
    const double length = host::Length(back);
    if (length == 0.0) {
        return;
    }
    const Vec2 dir = back * (1.0 / length);
    const Vec2 base = tip - dir * size;
    const Vec2 side = Vec2{-dir.y, dir.x} * (size / 6.0);
    const Vec2 p0 = at.toDevice.Apply(tip);
    const Vec2 p1 = at.toDevice.Apply(base + side);
    const Vec2 p2 = at.toDevice.Apply(base - side);
    Fill(QPolygonF({QPointF(p0.x, p0.y), QPointF(p1.x, p1.y), QPointF(p2.x, p2.y)}), color);
}

// ---- Curves ----

void Renderer::DrawArc(Vec2 center, double radius, double start, double sweep, const Placement& at,
                       const QColor& color) {
    if (!(radius > 0.0) || !std::isfinite(radius)) {
        return;
    }
    const double deviceRadius = radius * MaxStretch(at.toDevice);
    if (deviceRadius < 0.5) {
        const Vec2 p = at.toDevice.Apply(center);
        DeviceSegment({p.x, p.y}, {p.x, p.y}, color, at.highlighted);
        return;
    }
    const double step = StepFor(deviceRadius);
    const auto segmentsFor = [&](double angle) {
        return std::clamp(static_cast<int>(std::ceil(angle / step)), 1, kMaxCurveSegments);
    };
    if (sweep / step <= 512.0 || !at.toDevice.IsSimilarity()) {
        Flatten(center, radius, start, start + sweep, segmentsFor(sweep), at, color);
        return;
    }
    // A large circle: only the angles under the viewport are flattened. The viewport is a convex
    // quadrilateral in block coordinates; seen from the centre it spans less than half a turn
    // when the centre lies outside it, and nothing of the curve shows when it lies wholly inside
    // the circle.
    const Xform toBlock = [&] {
        const Xform& m = at.toDevice;
        const double det = m.Det();
        Xform inverse;
        inverse.a = m.d / det;
        inverse.b = -m.b / det;
        inverse.c = -m.c / det;
        inverse.d = m.a / det;
        inverse.tx = -(inverse.a * m.tx + inverse.b * m.ty);
        inverse.ty = -(inverse.c * m.tx + inverse.d * m.ty);
        return inverse;
    }();
    const Vec2 corners[] = {
        toBlock.Apply(Vec2{clipLeft_, clipTop_}), toBlock.Apply(Vec2{clipRight_, clipTop_}),
        toBlock.Apply(Vec2{clipRight_, clipBottom_}), toBlock.Apply(Vec2{clipLeft_, clipBottom_})};
    bool allInside = true;
    for (const Vec2& corner : corners) {
        allInside = allInside && host::Length(corner - center) < radius;
    }
    if (allInside) {
        return;
    }
    const std::vector<Vec2> quad(std::begin(corners), std::end(corners));
    if (host::PointInPolygon(center, quad)) {
        Flatten(center, radius, start, start + sweep, segmentsFor(sweep), at, color);
        return;
    }
    const Vec2 middle = (corners[0] + corners[2]) * 0.5;
    const double reference = std::atan2(middle.y - center.y, middle.x - center.x);
    double low = 0.0;
    double high = 0.0;
    for (const Vec2& corner : corners) {
        const double angle = std::remainder(
            std::atan2(corner.y - center.y, corner.x - center.x) - reference, 2.0 * host::kPi);
        low = std::min(low, angle);
        high = std::max(high, angle);
    }
    low += reference;
    high += reference;
    for (int turn = -1; turn <= 2; ++turn) {
        const double from = std::max(start, low + turn * 2.0 * host::kPi);
        const double to = std::min(start + sweep, high + turn * 2.0 * host::kPi);
        if (from < to) {
            Flatten(center, radius, from, to, segmentsFor(to - from), at, color);
        }
    }
}

void Renderer::Flatten(Vec2 center, double radius, double from, double to, int segments,
                       const Placement& at, const QColor& color) {
    // The points step round by a fixed rotation instead of a sine and cosine each; the drift over
    // kMaxCurveSegments steps stays far below a pixel, and the last point is exact.
    const double step = (to - from) / segments;
    const Turn& turn = TurnBy(step);
    const double turnCos = turn.cosine;
    const double turnSin = turn.sine;
    const double startCosine = from == 0.0 ? 1.0 : std::cos(from);
    const double startSine = from == 0.0 ? 0.0 : std::sin(from);
    const bool fullTurn = to - from == 2.0 * host::kPi;
    double cosine = startCosine;
    double sine = startSine;
    Vec2 previous = at.toDevice.Apply(Vec2{center.x + radius * cosine, center.y + radius * sine});
    LineBatch& batch = Batch(color, at.highlighted);
    for (int k = 1; k <= segments; ++k) {
        if (k == segments) {
            // The end exactly, so closed curves close.
            cosine = fullTurn ? startCosine : std::cos(to);
            sine = fullTurn ? startSine : std::sin(to);
        } else {
            const double nextCosine = cosine * turnCos - sine * turnSin;
            sine = sine * turnCos + cosine * turnSin;
            cosine = nextCosine;
        }
        const Vec2 next =
            at.toDevice.Apply(Vec2{center.x + radius * cosine, center.y + radius * sine});
        AddSegment(batch, {previous.x, previous.y}, {next.x, next.y});
        previous = next;
    }
}

double Renderer::StepFor(double deviceRadius) {
    if (!(deviceRadius > kCurveTolerance)) {
        return host::kPi / 2.0;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &deviceRadius, sizeof bits);
    CurveStep& known = steps_[(bits ^ (bits >> 29)) % std::size(steps_)];
    if (!(known.radius == deviceRadius)) {
        known = {deviceRadius, 2.0 * std::acos(1.0 - kCurveTolerance / deviceRadius)};
    }
    return known.step;
}

const Renderer::Turn& Renderer::TurnBy(double step) {
    // Circles of a drawing come in few sizes, so a few steps serve most curves.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &step, sizeof bits);
    Turn& turn = turns_[(bits ^ (bits >> 29)) % std::size(turns_)];
    if (!(turn.step == step)) {
        turn = {step, std::cos(step), std::sin(step)};
    }
    return turn;
}

// ---- Pens, batches, painting ----

void Renderer::Segment(Vec2 a, Vec2 b, const Placement& at, const QColor& color) {
    const Vec2 da = at.toDevice.Apply(a);
    const Vec2 db = at.toDevice.Apply(b);
    DeviceSegment({da.x, da.y}, {db.x, db.y}, color, at.highlighted);
}

void Renderer::DeviceSegment(QPointF a, QPointF b, const QColor& color, bool dashed) {
    AddSegment(Batch(color, dashed), a, b);
}

void Renderer::AddSegment(LineBatch& batch, QPointF a, QPointF b) {
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
        !std::isfinite(b.y())) {
        return;
    }
    const auto inside = [&](QPointF p) {
        return p.x() >= clipLeft_ && p.x() <= clipRight_ && p.y() >= clipTop_ &&
               p.y() <= clipBottom_;
    };
    if (!(inside(a) && inside(b)) && !Clip(clipLeft_, clipTop_, clipRight_, clipBottom_, a, b)) {
        return;
    }
    if (a == b) {
        batch.points.push_back(a);  // a zero-length line draws nothing; a dot does
    } else {
        batch.lines.emplace_back(a, b);
    }
    ++stats_.segments;
}

void Renderer::Fill(const QPolygonF& polygon, const QColor& color) {
    const QRectF bounds = polygon.boundingRect();
    if (bounds.right() < clipLeft_ || bounds.left() > clipRight_ || bounds.bottom() < clipTop_ ||
        bounds.top() > clipBottom_) {
        return;
    }
    // A fill reaching far beyond the viewport is clipped by the painter; its size is bounded by
    // the drawing's own numbers, which the view keeps finite.
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(color);
    painter_.drawPolygon(polygon);
    painter_.restore();
}

LineBatch& Renderer::Batch(const QColor& color, bool dashed) {
    const PenKey key{color.rgba(), dashed};
    if (lastBatch_ < batchCount_ && batches_[lastBatch_].pen == key) {
        return batches_[lastBatch_];
    }
    for (std::size_t i = 0; i < batchCount_; ++i) {
        if (batches_[i].pen == key) {
            lastBatch_ = i;
            return batches_[i];
        }
    }
    if (batchCount_ == batches_.size()) {
        batches_.emplace_back();
    }
    lastBatch_ = batchCount_++;
    batches_[lastBatch_].pen = key;
    return batches_[lastBatch_];
}

void Renderer::Flush() {
    // Plain pens go straight into an image's pixels when the painter would put them there one
    // for one; the painter's per-line set-up costs more than the pixels on a full view.
    std::optional<PixelLines> direct = PixelLines::Of(painter_);
    for (std::size_t i = 0; i < batchCount_; ++i) {
        LineBatch& batch = batches_[i];
        if (direct && !batch.pen.dashed && qAlpha(batch.pen.color) == 255) {
            for (const QLineF& line : batch.lines) {
                direct->Line(line.p1(), line.p2(), batch.pen.color);
            }
            for (const QPointF& point : batch.points) {
                direct->Point(point, batch.pen.color);
            }
            continue;
        }
        QPen pen{QColor::fromRgba(batch.pen.color)};
        pen.setCosmetic(true);
        pen.setWidthF(batch.pen.dashed ? 1.0 : 0.0);
        if (batch.pen.dashed) {
            pen.setDashPattern({4.0, 3.0});
        }
        painter_.setPen(pen);
        if (!batch.lines.empty()) {
            painter_.drawLines(batch.lines.data(), static_cast<int>(batch.lines.size()));
        }
        if (!batch.points.empty()) {
            painter_.drawPoints(batch.points.data(), static_cast<int>(batch.points.size()));
        }
    }
    for (std::size_t i = 0; i < batchCount_; ++i) {
        batches_[i].lines.clear();
        batches_[i].points.clear();
    }
    batchCount_ = 0;
    painter_.setFont(font_);
    for (const DeferredText& text : texts_) {
        painter_.setTransform(text.transform);
        painter_.setPen(text.color);
        for (const QGlyphRun& run : text.glyphs) {
            painter_.drawGlyphRun(QPointF(0.0, 0.0), run);
        }
        ++stats_.texts;
    }
    painter_.resetTransform();
    texts_.clear();
}

// ---- Tables ----

const LayerStyle& Renderer::Layer(const std::string& name) {
    if (lastLayerName_ != nullptr && *lastLayerName_ == name) {
        return *lastLayer_;
    }
    auto found = layers_.find(name);
    if (found == layers_.end()) {
        LayerStyle style;
        if (const host::LayerDef* layer = drawing_.FindLayer(name)) {
            style.shown = layer->color >= 0;
            style.frozen = (layer->flags & 1) != 0;
            const int color = std::abs(layer->color);
            style.color = color >= 1 && color <= 255 ? color : 7;
        }
        found = layers_.emplace(name, style).first;
    }
    lastLayerName_ = &found->first;
    lastLayer_ = &found->second;
    return found->second;
}

const host::BlockDef* Renderer::Block(const std::string& name) {
    auto found = blocks_.find(name);
    if (found == blocks_.end()) {
        found = blocks_.emplace(name, drawing_.FindBlock(name)).first;
    }
    return found->second;
}

QColor Renderer::ColorOf(const host::Entity& entity, const Placement& at,
                         const LayerStyle& layer) const {
    if (entity.color == 256) {
        return palette_[layer.color];
    }
    if (entity.color == 0) {
        return at.byBlock;
    }
    return palette_[entity.color >= 1 && entity.color <= 255 ? entity.color : 7];
}

}  // namespace

RenderStats RenderDrawing(QPainter& painter, const host::Drawing& drawing,
                          const ViewTransform& view, const RenderOptions& options) {
    return Renderer(painter, drawing, view, options).Run();
}

}  // namespace qt
