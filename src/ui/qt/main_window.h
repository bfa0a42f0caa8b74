// The drawing window of the korvo program: the drawing view with the command-line bar under it,
// File New / Open / Save / Save As / recent files with the question about unsaved changes (files
// are read on a worker thread while the window keeps painting), zoom to extents, the layer
// panel, the cursor's coordinates, the drawing's name in the title, and the palette kept on top
// of it. The Edit menu undoes, redoes and erases through the host's command line; the status
// bar switches the running object snaps (F3). Its place and size and the recent files are kept in
// the settings file.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/palette_form.h"
#include "app/settings_file.h"
#include "cad/session.h"
#include "host/automation/embedded_platform.h"
#include "ui/qt/command_bar.h"
#include "ui/qt/drawing_files.h"
#include "ui/qt/drawing_view.h"
#include "ui/qt/layer_panel.h"
#include "ui/qt/palette_window.h"
#include "ui/qt/prompt_input.h"

class QAction;
class QDockWidget;
class QLabel;
class QProgressBar;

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
    LayerPanel* Layers() const { return layers_; }
    QDockWidget* LayerDock() const { return layerDock_; }
    QLabel* Coordinates() const { return coordinates_; }
    QProgressBar* Progress() const { return progress_; }
    QAction* UndoAction() const { return undo_; }
    QAction* RedoAction() const { return redo_; }
    QAction* DeleteAction() const { return delete_; }
    QAction* SnapAction() const { return snaps_; }
    const QStringList& RecentFiles() const { return recent_; }

    // Takes the window's place and size and the recent files from the settings file, and saves
    // them there on closing. Without it nothing is read or saved.
    void UseSettings(const app::SettingsLocation& location);
    // On the first start (no place saved) beside this window, otherwise where it was, brought
    // onto a screen when that one is gone.
    void PlacePalette(bool firstStart);
    // Where warnings go instead of a message box (a scripted run writes them out); empty shows
    // the box again.
    void SetWarningHandler(std::function<void(const QString&)> handler) {
        warningHandler_ = std::move(handler);
    }
    const std::filesystem::path& DrawingPath() const { return path_; }
    QString DrawingName() const;
    bool Modified() const;
    // An operation runs, a prompt waits or a file is being read or written: the drawing cannot
    // be replaced or saved now.
    bool Busy() const;
    bool FileWork() const { return fileWork_; }

    // The File menu's work, without dialogs. Each returns false when nothing was done: the user
    // kept unsaved changes by cancelling, the program is busy, or the file failed (the user was
    // told why). Open and the saves return once the file is read (and its drawing shown) or
    // written, on a worker thread while this one serves events.
    bool New();
    bool Open(const std::filesystem::path& file);
    bool Save();
    bool SaveAs(const std::filesystem::path& file);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateMenus();
    void CreateStatusBar();
    void CreateLayerPanel();
    void UpdateRecentMenu();
    void AddRecent(const std::filesystem::path& file);
    void SaveWindowSettings();
    // The busy cursor and the progress bar while a file is read or written.
    void ShowFileWork(const QString& message);
    void EndFileWork();
    // Runs work on a thread of its own while this one keeps serving events other than the user's;
    // what it threw as text, a null text when it did not throw.
    QString RunFileWork(const QString& message, const std::function<void()>& work);
    // A close asked for while a file was read or written.
    void ClosePending();
    void OpenWithDialog();
    // Writes the area table 作成 last placed as CSV to a file the user names.
    void ExportTableWithDialog();
    bool SaveAsWithDialog();
    // Asks whether to save changes first; false when the user cancelled (or saving failed).
    bool MaySaveChanges();
    void Replace(std::shared_ptr<host::Drawing> drawing, const std::filesystem::path& file);
    void UpdateTitle();
    // Text entered with no prompt waiting: a command for the host's command line (LINE, PLINE).
    // A selection made beforehand answers the command's first selection prompt.
    void RunCommand(const QString& text);
    // The Edit menu's commands, shown in the command line's history as typed ones are.
    void RunEditCommand(const QString& text);
    void UpdateEditActions();
    // The palette's operations as undo steps of the current drawing's editor, repeated by Enter.
    void LinkPalette();
    void Warn(const QString& text);

    host::EmbeddedPlatform& platform_;
    cad::CadSession& session_;
    std::shared_ptr<PromptInput> input_;
    DrawingFiles& files_;
    DrawingView* view_;
    CommandBar* commands_;
    LayerPanel* layers_;
    QDockWidget* layerDock_ = nullptr;
    QLabel* coordinates_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* snaps_ = nullptr;
    QStringList recent_;
    std::optional<app::SettingsLocation> settings_;
    bool fileWork_ = false;
    std::function<void(const QString&)> warningHandler_;
    PaletteWindow* palette_ = nullptr;
    app::TForm1* form_ = nullptr;
    std::filesystem::path path_;
    std::uint64_t savedRevision_ = 0;
    bool closePending_ = false;
    bool closing_ = false;
};

}  // namespace qt
