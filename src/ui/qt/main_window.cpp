// The drawing window: menus, files, title, the palette's place beside it.
#include "ui/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <thread>

#include "app/number_text.h"
#include "files/files.h"
#include "host/input/snaps.h"
#include "script/palette_link.h"
#include "survey/survey_drawing.h"
#include "table/table_csv.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/ui_texts.h"
#include "ui/qt/window_places.h"

namespace qt {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString PathText(const std::filesystem::path& file) {
    return QString::fromStdU16String(file.u16string());
}

std::filesystem::path PathOf(const QString& file) {
    return std::filesystem::path(file.toStdU16String());
}

// The settings file's keys of the drawing window.
constexpr char kWindowSection[] = "DrawingWindow";
// The recent-files list holds at most kRecentKept (8) paths, and that many keys are read and
// written.
constexpr char kRecentSection[] = "RecentFiles";
constexpr int kRecentKept = 8;
// This is the layer dock's starting width in pixels, set through resizeDocks.
constexpr int kLayerPanelWidth = 150;

// Index 0 gives the key File1 and index 7 gives File8.
QString RecentKey(int index) {
    return QStringLiteral("File%1").arg(index + 1);
}

// These are the available areas of every screen, used to pull a stored window place back onto a
// screen that is present.
QList<QRect> ScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(screen->availableGeometry());
    }
    return areas;
}

// Coordinates are shown with four decimals, for example "12.5000, -3.2500".
QString CoordinatesText(double x, double y) {
    return QString::asprintf("%.4f, %.4f", x, y);
}

}  // namespace

// The view, command bar and layer panel are created without a parent; the layout and the dock take
// them over below.
MainWindow::MainWindow(host::EmbeddedPlatform& platform, cad::CadSession& session,
                       std::shared_ptr<PromptInput> input, DrawingFiles& files)
    : platform_(platform),
      session_(session),
      input_(std::move(input)),
      files_(files),
      view_(new DrawingView),
      commands_(new CommandBar),
      layers_(new LayerPanel) {
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With a stretch of 1, the view takes all the height the command bar leaves.
    column->addWidget(view_, 1);
    column->addWidget(commands_);
    setCentralWidget(centre);
    setWindowIcon(ProgramIcon(32, 32));
    resize(1024, 720);
    // This order is needed: CreateMenus uses layerDock_'s toggle action, and the
    // RunningSnapsChanged connection below needs snaps_, which CreateStatusBar creates.
    CreateLayerPanel();
    CreateMenus();
    CreateStatusBar();

    input_->Attach(view_);
    connect(view_, &DrawingView::PromptChanged, commands_, &CommandBar::ShowPrompt);
    connect(view_, &DrawingView::MessageShown, commands_, &CommandBar::AddMessage);
    connect(view_, &DrawingView::KeyTyped, commands_, &CommandBar::Type);
    connect(view_, &DrawingView::EnterPressed, commands_, &CommandBar::Submit);
    // Submitted text goes both to the view, as a prompt's answer, and to RunCommand, which ignores
    // it while Busy.
    connect(commands_, &CommandBar::Submitted, view_, &DrawingView::AnswerText);
    connect(commands_, &CommandBar::Submitted, this, &MainWindow::RunCommand);
    connect(commands_, &CommandBar::EscapePressed, view_, &DrawingView::CancelPrompt);
    // When no prompt waits, Escape clears the selection instead.
    connect(commands_, &CommandBar::EscapePressed, this, [this] {
        if (!view_->Prompting()) {
            view_->ClearSelection();
        }
    });
    connect(view_, &DrawingView::RevisionChanged, this, &MainWindow::UpdateTitle);
    connect(view_, &DrawingView::RevisionChanged, layers_, &LayerPanel::Refresh);
    connect(view_, &DrawingView::RevisionChanged, this, &MainWindow::UpdateEditActions);
    connect(view_, &DrawingView::PromptChanged, this, &MainWindow::UpdateEditActions);
    connect(view_, &DrawingView::SelectionChanged, this, &MainWindow::UpdateEditActions);
    connect(view_, &DrawingView::RunningSnapsChanged, snaps_, &QAction::setChecked);
    // The lambda asks platform_ for the application on each call, so it follows a host replaced by
    // Replace.
    view_->SetChosenSource(
        [this] { return platform_.Application()->Document()->editor().Highlighted(); });
    connect(layers_, &LayerPanel::LayerSwitched, this, [this] {
        view_->update();
        UpdateTitle();
    });
    // The view's own pans and zooms are kept in the drawing but are no edit of it.
    connect(view_, &DrawingView::ViewStored, this, [this](std::uint64_t before) {
        // The saved revision moves along only when the drawing was unmodified before the view
        // change. For example, if it was saved at 5 and a zoom makes it 6, savedRevision_ becomes
        // 6 and the title stays clean; if it was already at 7, it stays modified.
        if (before == savedRevision_) {
            savedRevision_ = view_->Drawing()->Revision();
        }
    });
    connect(view_, &DrawingView::CursorMoved, this,
            [this](double x, double y) { coordinates_->setText(CoordinatesText(x, y)); });
    // The host calls this to bring the program to the front.
    platform_.SetForegroundHandler([this] {
        raise();
        activateWindow();
        // A window manager keeps the palette above its owner; without one it is raised here.
        if (palette_ != nullptr && palette_->isVisible()) {
            palette_->raise();
        }
    });

    // The window starts on the host's current drawing with no path, so Replace keeps the host and
    // the title shows the new-drawing name.
    Replace(platform_.Application()->Document()->editor().SharedDrawing(), {});
}

