// The drawing window of the korvo program: the drawing view with the command-line bar under it,
// File Open / Save / Save As with the question about unsaved changes, zoom to extents, the
// drawing's name in the title, and the palette kept on top of it.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/palette_form.h"
#include "cad/session.h"
#include "host/automation/embedded_platform.h"
#include "ui/qt/command_bar.h"
#include "ui/qt/drawing_files.h"
#include "ui/qt/drawing_view.h"
#include "ui/qt/palette_window.h"
#include "ui/qt/prompt_input.h"

namespace qt {

class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    // Shows the drawing of the platform's application; later drawings get applications of their
    // own on the same input, handed to the platform.
    MainWindow(host::EmbeddedPlatform& platform, cad::CadSession& session,
               std::shared_ptr<PromptInput> input, DrawingFiles& files);

    // The palette stays on top of this window; closing it closes the program; Esc there cancels
    // the waiting prompt; a new drawing disables its a-b flip button.
    void AttachPalette(PaletteWindow* palette, app::TForm1* form);

    DrawingView* View() const { return view_; }
    CommandBar* Commands() const { return commands_; }
    const std::filesystem::path& DrawingPath() const { return path_; }
    QString DrawingName() const;
    bool Modified() const;
    // An operation runs or a prompt waits: the drawing cannot be replaced or saved now.
    bool Busy() const;

    // The File menu's work, without dialogs. Each returns false when nothing was done: the user
    // kept unsaved changes by cancelling, the program is busy, or the file failed (the user was
    // told why).
    bool Open(const std::filesystem::path& file);
    bool Save();
    bool SaveAs(const std::filesystem::path& file);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateMenus();
    void OpenWithDialog();
    // Writes the area table 作成 last placed as CSV to a file the user names.
    void ExportTableWithDialog();
    bool SaveAsWithDialog();
    // Asks whether to save changes first; false when the user cancelled (or saving failed).
    bool MaySaveChanges();
    void Replace(std::shared_ptr<host::Drawing> drawing, const std::filesystem::path& file);
    void UpdateTitle();
    // Text entered with no prompt waiting: a command for the host's command line (LINE, PLINE).
    void RunCommand(const QString& text);
    void Warn(const QString& text);

    host::EmbeddedPlatform& platform_;
    cad::CadSession& session_;
    std::shared_ptr<PromptInput> input_;
    DrawingFiles& files_;
    DrawingView* view_;
    CommandBar* commands_;
    PaletteWindow* palette_ = nullptr;
    app::TForm1* form_ = nullptr;
    std::filesystem::path path_;
    std::uint64_t savedRevision_ = 0;
    bool closePending_ = false;
    bool closing_ = false;
};

}  // namespace qt
