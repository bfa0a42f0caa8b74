// Draws a host drawing's model space with QPainter onto any paint device (a widget, a QImage, a
// printer): lines, polylines with bulges as arcs and widths, circles, arcs, points, texts rotated
// and aligned by every alignment code (Japanese included), leaders with arrows, block references
// (recursively, with a depth limit and a guard against a block inserting itself) and the kept
// entities of a file, as a path through the points the host gives them.
//
// The CAD y axis points up. Only the entities the view's box meets are looked at (the drawing's
// spatial index), lines are batched per pen, and plain one-pixel pens go straight into a 32-bit
// image's pixels (pixel_lines.h) when the painter would put them there unchanged; curves are
// flattened to a fraction of a pixel and only over their visible part, texts are laid out once
// per content and kept between frames, and texts smaller than a few pixels are drawn as a bar: a
// full view of 100,000 segments on 1920 x 1080 took 11 ms of CPU on the (busy) build machine, a
// view of a hundredth of them 1.2 ms (bench/render_bench.cpp).
//
// Texts fill the host's text box (host/text_extents.h) exactly, so that what is drawn is what a
// pick or a crossing window takes: the glyphs are stretched along the baseline to the box's
// width, and the font's height (ascent and descent) spans the box's height. Layers that are off or
// frozen are not drawn; ByLayer and ByBlock colours and layer 0 inside blocks follow the CAD
// program's rules. Linetypes and lineweights are not drawn.
//
// Needs a QGuiApplication (fonts) and runs on its thread.
#pragma once

#include <QColor>
#include <cstddef>
#include <span>

#include "host/model/drawing.h"
#include "ui/qt/render/view_transform.h"

class QPainter;

namespace qt {

struct RenderOptions {
    QColor background = Qt::white;
    bool fillBackground = true;
    bool antialiasing = false;  // of lines and curves; glyphs are always smoothed
    // Model-space entities drawn dashed, as a selection in progress shows.
    std::span<const host::ObjectId> highlighted;
};

struct RenderStats {
    std::size_t entities = 0;  // model-space entities the view's box met
    std::size_t segments = 0;  // straight pieces handed to the painter, curves' included
    std::size_t texts = 0;     // texts drawn with glyphs
};

// Draws the drawing as view shows it into the painter's whole viewport (view.Viewport() pixels
// from the painter's origin). The painter's state is restored afterwards.
RenderStats RenderDrawing(QPainter& painter, const host::Drawing& drawing,
                          const ViewTransform& view, const RenderOptions& options = {});

}  // namespace qt