void MainWindow::CreateMenus() {
    // The shortcuts are spelled out: the platform's standard keys differ (Save As has none on
    // some), and the user's request names these.
    QMenu* file = menuBar()->addMenu(Text(kFileMenu));
    file->addAction(Text(kNewAction), QKeySequence(Qt::CTRL | Qt::Key_N), this, &MainWindow::New);
    file->addAction(Text(kOpenAction), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                    &MainWindow::OpenWithDialog);
    file->addAction(Text(kSaveAction), QKeySequence(Qt::CTRL | Qt::Key_S), this, &MainWindow::Save);
    file->addAction(Text(kSaveAsAction), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                    &MainWindow::SaveAsWithDialog);
    file->addSeparator();
    file->addAction(Text(kExportTableAction), this, &MainWindow::ExportTableWithDialog);
    file->addSeparator();
    // recentMenu_ has to exist before UpdateRecentMenu fills it; the entries come later from
    // UseSettings.
    recentMenu_ = file->addMenu(Text(kRecentMenu));
    UpdateRecentMenu();
    file->addSeparator();
    file->addAction(Text(kExitAction), QKeySequence(Qt::CTRL | Qt::Key_Q), this, &QWidget::close);
    // Undo and redo go through the command line, as its U and REDO: the palette's state comes
    // back with the drawing, and the history says what was taken back.
    QMenu* edit = menuBar()->addMenu(Text(kEditMenu));
    undo_ = edit->addAction(Text(kUndoAction), this, [this] { RunEditCommand("_U"); });
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = edit->addAction(Text(kRedoAction), this, [this] { RunEditCommand("_REDO"); });
    redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addSeparator();
    // Delete runs ERASE only when something is selected, so the shortcut does nothing on an empty
    // selection.
    delete_ = edit->addAction(Text(kDeleteAction), this, [this] {
        if (!view_->Selection().empty()) {
            RunEditCommand("_ERASE");
        }
    });
    delete_->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(edit, &QMenu::aboutToShow, this, &MainWindow::UpdateEditActions);
    QMenu* view = menuBar()->addMenu(Text(kViewMenu));
    view->addAction(Text(kZoomExtentsAction), view_, &DrawingView::ZoomExtents);
    // The dock's own toggle action shows and hides the panel, and its check mark follows the dock.
    QAction* layers = layerDock_->toggleViewAction();
    layers->setText(Text(kLayersAction));
    view->addAction(layers);
}

