// The drawing canvas: cached rendering, view changes, the cursor, and prompts in nested loops.
#include "ui/qt/drawing_view.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "host/model/primitives.h"
#include "host/model/sysvars.h"
#include "host/selection/selection.h"
#include "ui/qt/render/drawing_renderer.h"
#include "ui/qt/ui_texts.h"

namespace qt {
namespace {

// A press that moves less than this is a click, not a drag.
constexpr double kDragPixels = 4.0;
// Half the length of each cross-hair arm, in device pixels.
constexpr double kCrossHalf = 10.0;
// One wheel notch zooms by this factor.
constexpr double kWheelZoom = 1.25;
// Changes made while no event reaches the view (an operation's edits) show within this time.
constexpr int kRevisionPollMs = 100;
// A block placed at the cursor is drawn with at most this many pieces, to keep the cursor quick.
constexpr std::size_t kPreviewPieces = 20000;
// Half the size of a snap marker, in device pixels; each symbol is drawn within this distance of
// the snap point.
constexpr double kSnapMarkerHalf = 6.0;
const QColor kSnapMarkerColor(220, 120, 0);

const QColor kBackground(Qt::white);

// A missing or non-real variable throws AutomationError, which gives the fallback, so painting and
// picking carry on with a default.
double VariableReal(const host::Drawing& drawing, const char* name, double fallback) {
    try {
        return host::ToReal(drawing.Variables().Get(name).value);
    } catch (const cad::AutomationError&) {
        return fallback;
    }
}

}  // namespace

// Lives on Ask's stack for one prompt. The answer starts as Esc, and Answer sets it and quits the
// nested loop that loop points to.
struct DrawingView::Pending {
    host::InputRequest request;
    host::InputAnswer answer = host::Esc{};
    bool answered = false;
    QEventLoop* loop = nullptr;
};

// The view starts with an empty drawing, so drawing_ is never null; SetDrawing also refuses null.
DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);  // the cross-hair is drawn
    // Every paint covers the whole widget, either with the cached image or with a background fill,
    // so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    drawing_ = std::make_shared<host::Drawing>();
    revisionTimer_.setInterval(kRevisionPollMs);
    // Edits made by an operation while a prompt waits reach no event of this widget, so the
    // revision is polled instead.
    connect(&revisionTimer_, &QTimer::timeout, this, &DrawingView::CheckRevision);
    revisionTimer_.start();
}

// A prompt still waiting ends with Esc; Ask notices the view is gone and touches nothing of it.
DrawingView::~DrawingView() {
    CancelPrompt();
}

bool DrawingView::SetDrawing(std::shared_ptr<host::Drawing> drawing) {
    // While a prompt waits, its nested loop and highlights belong to the current drawing, so it
    // cannot be swapped.
    if (pending_ != nullptr || !drawing) {
        return false;
    }
    drawing_ = std::move(drawing);
    cacheValid_ = false;
    highlighted_.clear();
    ClearSelection();
    // The screen size is stored before the fit, so SCREENSIZE and the view agree. seenRevision_ is
    // taken afterwards, so CheckRevision does not count the view's own changes as edits.
    StoreScreenSize();
    ZoomExtents();
    seenRevision_ = drawing_->Revision();
    update();
    return true;
}

// ---- The view ----

ViewTransform DrawingView::View() const {
    // VIEWCTR missing or not a point gives the origin.
    const cad::Point3 center = [&] {
        try {
            return host::ToPoint(drawing_->Variables().Get("VIEWCTR").value);
        } catch (const cad::AutomationError&) {
            return cad::Point3{};
        }
    }();
    // VIEWSIZE is the view's height in drawing units; when it is missing, 1.0 is used.
    return ViewTransform::FromViewSize({center.x, center.y},
                                       VariableReal(*drawing_, "VIEWSIZE", 1.0), QSizeF(size()));
}

void DrawingView::SetView(const ViewTransform& view) {
    // The revision before the change goes out with ViewStored, so a listener can tell this view
    // change apart from an edit.
    const std::uint64_t before = drawing_->Revision();
    try {
        drawing_->SetView({view.Center().x, view.Center().y, 0.0}, view.ViewHeight());
    } catch (const cad::AutomationError&) {
        return;  // a view beyond the numbers' range is not taken
    }
    emit ViewStored(before);
    update();
}

