// The palette TForm1: its controls, live settings and handlers, and the dispatch of its buttons.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/control.h"
#include "app/palette_view.h"
#include "app/settings_file.h"
#include "cad/palette.h"
#include "geom/acad_types.h"
#include "text/string_hash.h"

namespace app {

// A control name or value that the palette cannot take (a script's mistake, not the user's).
class ControlError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The model behind any front end. It owns every control's state, built from the control table;
// a front end shows it, forwards the user's actions to the methods below and mirrors the changes
// the view is told of. Single-threaded, like the user interface it serves.
class TForm1 final : public cad::Palette {
  public:
    using Operation = std::function<void()>;

    // Without a location the palette runs on its defaults and saves nothing.
    explicit TForm1(PaletteView& view, std::optional<SettingsLocation> settings = std::nullopt);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Start-up and close, in the order the program calls them. FormDestroy saves the settings and
    // shows a failure in the default error box.
    void FormCreate();
    void FormDestroy();
    void LoadSettings(const std::filesystem::path& file);
    void SaveSettings(const std::filesystem::path& file) const;  // throws SettingsWriteError

    // The palette's handlers.
    void UpDown1Click();
    void UpDown2Click();
    void UpDown3Click();
    void UpDown5Click();
    void UpDown6Click();
    void RadioButton1Click();
    void RadioButton4Click();
    void RadioButton7Click();
    void RadioGroup1Click();
    void CheckBox3Click();
    // A carriage return is swallowed (key becomes 0) and moves the focus on.
    void Edit1KeyPress(char32_t& key);
    void Edit2KeyPress(char32_t& key);

    // Controls, in table order. Find throws ControlError for an unknown name.
    const std::vector<Control>& Controls() const { return controls_; }
    const Control& Find(std::string_view name) const;
    std::string_view ActivePage() const { return activePage_; }
    int Left() const { return left_; }
    int Top() const { return top_; }

    // The user's actions. Each runs the control's handlers as a click or typing would, and
    // throws ControlError for a control the user could not change that way (disabled, hidden,
    // read-only, or of another kind). Up-down positions are held to the control's range.
    void SetText(std::string_view edit, std::string_view text);
    void SetPosition(std::string_view upDown, int position);
    void SetChecked(std::string_view checkOrRadio, bool checked);
    void SetItemIndex(std::string_view radioGroup, int index);
    // false when the handler swallowed the key.
    bool KeyPress(std::string_view edit, char32_t key);
    void SetActivePage(std::string_view page);
    void SetWindowPosition(int left, int top);

    // Presses a button given by name or caption and runs its operation to its end. Returns
    // false, doing nothing, for a disabled or hidden button, or while another operation runs.
    bool Press(std::string_view nameOrCaption);
    void SetOperation(std::string_view button, Operation operation);
    // Runs around every operation, given its button and the operation to run: where a front end
    // makes the operation one undo step. An error the operation lets through passes through it.
    using OperationWrapper = std::function<void(const Control& button, const Operation& run)>;
    void SetOperationWrapper(OperationWrapper wrapper) { wrapper_ = std::move(wrapper); }

    // What an operation advances and an undo takes back: the counter (UpDown4 with the text of
    // Edit16), the base-line tool's last triangle and the flip button's state.
    struct OperationState {
        int counter = 0;
        std::string counterText;
        geom::TAcadTriangle lastTriangle{};
        bool flipEnabled = false;
        friend bool operator==(const OperationState&, const OperationState&) = default;
    };
    OperationState CaptureOperationState() const;
    void RestoreOperationState(const OperationState& state);

    // Script access: set a control from text as the user would; read a control or a field
    // (Keta1, keta2, keta3, Marume1..3, pt3_temp) as text.
    void Set(std::string_view name, std::string_view value);
    std::string Get(std::string_view name) const;

    // The application's default error box: caption "Acad_Korvo 2023", full stop added.
    void ShowDefaultError(const std::string& message);

    // cad::Palette.
    double ScaleFactor() const override;
    double SideMultiplier() const override;
    double SideTextHeight() const override;
    double NumberTextHeight() const override;
    double NumberRadius() const override;
    double TableTextHeight() const override;
    double TableRowHeight() const override;
    std::string TableWidths() const override;
    std::string TextLayer() const override;
    std::string SideLayer() const override;
    std::string HeightLayer() const override;
    double RotationAngleDegrees() const override;
    double ArrowSize() const override;
    bool LeaderArrow() const override;
    double SideA() const override;
    double SideB() const override;
    bool AutoSide() const override;
    int AreaMethod() const override;
    bool AllData() const override;
    int Keta1() const override { return Keta1_; }
    int Keta2() const override { return keta2_; }
    int Keta3() const override { return keta3_; }
    int Marume1() const override { return Marume1_; }
    int Marume2() const override { return Marume2_; }
    int Marume3() const override { return Marume3_; }
    int Counter() const override;
    void SetCounter(int position) override;
    geom::TAcadTriangle LastBaseTriangle() const override { return pt3_temp_; }
    void SetLastBaseTriangle(const geom::TAcadTriangle& triangle) override { pt3_temp_ = triangle; }
    void SetButton9Enabled(bool enabled) override;
    void ShowMessage(const std::string& caption, const std::string& text) override;
    void ProcessEvents() override;
    void Sleep(int milliseconds) override;

  private:
    Control& Mutable(std::string_view name);
    const Control& UserControl(std::string_view name, ControlKind kind) const;
    void RunHandler(std::string_view handler);
    void RunOperation(const Control& button);

    // Model changes, each telling the view when something changed.
    void ChangeText(std::string_view name, std::string_view text);
    void ChangeEnabled(std::string_view name, bool enabled);
    void ChangeChecked(std::string_view name, bool checked);
    void CheckRadio(std::string_view name);
    void ChangePosition(std::string_view name, int position);
    void ChangeItemIndex(std::string_view name, int index);
    void Notify(const Control& control);

    const std::string& TextOf(std::string_view name) const;
    double NumberOf(std::string_view name) const;
    bool CheckedOf(std::string_view name) const;
    int PositionOf(std::string_view name) const;

    PaletteView& view_;
    std::optional<SettingsLocation> settings_;
    std::vector<Control> controls_;
    std::unordered_map<std::string, std::size_t, text::StringHash, std::equal_to<>> byName_;
    std::map<std::string, Operation, std::less<>> operations_;
    OperationWrapper wrapper_;
    std::string activePage_;
    bool busy_ = false;
    int left_;
    int top_;

    int Keta1_ = 2;
    int keta2_ = 4;
    int keta3_ = 2;
    int Marume1_ = 1;
    int Marume2_ = 1;
    int Marume3_ = 1;
    geom::TAcadTriangle pt3_temp_{};
};

}  // namespace app