void MainWindow::CreateStatusBar() {
    // Made before the first show, so the drawing keeps its size when the first coordinates come.
    coordinates_ = new QLabel(CoordinatesText(0.0, 0.0));
    // The minimum width is taken from a wide sample text, so later coordinates do not widen the
    // label and squeeze the drawing.
    coordinates_->setMinimumWidth(
        coordinates_->fontMetrics().horizontalAdvance(CoordinatesText(-99999999.0, -99999999.0)));
    progress_ = new QProgressBar;
    progress_->setRange(0, 0);  // the readers tell no fraction: it shows work going on
    progress_->setMaximumWidth(160);
    progress_->hide();
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(coordinates_);
    // The window holds the action, so F3 works wherever the focus is in it.
    snaps_ = new QAction(Text(kSnapButton), this);
    snaps_->setCheckable(true);
    snaps_->setShortcut(QKeySequence(Qt::Key_F3));
    snaps_->setToolTip(Text(kSnapButtonTip));
    connect(snaps_, &QAction::triggered, this, [this] { view_->ToggleRunningSnaps(); });
    addAction(snaps_);
    auto* snapButton = new QToolButton;
    snapButton->setDefaultAction(snaps_);
    snapButton->setAutoRaise(true);
    statusBar()->addPermanentWidget(snapButton);
}

void MainWindow::CreateLayerPanel() {
    layerDock_ = new QDockWidget(Text(kLayersTitle), this);
    layerDock_->setObjectName("LayerDock");
    layerDock_->setWidget(layers_);
    addDockWidget(Qt::LeftDockWidgetArea, layerDock_);
    // Layer names are short: the drawing keeps the room.
    resizeDocks({layerDock_}, {kLayerPanelWidth}, Qt::Horizontal);
}

void MainWindow::UpdateRecentMenu() {
    recentMenu_->clear();
    for (int i = 0; i < recent_.size(); ++i) {
        const QString file = recent_.at(i);
        // The label is "&1 name": the digit gives the accelerator and only the file name is shown,
        // while the full path goes into the tips.
        QAction* action = recentMenu_->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(PathText(PathOf(file).filename())));
        action->setToolTip(file);
        action->setStatusTip(file);
        // The path is copied into the lambda, and each press checks Busy again before opening.
        connect(action, &QAction::triggered, this, [this, file] {
            if (Busy()) {
                Warn(Text(kBusyMessage));
                return;
            }
            Open(PathOf(file));
        });
    }
    recentMenu_->setEnabled(!recent_.isEmpty());
}

void MainWindow::AddRecent(const std::filesystem::path& file) {
    std::error_code error;
    // The absolute path is stored when it can be made, otherwise the path as given. This way a
    // file reached through a relative path matches an earlier absolute entry.
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    const QString name = PathText(error ? file : absolute);
    // Removing the entry and then prepending it moves an existing entry to the top instead of
    // listing it twice; the tail is then cut to kRecentKept.
    recent_.removeAll(name);
    recent_.prepend(name);
    while (recent_.size() > kRecentKept) {
        recent_.removeLast();
    }
    UpdateRecentMenu();
}

// ---- Settings ----