void DrawingView::ZoomExtents() {
    const host::Box2 extents = drawing_->ModelExtents();
    // An empty drawing has no extents to fit, so the current view stays.
    if (extents.IsEmpty()) {
        return;
    }
    SetView(ViewTransform::Fit(extents, QSizeF(size())));
}

void DrawingView::Hold(bool held) {
    held_ = held;
    // When let go, a size change postponed while held is stored first. CheckRevision then catches
    // edits made meanwhile, since its polling was skipped while held.
    if (!held_) {
        if (screenSizeDue_) {
            screenSizeDue_ = false;
            StoreScreenSize();
        }
        CheckRevision();
    }
    update();
}

void DrawingView::StoreScreenSize() {
    // While held, the drawing is not touched; Hold(false) stores the size later.
    if (held_) {
        screenSizeDue_ = true;
        return;
    }
    const std::uint64_t before = drawing_->Revision();
    // Clamped to at least 1, so a collapsed widget never stores a zero width or height.
    drawing_->SetScreenSize(std::max(1, width()), std::max(1, height()));
    emit ViewStored(before);
}

void DrawingView::CheckRevision() {
    if (!held_ && drawing_->Revision() != seenRevision_) {
        seenRevision_ = drawing_->Revision();
        // What an undo or an operation erased is no longer selected.
        const std::size_t selected = selection_.size();
        // Ids whose entity is gone or erased are removed from the selection.
        std::erase_if(selection_, [&](host::ObjectId id) {
            const host::Entity* entity = drawing_->Find(id);
            return entity == nullptr || entity->erased;
        });
        if (selection_.size() != selected) {
            // While a prompt waits, highlighted_ shows the prompt's own choice and is left alone;
            // Ask copies selection_ back into it when the prompt ends.
            if (pending_ == nullptr) {
                highlighted_ = selection_;
                cacheValid_ = false;
            }
            emit SelectionChanged();
        }
        emit RevisionChanged();
        update();
    }
}

// ---- Painting ----

void DrawingView::RenderCache(const ViewTransform& view) {
    // The image is sized in device pixels. For example, a 400×300 widget at ratio 2 gives an
    // 800×600 image, and setDevicePixelRatio makes drawImage at (0,0) cover the widget exactly. It
    // is reallocated only when that size changes.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (cache_.size() != pixels) {
        cache_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(ratio);
    }
    QPainter painter(&cache_);
    RenderOptions options;
    options.background = kBackground;
    options.highlighted = highlighted_;
    RenderDrawing(painter, *drawing_, view, options);
    // The view and revision the image was drawn for are recorded, so paintEvent can tell when it
    // is stale.
    cacheView_ = view;
    cacheRevision_ = drawing_->Revision();
    cacheValid_ = true;
}

void DrawingView::paintEvent(QPaintEvent*) {
    // While held, only the last image is shown and the drawing is never read. The fill covers the
    // widget when there is no image yet or the image is smaller.
    if (held_) {
        QPainter painter(this);
        painter.fillRect(rect(), kBackground);
        if (!cache_.isNull()) {
            painter.drawImage(QPointF(0.0, 0.0), cache_);
        }
        return;
    }
    // While the drawing is dragged it is drawn at the dragged place, the part coming into the
    // window included; the view itself is stored on release.
    const ViewTransform view = panning_ ? View().PannedBy(panDelta_) : View();
    QPainter painter(this);
    // The image is re-rendered only when it was invalidated, or when the centre, scale, viewport
    // or revision differ. Moving the cursor alone repaints just the overlay on the cached image,
    // while each pan step changes the centre and re-renders.
    const bool sameView = cacheView_.Center() == view.Center() &&
                          cacheView_.PixelsPerUnit() == view.PixelsPerUnit() &&
                          cacheView_.Viewport() == view.Viewport();
    if (!cacheValid_ || !sameView || cacheRevision_ != drawing_->Revision()) {
        RenderCache(view);
    }
    painter.drawImage(QPointF(0.0, 0.0), cache_);
    DrawOverlay(painter, view);
}

