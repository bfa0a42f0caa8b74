// The palette as a Qt window: a small fixed-size tool window on top of the drawing window, one
// widget per row of the palette model's control table, in its groups and order, with its caption,
// hint, font, enabled, read-only and visible state. The model decides everything; this window
// forwards the user's actions to it and shows what it is told changed.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/palette_form.h"
#include "app/palette_view.h"

class QRadioButton;
class QTabWidget;

namespace qt {

class PaletteWindow final : public QWidget, public app::PaletteView {
    Q_OBJECT
  public:
    // owner: the drawing window the palette stays on top of (none in tests).
    explicit PaletteWindow(QWidget* owner = nullptr);

    // Builds the controls of form's table and shows their state; once, before form.FormCreate()
    // (whose changes the window then mirrors). The form must outlive the window's use of it.
    void Build(app::TForm1& form);

    // The widget of a control by name, nullptr for none; a radio group's item by index.
    QWidget* ControlWidget(std::string_view name) const;
    QRadioButton* RadioItem(std::string_view group, int index) const;
    QTabWidget* Pages() const { return pages_; }
    bool OperationRunning() const { return operations_ > 0; }
    // Presses a button as the user's click does (the command line's repeat of an operation).
    void Press(const std::string& button);

    // Decides whether a close request is granted (the drawing window asks about unsaved changes);
    // without one the window simply closes.
    void SetCloseHandler(std::function<bool()> handler) { closeHandler_ = std::move(handler); }

    // A scripted run: the boxes go to lines (which write their texts) instead of waiting for
    // the user; nullptr shows them again.
    void WriteBoxesTo(app::PaletteView* lines) { boxLines_ = lines; }

    // app::PaletteView.
    void ShowErrorBox(const std::string& caption, const std::string& text) override;
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    void ProcessEvents() override;
    // Waits with the event loop running: the palette and the drawing window stay responsive.
    void Sleep(int milliseconds) override;
    void FocusControl(std::string_view name) override;
    void ControlChanged(const app::Control& control) override;
    void ActivePageChanged(std::string_view page) override;
    void WindowMoved(int left, int top) override;
    app::PixelSize Screen() const override;
    app::PixelSize WindowSize() const override;

  signals:
    void OperationFinished();
    void EscapePressed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QWidget* Make(const app::Control& control);
    void Connect(const app::Control& control, QWidget* widget);
    void Mirror(const app::Control& control);
    // Runs a model action for the user; an error goes to the default error box.
    void Forward(const std::function<void()>& action);

    app::TForm1* form_ = nullptr;
    std::map<std::string, QWidget*, std::less<>> widgets_;
    std::map<std::string, std::vector<QRadioButton*>, std::less<>> radioItems_;
    std::map<std::string, std::string, std::less<>> upDownOfEdit_;  // edit -> its up-down
    std::vector<std::string> pageNames_;                            // by tab index
    QTabWidget* pages_ = nullptr;
    std::function<bool()> closeHandler_;
    app::PaletteView* boxLines_ = nullptr;
    int operations_ = 0;
    bool positioned_ =
        false;  // moves before the first show are the window system's, not the user's
};

}  // namespace qt