void MainWindow::UseSettings(const app::SettingsLocation& location) {
    // settings_ is kept even when the file cannot be read, so SaveWindowSettings still writes the
    // place on close.
    settings_ = location;
    const std::optional<app::IniDocument> document = app::ReadSettingsFile(location.readFile);
    if (!document) {
        return;
    }
    const auto number = [&](const char* key) {
        const std::optional<std::string> text = document->Value(kWindowSection, key);
        return text ? app::ParseInteger(*text) : std::nullopt;
    };
    const std::optional<int> left = number("Left"), top = number("Top"), width = number("Width"),
                             height = number("Height");
    // A stored place is used only when all four numbers are present and the size is positive, and
    // OntoScreen moves it onto the present screens.
    if (left && top && width && height && *width > 0 && *height > 0) {
        setGeometry(OntoScreen(QRect(*left, *top, *width, *height), ScreenAreas()));
    }
    if (number("Maximized").value_or(0) != 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    recent_.clear();
    // Empty or missing keys are skipped, so File1 and File3 set with File2 empty yield a two-entry
    // list.
    for (int i = 0; i < kRecentKept; ++i) {
        const std::optional<std::string> file =
            document->Value(kRecentSection, RecentKey(i).toStdString());
        if (file && !file->empty()) {
            recent_.push_back(QString::fromStdString(*file));
        }
    }
    UpdateRecentMenu();
}

void MainWindow::SaveWindowSettings() {
    if (!settings_) {
        return;
    }
    // While maximized, normalGeometry gives the place from before maximizing, so that is what is
    // stored; geometry is used only when it is invalid.
    const QRect place = normalGeometry().isValid() ? normalGeometry() : geometry();
    try {
        if (settings_->createFolder) {
            std::filesystem::create_directories(settings_->writeFile.parent_path());
        }
        app::UpdateSettingsFile(settings_->writeFile, [&](app::IniDocument& document) {
            document.SetValue(kWindowSection, "Left", std::to_string(place.x()));
            document.SetValue(kWindowSection, "Top", std::to_string(place.y()));
            document.SetValue(kWindowSection, "Width", std::to_string(place.width()));
            document.SetValue(kWindowSection, "Height", std::to_string(place.height()));
            document.SetValue(kWindowSection, "Maximized", isMaximized() ? "1" : "0");
            // All eight keys are written, the unused ones empty, so entries dropped from the list
            // do not come back on the next start.
            for (int i = 0; i < kRecentKept; ++i) {
                document.SetValue(kRecentSection, RecentKey(i).toStdString(),
                                  i < recent_.size() ? recent_.at(i).toStdString() : "");
            }
        });
    } catch (const std::exception&) {
        // The palette's own save tells the user when the file cannot be written.
    }
}

void MainWindow::PlacePalette(bool firstStart) {
    if (palette_ == nullptr) {
        return;
    }
    const QList<QRect> areas = ScreenAreas();
    // On a first start the palette is put beside the window on the window's screen. Otherwise its
    // restored place is moved only when part of it is off every screen.
    if (firstStart) {
        const QScreen* shown = screen();
        const QRect area = shown != nullptr ? shown->availableGeometry() : frameGeometry();
        palette_->move(PlaceBeside(frameGeometry(), palette_->frameGeometry().size(), area));
        return;
    }
    const QRect frame = palette_->frameGeometry();
    const QRect onScreen = OntoScreen(frame, areas);
    if (onScreen.topLeft() != frame.topLeft()) {
        palette_->move(onScreen.topLeft());
    }
}

void MainWindow::AttachPalette(PaletteWindow* palette, app::TForm1* form) {
    palette_ = palette;
    form_ = form;
    connect(palette_, &PaletteWindow::EscapePressed, view_, &DrawingView::CancelPrompt);
    connect(palette_, &PaletteWindow::OperationFinished, this, [this] {
        UpdateTitle();
        UpdateEditActions();
        if (closePending_ && !Busy()) {
            closePending_ = false;
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });
    // Once the window is closing, the palette's close is allowed at once. Before that, closing the
    // palette asks this window to close, which can refuse.
    palette_->SetCloseHandler([this] { return closing_ || close(); });
    LinkPalette();
}

void MainWindow::LinkPalette() {
    if (form_ == nullptr) {
        return;
    }
    host::Editor& editor = platform_.Application()->Document()->editor();
    script::LinkPaletteToEditor(*form_, session_, editor);
    // A repeated operation runs as the user's press does: the window knows it is running.
    editor.SetPaletteRepeat([this](const std::string& name) { palette_->Press(name); });
}

// ---- Title and state ----

QString MainWindow::DrawingName() const {
    return path_.empty() ? Text(kNewDrawingName) : PathText(path_.filename());
}

bool MainWindow::Modified() const {
    return view_->Drawing()->Revision() != savedRevision_;
}

bool MainWindow::Busy() const {
    // Busy is true during file work, while the view waits on a prompt, or while a palette
    // operation runs.
    return fileWork_ || view_->Prompting() || (palette_ != nullptr && palette_->OperationRunning());
}

void MainWindow::RunCommand(const QString& text) {
    // While a prompt waits (or has just been answered) the text was its answer.
    if (Busy()) {
        return;
    }
    const std::shared_ptr<host::HostApplication> application = platform_.Application();
    host::Editor& editor = application->Document()->editor();
    // A selection is handed to the editor before the command runs, so the command can take it, and
    // it is withdrawn afterwards whatever the outcome.
    if (!view_->Selection().empty()) {
        editor.RememberSelection(view_->Selection());
        view_->OfferSelection();
    }
    try {
        // The "\r" ends the command line as Enter does.
        editor.SendCommand(text.toStdString() + "\r");
    } catch (const std::exception& e) {
        view_->Message(e.what());
    }
    view_->WithdrawSelectionOffer();
    UpdateTitle();
    UpdateEditActions();
    // A close deferred while busy happens now, through a zero-delay timer, so it runs after this
    // call has returned.
    if (closePending_ && !Busy()) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void MainWindow::RunEditCommand(const QString& text) {
    if (Busy()) {
        commands_->AddMessage(Text(kBusyMessage));
        return;
    }
    // The command is echoed as if typed, for example "Command: _U", before it runs.
    commands_->AddMessage(Text(kCommandPrompt) + " " + text);
    RunCommand(text);
}

void MainWindow::UpdateEditActions() {
    const bool idle = !Busy();
    const host::Drawing& drawing = *view_->Drawing();
    undo_->setEnabled(idle && drawing.UndoCount() > 0);
    redo_->setEnabled(idle && drawing.RedoCount() > 0);
    delete_->setEnabled(idle && !view_->Selection().empty());
    snaps_->setChecked(view_->RunningSnapsOn());
}

void MainWindow::UpdateTitle() {
    // Qt replaces "[*]" with its modified mark according to setWindowModified.
    setWindowTitle(DrawingName() + "[*] - " + Text(kProgramName));
    setWindowModified(Modified());
}

void MainWindow::Warn(const QString& text) {
    // A warning handler, set for scripted runs, takes the place of the message box.
    if (warningHandler_) {
        warningHandler_(text);
        return;
    }
    QMessageBox::warning(this, Text(kProgramName), text);
}

// ---- Files ----

void MainWindow::Replace(std::shared_ptr<host::Drawing> drawing,
                         const std::filesystem::path& file) {
    // A new host is made only for a drawing other than the current editor's. The call from the
    // constructor passes the same drawing, so the host stays.
    if (drawing != platform_.Application()->Document()->editor().SharedDrawing()) {
        platform_.SetApplication(host::MakeEmbeddedHost(drawing, input_));
    }
    // What the operations remembered belongs to the drawing that is gone.
    session_.CadApp.reset();
    // The triangle and area table remembered for the old drawing are cleared, which makes the
    // table export warn until a new table is made.
    session_.ResetLastTriangle();
    session_.LastAreaTable.reset();
    if (form_ != nullptr) {
        form_->SetButton9Enabled(false);
    }
    view_->SetDrawing(drawing);
    layers_->SetDrawing(std::move(drawing));
    // The palette is linked again, to the editor of the host that may have just been created.
    LinkPalette();
    path_ = file;
    // A drawing just put in place counts as saved at its present revision, so the title shows it
    // unmodified.
    savedRevision_ = view_->Drawing()->Revision();
    UpdateTitle();
    UpdateEditActions();
}

bool MainWindow::MaySaveChanges() {
    if (!Modified()) {
        return true;
    }
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, Text(kProgramName), Text(kSaveChangesQuestion).arg(DrawingName()),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) {
        return false;
    }
    // Yes saves, and a save that fails or whose dialog is cancelled returns false, so the caller
    // stops.
    return answer == QMessageBox::No || Save();
}

void MainWindow::ShowFileWork(const QString& message) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    statusBar()->showMessage(message);
    progress_->show();
    if (palette_ != nullptr) {
        palette_->setEnabled(false);
    }
}

void MainWindow::EndFileWork() {
    if (palette_ != nullptr) {
        palette_->setEnabled(true);
    }
    progress_->hide();
    statusBar()->clearMessage();
    QApplication::restoreOverrideCursor();
}

void MainWindow::ClosePending() {
    if (closePending_ && !Busy()) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// The work runs on a worker thread while a local event loop keeps painting and refuses user input.
// fileWork_ keeps Busy true the whole time. The result is a null string on success, the
// exception's text on a failure, or "?" for an exception not derived from std::exception.
QString MainWindow::RunFileWork(const QString& message, const std::function<void()>& work) {
    fileWork_ = true;
    ShowFileWork(message);
    QString failure;
    {
        QEventLoop wait;
        // The lambda captures by reference: drawing, failure and wait stay alive, because join
        // runs before this block ends.
        std::thread worker([&] {
            try {
                work();
            } catch (const std::exception& e) {
                failure = QString::fromStdString(e.what());
            } catch (...) {
                failure = QStringLiteral("?");
            }
            // A queued call posts the quit to wait's thread. Even if the worker finishes before
            // exec starts, the loop still gets the quit once it runs.
            QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Only after the loop quits is the thread joined, so the join never blocks event handling.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
    }
    EndFileWork();
    fileWork_ = false;
    return failure;
}

bool MainWindow::New() {
    if (Busy()) {
        Warn(Text(kBusyMessage));
        return false;
    }
    if (!MaySaveChanges()) {
        return false;
    }
    std::shared_ptr<host::Drawing> drawing;
    try {
        drawing = files_.New();
    } catch (const std::exception& e) {
        Warn(QString::fromStdString(e.what()));
        return false;
    }
    Replace(std::move(drawing), {});
    return true;
}

bool MainWindow::Open(const std::filesystem::path& file) {
    if (Busy()) {
        Warn(Text(kBusyMessage));
        return false;
    }
    if (!MaySaveChanges()) {
        return false;
    }
    // A large drawing takes seconds to read: the reader runs on its own thread while this one
    // keeps serving events (painting, the progress bar); the drawing is swapped in once whole.
    std::shared_ptr<host::Drawing> drawing;
    const QString failure = RunFileWork(Text(kLoadingMessage).arg(PathText(file.filename())),
                                        [&] { drawing = files_.Read(file); });
    // Success is judged by having a drawing, and a failure's text only fills the warning.
    const bool opened = drawing != nullptr;
    if (opened) {
        // A survey opens as a new drawing: saving it asks for a DXF name instead of writing over
        // it.
        Replace(std::move(drawing), survey::IsSimaFile(file) ? std::filesystem::path() : file);
        // Only an opened file joins the recent list.
        AddRecent(file);
    } else {
        Warn(Text(kCannotOpen).arg(PathText(file), failure));
    }
    // A close asked for during reading happens once the file work has ended.
    ClosePending();
    return opened;
}

bool MainWindow::Save() {
    if (path_.empty()) {
        return SaveAsWithDialog();
    }
    return SaveAs(path_);
}

bool MainWindow::SaveAs(const std::filesystem::path& file) {
    if (Busy()) {
        Warn(Text(kBusyMessage));
        return false;
    }
    // The writer runs on its own thread while this one keeps painting; meanwhile nothing here
    // touches the drawing: the view shows its last picture and user input waits.
    view_->Hold(true);
    // While Write runs, Hold keeps the view from touching the drawing, and Busy keeps commands and
    // files waiting.
    const QString failure = RunFileWork(Text(kSavingMessage).arg(PathText(file.filename())),
                                        [&] { files_.Write(*view_->Drawing(), file); });
    view_->Hold(false);
    ClosePending();
    // failure stays null unless the work threw, so the isNull check tells success from failure.
    if (!failure.isNull()) {
        Warn(Text(kCannotSave).arg(PathText(file), failure));
        return false;
    }
    path_ = file;
    savedRevision_ = view_->Drawing()->Revision();
    UpdateTitle();
    AddRecent(file);
    return true;
}

void MainWindow::OpenWithDialog() {
    if (Busy()) {
        Warn(Text(kBusyMessage));
        return;
    }
    const QString file =
        QFileDialog::getOpenFileName(this, Text(kOpenTitle), QString(), Text(kOpenFilter));
    if (!file.isEmpty()) {
        Open(PathOf(file));
    }
}

bool MainWindow::SaveAsWithDialog() {
    if (Busy()) {
        Warn(Text(kBusyMessage));
        return false;
    }
    const QString suggested = path_.empty() ? Text(kNewDrawingName) : PathText(path_);
    QString file =
        QFileDialog::getSaveFileName(this, Text(kSaveAsTitle), suggested, Text(kDxfFilter));
    if (file.isEmpty()) {
        return false;
    }
    // ".dxf" is appended unless the name already ends with it in any case: "plan" becomes
    // "plan.dxf", while "plan.DXF" stays as it is.
    if (!file.endsWith(".dxf", Qt::CaseInsensitive)) {
        file += ".dxf";
    }
    return SaveAs(std::filesystem::path(file.toStdU16String()));
}

// ---- Closing ----

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close during file work is refused for now, and ClosePending closes the window once the
    // work ends.
    if (fileWork_) {
        closePending_ = true;  // closes once the file is read or written
        event->ignore();
        return;
    }
    if (Busy()) {
        // The running operation ends first: its prompt is cancelled, and the window closes
        // once the palette reports the operation finished.
        closePending_ = true;
        view_->CancelPrompt();
        event->ignore();
        return;
    }
    if (!MaySaveChanges()) {
        event->ignore();
        return;
    }
    // closing_ is set first, so the palette's close handler then answers true without calling
    // close on this window again.
    closing_ = true;
    SaveWindowSettings();
    if (palette_ != nullptr) {
        palette_->hide();
    }
    event->accept();
}

void MainWindow::ExportTableWithDialog() {
    // Export needs the area table left by the last operation; Replace clears it for each new
    // drawing.
    if (!session_.LastAreaTable) {
        Warn(Text(kNoAreaTable));
        return;
    }
    QString file =
        QFileDialog::getSaveFileName(this, Text(kExportTableTitle), QString(), Text(kCsvFilter));
    if (file.isEmpty()) {
        return;
    }
    if (!file.endsWith(".csv", Qt::CaseInsensitive)) {
        file += ".csv";
    }
    const std::filesystem::path path(file.toStdU16String());
    try {
        // The CSV text of the table is written through ReplaceFile, and a failure is shown as a
        // cannot-save warning naming the path.
        files::ReplaceFile(path, table::AreaTableCsv(*session_.LastAreaTable));
    } catch (const std::exception& e) {
        Warn(Text(kCannotSave).arg(PathText(path), QString::fromStdString(e.what())));
    }
}

}  // namespace qt