void DrawingView::DrawOverlay(QPainter& painter, const ViewTransform& view) const {
    // leaveEvent clears cursor_, so nothing is overlaid while the pointer is outside.
    if (!cursor_) {
        return;
    }
    const QPointF at = *cursor_;
    const std::optional<host::RequestKind> kind = PromptKind();
    // The selection window being drawn: blue and solid for a window, green and dashed for a
    // crossing one, as CAD programs show them.
    if ((!kind || kind == host::RequestKind::Selection) && windowCorner_ &&
        (dragging_ ? QLineF(*windowCorner_, at).length() > kDragPixels : true)) {
        // For example, with the corner at x 100, a cursor at 150 shows a window and one at 50 a
        // crossing. The mouse handlers use the same x test.
        const bool window = at.x() >= windowCorner_->x();
        const QColor edge = window ? QColor(0, 80, 220) : QColor(0, 150, 60);
        QPen pen(edge);
        pen.setStyle(window ? Qt::SolidLine : Qt::DashLine);
        painter.setPen(pen);
        QColor fill = edge;
        fill.setAlpha(40);
        painter.setBrush(fill);
        painter.drawRect(QRectF(*windowCorner_, at).normalized());
        painter.setBrush(Qt::NoBrush);
    }
    // A dashed line from the prompt's base point to the cursor.
    if (pending_ != nullptr && pending_->request.basePoint) {
        painter.setPen(QPen(QColor(90, 90, 90), 0, Qt::DashLine));
        painter.drawLine(view.ToDevice(host::Plan(*pending_->request.basePoint)), at);
    }
    if (pending_ != nullptr && pending_->request.insertion) {
        DrawInsertPreview(painter, view, *pending_->request.insertion, at);
    }
    DrawSnapMarker(painter, view);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(QPointF(at.x() - kCrossHalf, at.y()), QPointF(at.x() + kCrossHalf, at.y()));
    painter.drawLine(QPointF(at.x(), at.y() - kCrossHalf), QPointF(at.x(), at.y() + kCrossHalf));
    // The pick box shows when no prompt waits or when one asks for objects. With PICKBOX at its
    // default of 3, it is a 6-pixel square.
    if (!kind || kind == host::RequestKind::Entity || kind == host::RequestKind::Selection) {
        const double half = VariableReal(*drawing_, "PICKBOX", 3.0);
        painter.drawRect(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
    } else if (kind == host::RequestKind::Point && pending_->request.snaps &&
               host::RunningSnapModes(*drawing_) != 0) {
        // The aperture box: what lies within it is snapped to.
        const double half = VariableReal(*drawing_, "APERTURE", 10.0);
        // The aperture shows only when the prompt allows snaps and some running snap mode is set.
        painter.drawRect(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
    }
}

void DrawingView::DrawInsertPreview(QPainter& painter, const ViewTransform& view,
                                    const host::InsertPreview& preview, QPointF at) const {
    // A temporary insert of the block at the cursor's drawing point is built, and the host turns
    // it into primitives, as it would for a real insert.
    host::Entity reference;
    reference.geometry = host::InsertData{host::SharedName(preview.block),
                                          DrawingPoint(at),
                                          preview.xScale,
                                          preview.yScale,
                                          preview.zScale,
                                          preview.rotation};
    std::vector<host::Primitive> pieces;
    try {
        pieces = host::PrimitivesOf(*drawing_, reference);
    } catch (const cad::AutomationError&) {
        return;  // the block went away meanwhile
    }
    QPainterPath path;
    const auto to = [&](host::Vec2 p) { return view.ToDevice(p); };
    // At most kPreviewPieces primitives are drawn; any beyond that are left out.
    for (std::size_t i = 0; i < std::min(pieces.size(), kPreviewPieces); ++i) {
        if (const auto* segment = std::get_if<host::Segment>(&pieces[i])) {
            path.moveTo(to(segment->a));
            path.lineTo(to(segment->b));
        } else if (const auto* arc = std::get_if<host::Arc>(&pieces[i])) {
            // About 8 steps per unit of sweep, clamped to 2..64. A sweep of 1.5 gives 12 steps,
            // 0.1 gives 2 and 10 gives 64.
            const int steps = std::clamp(static_cast<int>(arc->sweep * 8.0), 2, 64);
            path.moveTo(to(arc->PointAt(arc->start)));
            for (int k = 1; k <= steps; ++k) {
                path.lineTo(to(arc->PointAt(arc->start + arc->sweep * k / steps)));
            }
        } else {
            const auto& corners = std::get<host::Quad>(pieces[i]).corners;
            path.moveTo(to(corners[0]));
            // k runs up to size(), so the modulo returns to corners[0] and closes the outline;
            // four corners give 0→1→2→3→0.
            for (std::size_t k = 1; k <= corners.size(); ++k) {
                path.lineTo(to(corners[k % corners.size()]));
            }
        }
    }
    painter.setPen(QPen(QColor(90, 90, 90), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// ---- Mouse and keys ----

host::Point3 DrawingView::DrawingPoint(QPointF device) const {
    // Device points map onto the plan, so z is 0.
    const host::Vec2 p = ToDrawing(device);
    return {p.x, p.y, 0.0};
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // A middle press only starts the pan; paintEvent draws the shifted view until release stores
    // it.
    if (event->button() == Qt::MiddleButton) {
        panning_ = true;
        panStart_ = at;
        panDelta_ = {};
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The right button is Enter: it ends a selection, and a point or pick prompt as a bare
        // Enter does.
        AnswerText({});
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // With no prompt, a press opens a corner and starts a drag. A press while a corner is held
    // without a drag closes the window; such a corner is left by a click on empty space.
    if (pending_ == nullptr) {
        // The selection a command started next takes, made as at a selection prompt.
        if (windowCorner_ && !dragging_) {
            const QPointF first = *windowCorner_;
            windowCorner_.reset();
            // Shift takes the objects out instead of adding them.
            ChangeSelection(
                {at.x() >= first.x() ? host::SelectionStep::Window : host::SelectionStep::Crossing,
                 DrawingPoint(first), DrawingPoint(at)},
                event->modifiers().testFlag(Qt::ShiftModifier));
        } else {
            windowCorner_ = at;
            dragging_ = true;
        }
        return;
    }
    switch (pending_->request.kind) {
        case host::RequestKind::Point:
            Answer(host::PointAnswer{DrawingPoint(at), /*clicked=*/true});
            break;
        case host::RequestKind::Entity:
            // A miss is reported, but the point still answers the prompt.
            if (PickedAt(at) == 0) {
                Message(std::string(kNothingPicked));
            }
            Answer(host::PickAnswer{DrawingPoint(at)});
            break;
        case host::RequestKind::Selection:
            // Same corner scheme as with no prompt, but the window becomes a step of the prompt's
            // selection.
            if (windowCorner_ && !dragging_) {
                // The second corner of a window opened by a click on empty space.
                const QPointF first = *windowCorner_;
                windowCorner_.reset();
                AddSelectionStep({at.x() >= first.x() ? host::SelectionStep::Window
                                                      : host::SelectionStep::Crossing,
                                  DrawingPoint(first), DrawingPoint(at)});
            } else {
                windowCorner_ = at;
                dragging_ = true;
            }
            break;
        case host::RequestKind::Text:
            // A text prompt takes no clicks.
            break;
    }
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking is on, so this runs without a button held and the overlay follows the
    // pointer.
    cursor_ = event->position();
    if (panning_) {
        // The offset is measured from the press. A press at (100,100) with the pointer now at
        // (130,90) gives (30,-10).
        panDelta_ = *cursor_ - panStart_;
    }
    const host::Vec2 p = ToDrawing(*cursor_);
    emit CursorMoved(p.x, p.y);
    // While panning, the highlight is not recomputed.
    if (PromptKind() == host::RequestKind::Entity && !panning_) {
        HighlightUnderCursor();
    }
    FindSnapUnderCursor();
    update();
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (event->button() == Qt::MiddleButton && panning_) {
        panning_ = false;
        const QPointF delta = at - panStart_;
        // A middle click without movement stores no view, so no ViewStored is emitted.
        if (delta != QPointF()) {
            SetView(View().PannedBy(delta));
        }
        update();
        return;
    }
    // Only a left release that ends a press which opened a corner is handled from here on.
    if (event->button() != Qt::LeftButton || !dragging_) {
        return;
    }
    dragging_ = false;
    // With no prompt, a drag longer than kDragPixels makes a window or crossing. A short click on
    // an object picks it. A short click on empty space keeps the corner open for a second click.
    if (windowCorner_ && pending_ == nullptr) {
        const QPointF first = *windowCorner_;
        const bool remove = event->modifiers().testFlag(Qt::ShiftModifier);
        const host::Point3 point = DrawingPoint(at);
        if (QLineF(first, at).length() > kDragPixels) {
            windowCorner_.reset();
            ChangeSelection(
                {at.x() >= first.x() ? host::SelectionStep::Window : host::SelectionStep::Crossing,
                 DrawingPoint(first), point},
                remove);
        } else if (PickedAt(at) != 0) {
            windowCorner_.reset();
            ChangeSelection({host::SelectionStep::AtPoint, point, point}, remove);
        }
        update();
        return;
    }
    // Without a selection prompt, a leftover corner is dropped.
    if (!windowCorner_ || pending_ == nullptr ||
        pending_->request.kind != host::RequestKind::Selection) {
        windowCorner_.reset();
        return;
    }
    const QPointF first = *windowCorner_;
    if (QLineF(first, at).length() > kDragPixels) {
        windowCorner_.reset();
        AddSelectionStep(
            {at.x() >= first.x() ? host::SelectionStep::Window : host::SelectionStep::Crossing,
             DrawingPoint(first), DrawingPoint(at)});
        return;
    }
    // A click: what lies under the pick box, or else the first corner of a window.
    const host::Point3 point = DrawingPoint(at);
    // When nothing lies under the pick box, the corner stays open and the next press closes the
    // window.
    if (host::PickAt(*drawing_, point, host::PickAperture(*drawing_), host::EntityFilter{}) != 0) {
        windowCorner_.reset();
        AddSelectionStep({host::SelectionStep::AtPoint, point, point});
    }
    update();
}

// The drawing's own aperture is used, so the pick matches what the host takes. An AutomationError
// gives 0.
host::ObjectId DrawingView::PickedAt(QPointF device) const {
    try {
        return host::PickAt(*drawing_, DrawingPoint(device), host::PickAperture(*drawing_),
                            host::EntityFilter{});
    } catch (const cad::AutomationError&) {
        return 0;  // a view whose numbers the pick box cannot take
    }
}

void DrawingView::HighlightUnderCursor() {
    std::vector<host::ObjectId> under;
    if (cursor_) {
        if (const host::ObjectId id = PickedAt(*cursor_)) {
            under.push_back(id);
        }
    }
    // The image is re-rendered only when the highlighted object actually changes, not on every
    // move over the same one.
    if (under != highlighted_) {
        highlighted_ = std::move(under);
        cacheValid_ = false;
    }
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        ZoomExtents();
        return;
    }
    mousePressEvent(event);  // two quick clicks are two clicks
}

void DrawingView::wheelEvent(QWheelEvent* event) {
    // A notch is 120 units of angleDelta. For example, 240 gives 2 notches and a factor of 1.25² =
    // 1.5625, while -120 gives 0.8.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0.0) {
        SetView(View().ZoomedAt(event->position(), std::pow(kWheelZoom, notches)));
    }
    // The event is accepted even with no vertical notches, so it does not pass on to a parent.
    event->accept();
}

void DrawingView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Esc also clears the selection when no prompt waits. CancelPrompt does nothing when none
        // waits.
        case Qt::Key_Escape:
            windowCorner_.reset();
            dragging_ = false;
            if (pending_ == nullptr) {
                ClearSelection();
            }
            CancelPrompt();
            update();
            return;
        case Qt::Key_F3:
            ToggleRunningSnaps();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // The command line answers with what was typed there; without one, a bare Enter.
            if (isSignalConnected(QMetaMethod::fromSignal(&DrawingView::EnterPressed))) {
                emit EnterPressed();
            } else {
                AnswerText({});
            }
            return;
        default:
            break;
    }
    // Printable characters go to the command line; other keys go to QWidget's default handling.
    if (!event->text().isEmpty() && event->text().front().isPrint()) {
        emit KeyTyped(event->text());
        return;
    }
    QWidget::keyPressEvent(event);
}

void DrawingView::leaveEvent(QEvent*) {
    // With cursor_ cleared, HighlightUnderCursor finds nothing, so a pick prompt's highlight goes
    // away.
    cursor_.reset();
    snap_.reset();
    if (PromptKind() == host::RequestKind::Entity) {
        HighlightUnderCursor();
    }
    update();
}

void DrawingView::resizeEvent(QResizeEvent*) {
    // Both SCREENSIZE and the image depend on the widget's size.
    StoreScreenSize();
    cacheValid_ = false;
}

// ---- Prompts ----

std::optional<host::RequestKind> DrawingView::PromptKind() const {
    if (pending_ == nullptr) {
        return std::nullopt;
    }
    return pending_->request.kind;
}

host::InputAnswer DrawingView::Ask(const host::InputRequest& request) {
    // Only one prompt waits at a time; a nested one is answered Esc at once.
    if (pending_ != nullptr) {
        return host::Esc{};
    }
    // The exchange makes the offer last for this prompt only. On a selection prompt, the first
    // call answers "P" and re-arms the offer with offeredTaken_ set. The next selection prompt
    // then gets "" (Enter) and the selection is cleared. Any other kind of prompt drops the offer
    // and the selection.
    if (std::exchange(offered_, false)) {
        // A command took the selection made before it: its selection prompt gets the keyword
        // Previous and then Enter; any other prompt drops the selection.
        if (request.kind == host::RequestKind::Selection) {
            if (!offeredTaken_) {
                offeredTaken_ = true;
                offered_ = true;
                return host::TextAnswer{"P"};
            }
            offeredTaken_ = false;
            ClearSelection();
            return host::TextAnswer{""};
        }
        offeredTaken_ = false;
        ClearSelection();
    }
    // pending_ points into this stack frame only until the loop returns.
    Pending pending;
    pending.request = request;
    QEventLoop loop;
    pending.loop = &loop;
    pending_ = &pending;
    steps_.clear();
    highlighted_.clear();
    // The host supplies what it has chosen so far, and that is drawn highlighted.
    if (request.kind == host::RequestKind::Selection && chosenSource_) {
        highlighted_ = chosenSource_();
    }
    windowCorner_.reset();
    dragging_ = false;
    cacheValid_ = false;
    if (request.kind == host::RequestKind::Entity) {
        HighlightUnderCursor();
    }
    FindSnapUnderCursor();
    emit PromptChanged(QString::fromStdString(request.prompt));
    update();
    // If the view is destroyed inside the loop, the QPointer becomes null and no member is touched
    // afterwards.
    const QPointer<DrawingView> alive(this);
    // A directly connected slot of PromptChanged may already have called Answer. QEventLoop::quit
    // before exec does not stop a later exec, so the loop is skipped in that case.
    if (!pending.answered) {
        loop.exec();
    }
    if (!alive) {
        return pending.answer;  // the view went away while it waited; its destructor said Esc
    }
    // The prompt's state is reset, and the highlight shows the selection made with no prompt
    // again.
    pending_ = nullptr;
    steps_.clear();
    highlighted_ = selection_;
    windowCorner_.reset();
    snap_.reset();
    cacheValid_ = false;
    emit PromptChanged(QString());
    update();
    return pending.answer;
}

void DrawingView::Answer(const host::InputAnswer& answer) {
    // Only the first answer counts; later calls are ignored.
    if (pending_ == nullptr || pending_->answered) {
        return;
    }
    pending_->answer = answer;
    pending_->answered = true;
    pending_->loop->quit();
}

void DrawingView::AnswerText(const QString& text) {
    if (pending_ == nullptr) {
        return;
    }
    // For a selection prompt, text is read as follows: Enter with no steps ends the selection
    // empty, and Enter after steps answers them. A word with no steps is a keyword, and a word
    // after steps is refused.
    if (pending_->request.kind == host::RequestKind::Selection) {
        if (text.isEmpty() && steps_.empty()) {
            Answer(host::TextAnswer{});  // Enter with nothing chosen: a command's selection ends
        } else if (text.isEmpty()) {
            FinishSelection();
        } else if (steps_.empty()) {
            Answer(host::TextAnswer{text.toStdString()});  // a keyword: ALL, Last, Previous
        } else {
            Message(std::string(kInvalidSelection));
        }
        return;
    }
    Answer(host::TextAnswer{text.toStdString()});
}

void DrawingView::AddSelectionStep(host::SelectionStep step) {
    steps_.push_back(step);
    // Steps here highlight every object they hit. AppendUnique keeps each id in highlighted_ only
    // once.
    const host::EntityFilter all;
    switch (step.kind) {
        case host::SelectionStep::Window:
            host::AppendUnique(highlighted_, host::SelectWindow(*drawing_, step.a, step.b, all));
            break;
        case host::SelectionStep::Crossing:
            host::AppendUnique(highlighted_, host::SelectCrossing(*drawing_, step.a, step.b, all));
            break;
        case host::SelectionStep::AtPoint:
            if (const host::ObjectId id =
                    host::PickAt(*drawing_, step.a, host::PickAperture(*drawing_), all)) {
                host::AppendUnique(highlighted_, {id});
            }
            break;
    }
    cacheValid_ = false;
    update();
}

void DrawingView::FinishSelection() {
    // The answer carries the steps themselves, not the ids highlighted for them.
    Answer(host::SelectionAnswer{steps_});
}

}  // namespace qt

namespace qt {

// ---- The selection made with no prompt waiting ----

std::vector<host::ObjectId> DrawingView::StepObjects(const host::SelectionStep& step) const {
    // Resolves one step for the selection made with no prompt. An AutomationError from any branch
    // gives an empty result.
    const host::EntityFilter all;
    try {
        switch (step.kind) {
            case host::SelectionStep::Window:
                return host::SelectWindow(*drawing_, step.a, step.b, all);
            case host::SelectionStep::Crossing:
                return host::SelectCrossing(*drawing_, step.a, step.b, all);
            case host::SelectionStep::AtPoint:
                if (const host::ObjectId id =
                        host::PickAt(*drawing_, step.a, host::PickAperture(*drawing_), all)) {
                    return {id};
                }
                break;
        }
    } catch (const cad::AutomationError&) {
        // a view whose numbers the pick box cannot take selects nothing
    }
    return {};
}

void DrawingView::ChangeSelection(const host::SelectionStep& step, bool remove) {
    const std::vector<host::ObjectId> found = StepObjects(step);
    if (remove) {
        // Put in a set, so the erase checks each selected id with one lookup.
        const std::unordered_set<host::ObjectId> dropped(found.begin(), found.end());
        std::erase_if(selection_, [&](host::ObjectId id) { return dropped.contains(id); });
    } else {
        host::AppendUnique(selection_, found);
    }
    // Changing the selection withdraws any offer to a command.
    offered_ = false;
    highlighted_ = selection_;
    cacheValid_ = false;
    emit SelectionChanged();
    update();
}

void DrawingView::ClearSelection() {
    offered_ = false;
    // An empty selection emits no signal, though the offer is still withdrawn.
    if (selection_.empty()) {
        return;
    }
    selection_.clear();
    // While a prompt waits, highlighted_ belongs to that prompt and stays.
    if (pending_ == nullptr) {
        highlighted_.clear();
        cacheValid_ = false;
    }
    emit SelectionChanged();
    update();
}

// ---- Object snaps ----

bool DrawingView::RunningSnapsOn() const {
    try {
        // Running snaps are on when the kSnapSuppressed bit of OSMODE is clear. An unreadable
        // OSMODE counts as off.
        return (host::ToInteger(drawing_->GetVariable("OSMODE")) & host::kSnapSuppressed) == 0;
    } catch (const cad::AutomationError&) {
        return false;
    }
}

void DrawingView::ToggleRunningSnaps() {
    if (held_) {
        return;
    }
    // A setting of the user's desk, not an edit: no undo step, and the title stays unmodified.
    const std::uint64_t before = drawing_->Revision();
    // With history off around the toggle it leaves no undo step, and ViewStored marks the revision
    // change as no edit.
    drawing_->SetHistoryOn(false);
    try {
        host::ToggleRunningSnaps(*drawing_);
    } catch (const cad::AutomationError&) {
    }
    drawing_->SetHistoryOn(true);
    emit ViewStored(before);
    // The running modes changed, so the snap at the cursor is looked up again.
    FindSnapUnderCursor();
    emit RunningSnapsChanged(RunningSnapsOn());
    update();
}

void DrawingView::FindSnapUnderCursor() {
    snap_.reset();
    // A snap is looked for only at a point prompt that allows snaps, with the cursor inside and no
    // pan going on.
    if (!cursor_ || pending_ == nullptr || panning_ ||
        pending_->request.kind != host::RequestKind::Point || !pending_->request.snaps) {
        return;
    }
    try {
        snap_ = host::FindSnap(*drawing_, DrawingPoint(*cursor_), host::PixelSize(*drawing_),
                               host::RunningSnapModes(*drawing_), pending_->request.basePoint);
    } catch (const cad::AutomationError&) {
        // no snap where the numbers run out
    }
}

// The symbols CAD programs mark the snap kinds with, about the snap point.
void DrawingView::DrawSnapMarker(QPainter& painter, const ViewTransform& view) const {
    if (!snap_) {
        return;
    }
    const QPointF c = view.ToDevice(host::Plan(snap_->point));
    const double h = kSnapMarkerHalf;
    QPen pen(kSnapMarkerColor, 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Unit offsets are scaled by kSnapMarkerHalf; at(1,1) is c + (6,6).
    const auto at = [&](double dx, double dy) { return c + QPointF(dx * h, dy * h); };
    switch (snap_->kind) {
        case host::SnapKind::Endpoint:
            painter.drawRect(QRectF(at(-1, -1), at(1, 1)));
            break;
        case host::SnapKind::Midpoint:
            painter.drawPolygon(QPolygonF{at(-1, 1), at(1, 1), at(0, -1)});
            break;
        case host::SnapKind::Center:
            painter.drawEllipse(c, h, h);
            break;
        case host::SnapKind::Node:
            painter.drawEllipse(c, h, h);
            painter.drawLine(at(-0.7, -0.7), at(0.7, 0.7));
            painter.drawLine(at(-0.7, 0.7), at(0.7, -0.7));
            break;
        case host::SnapKind::Quadrant:
            painter.drawPolygon(QPolygonF{at(0, -1), at(1, 0), at(0, 1), at(-1, 0)});
            break;
        case host::SnapKind::Intersection:
            painter.drawLine(at(-1, -1), at(1, 1));
            painter.drawLine(at(-1, 1), at(1, -1));
            break;
        case host::SnapKind::Insertion:
            // Two squares overlapping at a corner, drawn as one outline.
            painter.drawPolygon(QPolygonF{at(-1, -1), at(0.2, -1), at(0.2, -0.2), at(1, -0.2),
                                          at(1, 1), at(-0.2, 1), at(-0.2, 0.2), at(-1, 0.2)});
            break;
        case host::SnapKind::Perpendicular:
            // An L-shaped corner, with a small square drawn inside its angle.
            painter.drawPolyline(QPolygonF{at(-1, -1), at(-1, 1), at(1, 1)});
            painter.drawPolyline(QPolygonF{at(-1, 0), at(0, 0), at(0, 1)});
            break;
        case host::SnapKind::Nearest:
            // The vertices go in crossing order, so the polygon draws as an hourglass.
            painter.drawPolygon(QPolygonF{at(-1, -1), at(1, -1), at(-1, 1), at(1, 1)});
            break;
    }
}

}  // namespace qt
