// The drawing window's canvas: the host drawing rendered with QPainter (culled by the drawing's
// spatial index, kept as an image between changes), pan with the middle button, zoom with the
// wheel about the cursor, zoom to extents (middle double-click), a small cross-hair cursor with
// the pick box, and the answers to the host's prompts: points and picks by clicking, window and
// crossing selection by dragging (left to right: window; right to left: crossing), picks one by
// one, Enter or the right button to end a selection, Esc to cancel. While a pick waits, what the
// pick box would take is highlighted; a pick that misses says so in the command line; the block
// an insertion point places follows the cursor. With no prompt waiting the same clicks and drags
// make the selection a command started next takes (Shift takes objects out, Esc clears it). At a
// point prompt the running object snap under the aperture box is marked by its kind's symbol.
//
// A prompt blocks its caller in a nested event loop until the user answers, as a CAD program's
// prompt does; the rest of the program stays responsive meanwhile. The view is kept in the
// drawing's VIEWCTR, VIEWSIZE and SCREENSIZE, so picks by the host use the same pick box.
#pragma once

#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/input/snaps.h"
#include "host/input/user_input.h"
#include "host/model/drawing.h"
#include "ui/qt/render/view_transform.h"

class QEventLoop;

namespace qt {

class DrawingView final : public QWidget {
    Q_OBJECT
  public:
    explicit DrawingView(QWidget* parent = nullptr);
    ~DrawingView() override;

    // Shows another drawing, zoomed to its extents. Refused (false) while a prompt waits.
    bool SetDrawing(std::shared_ptr<host::Drawing> drawing);
    const std::shared_ptr<host::Drawing>& Drawing() const { return drawing_; }

    // While held (a writer reads the drawing on another thread) the view touches nothing of the
    // drawing: it shows its last picture, and a new size is stored once it is let go.
    void Hold(bool held);
    bool Held() const { return held_; }

    // The view as the drawing keeps it, on this widget's size.
    ViewTransform View() const;
    void ZoomExtents();
    void SetView(const ViewTransform& view);

    // ---- Prompts ----
    // Waits for the user's answer in a nested event loop. A second prompt while one waits is
    // answered Esc at once.
    host::InputAnswer Ask(const host::InputRequest& request);
    // Ends the waiting prompt with the answer; nothing when none waits.
    void Answer(const host::InputAnswer& answer);
    void CancelPrompt() { Answer(host::Esc{}); }
    // Text typed at the command line for the waiting prompt: a point or keyword, "" for Enter
    // (which ends a selection).
    void AnswerText(const QString& text);
    bool Prompting() const { return pending_ != nullptr; }
    std::optional<host::RequestKind> PromptKind() const;
    // The steps of the selection being made.
    const std::vector<host::SelectionStep>& SelectionSteps() const { return steps_; }
    // Drawn highlighted: what the selection took, or what a waiting pick would take.
    const std::vector<host::ObjectId>& Highlighted() const { return highlighted_; }
    // Where the objects a host's selection prompt has chosen so far come from; they are drawn
    // highlighted while it waits.
    void SetChosenSource(std::function<std::vector<host::ObjectId>()> source) {
        chosenSource_ = std::move(source);
    }

    // ---- The selection made with no prompt waiting ----
    const std::vector<host::ObjectId>& Selection() const { return selection_; }
    void ClearSelection();
    // The next prompt, when it asks for objects, takes the selection (answered by the keyword
    // Previous, which the caller has made the selection, then Enter); any other prompt drops it.
    void OfferSelection() { offered_ = !selection_.empty(); }
    // The command has ended without asking: the selection stays for the next one.
    void WithdrawSelectionOffer() {
        offered_ = false;
        offeredTaken_ = false;
    }

    // ---- Object snaps ----
    // The snap marked at the cursor while a point prompt waits.
    const std::optional<host::Snap>& SnapShown() const { return snap_; }
    // Running snaps off or on (F3); no edit of the drawing.
    void ToggleRunningSnaps();
    bool RunningSnapsOn() const;

    // A line for the command line (the host's messages and Prompt texts).
    void Message(const std::string& text) { emit MessageShown(QString::fromStdString(text)); }

    // Device point of a drawing point, and back, in this widget.
    QPointF ToDevice(host::Vec2 p) const { return View().ToDevice(p); }
    host::Vec2 ToDrawing(QPointF p) const { return View().ToDrawing(p); }

  signals:
    void PromptChanged(const QString& prompt);  // "" when no prompt waits any more
    void MessageShown(const QString& text);
    void KeyTyped(const QString& text);  // characters for the command line
    void EnterPressed();                 // the command line's text answers (else: bare Enter)
    void CursorMoved(double x, double y);
    // The drawing's view variables were changed by the view itself (not an edit of the drawing);
    // revisionBefore is the drawing's revision just before.
    void ViewStored(std::uint64_t revisionBefore);
    void RevisionChanged();
    void SelectionChanged();
    void RunningSnapsChanged(bool on);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct Pending;

    void StoreScreenSize();
    void CheckRevision();
    void RenderCache(const ViewTransform& view);
    void DrawOverlay(QPainter& painter, const ViewTransform& view) const;
    // The block a point prompt places, drawn at the cursor.
    void DrawInsertPreview(QPainter& painter, const ViewTransform& view,
                           const host::InsertPreview& preview, QPointF at) const;
    void Click(QPointF device);
    void AddSelectionStep(host::SelectionStep step);
    void FinishSelection();
    host::Point3 DrawingPoint(QPointF device) const;
    // What a pick at the device point takes (0: nothing), and that entity highlighted while a
    // pick prompt waits.
    host::ObjectId PickedAt(QPointF device) const;
    void HighlightUnderCursor();
    // The selection with no prompt waiting: one step added, or taken out with Shift.
    void ChangeSelection(const host::SelectionStep& step, bool remove);
    std::vector<host::ObjectId> StepObjects(const host::SelectionStep& step) const;
    void FindSnapUnderCursor();
    void DrawSnapMarker(QPainter& painter, const ViewTransform& view) const;

    std::shared_ptr<host::Drawing> drawing_;
    QImage cache_;
    ViewTransform cacheView_;
    std::uint64_t cacheRevision_ = 0;
    bool cacheValid_ = false;
    bool held_ = false;
    bool screenSizeDue_ = false;  // resized while held
    std::uint64_t seenRevision_ = 0;
    QTimer revisionTimer_;

    Pending* pending_ = nullptr;
    std::vector<host::SelectionStep> steps_;
    std::vector<host::ObjectId> highlighted_;  // a selection's, or the pick's candidate
    std::optional<QPointF> windowCorner_;      // a selection window's first corner
    bool dragging_ = false;                    // the left button is down with a selection prompt
    std::function<std::vector<host::ObjectId>()> chosenSource_;
    std::vector<host::ObjectId> selection_;  // made with no prompt waiting
    bool offered_ = false;                   // the selection answers the next selection prompt
    bool offeredTaken_ = false;              // ... and its keyword was given: Enter is next
    std::optional<host::Snap> snap_;

    bool panning_ = false;
    QPointF panStart_;
    QPointF panDelta_;
    std::optional<QPointF> cursor_;
};

}  // namespace qt
