// The drawing window: menus, files, title, the palette's place beside it.
#include "ui/qt/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "files/files.h"
#include "survey/survey_drawing.h"
#include "table/table_csv.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/ui_texts.h"

namespace qt {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString PathText(const std::filesystem::path& file) {
    return QString::fromStdU16String(file.u16string());
}

}  // namespace

MainWindow::MainWindow(host::EmbeddedPlatform& platform, cad::CadSession& session,
                       std::shared_ptr<PromptInput> input, DrawingFiles& files)
    : platform_(platform),
      session_(session),
      input_(std::move(input)),
      files_(files),
      view_(new DrawingView),
      commands_(new CommandBar) {
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(view_, 1);
    column->addWidget(commands_);
    setCentralWidget(centre);
    setWindowIcon(ProgramIcon(32, 32));
    resize(1024, 720);
    CreateMenus();

    input_->Attach(view_);
    connect(view_, &DrawingView::PromptChanged, commands_, &CommandBar::ShowPrompt);
    connect(view_, &DrawingView::MessageShown, commands_, &CommandBar::AddMessage);
    connect(view_, &DrawingView::KeyTyped, commands_, &CommandBar::Type);
    connect(view_, &DrawingView::EnterPressed, commands_, &CommandBar::Submit);
    connect(commands_, &CommandBar::Submitted, view_, &DrawingView::AnswerText);
    connect(commands_, &CommandBar::Submitted, this, &MainWindow::RunCommand);
    connect(commands_, &CommandBar::EscapePressed, view_, &DrawingView::CancelPrompt);
    connect(view_, &DrawingView::RevisionChanged, this, &MainWindow::UpdateTitle);
    // The view's own pans and zooms are kept in the drawing but are no edit of it.
    connect(view_, &DrawingView::ViewStored, this, [this](std::uint64_t before) {
        if (before == savedRevision_) {
            savedRevision_ = view_->Drawing()->Revision();
        }
    });
    connect(view_, &DrawingView::CursorMoved, this, [this](double x, double y) {
        statusBar()->showMessage(QString::asprintf("%.4f, %.4f", x, y));
    });
    platform_.SetForegroundHandler([this] {
        raise();
        activateWindow();
        // A window manager keeps the palette above its owner; without one it is raised here.
        if (palette_ != nullptr && palette_->isVisible()) {
            palette_->raise();
        }
    });

    Replace(platform_.Application()->Document()->editor().SharedDrawing(), {});
}

void MainWindow::CreateMenus() {
    QMenu* file = menuBar()->addMenu(Text(kFileMenu));
    QAction* open = file->addAction(Text(kOpenAction), this, &MainWindow::OpenWithDialog);
    open->setShortcut(QKeySequence::Open);
    QAction* save = file->addAction(Text(kSaveAction), this, &MainWindow::Save);
    save->setShortcut(QKeySequence::Save);
    QAction* saveAs = file->addAction(Text(kSaveAsAction), this, &MainWindow::SaveAsWithDialog);
    saveAs->setShortcut(QKeySequence::SaveAs);
    file->addSeparator();
    file->addAction(Text(kExportTableAction), this, &MainWindow::ExportTableWithDialog);
    file->addSeparator();
    file->addAction(Text(kExitAction), this, &QWidget::close);
    QMenu* view = menuBar()->addMenu(Text(kViewMenu));
    view->addAction(Text(kZoomExtentsAction), view_, &DrawingView::ZoomExtents);
}

void MainWindow::AttachPalette(PaletteWindow* palette, app::TForm1* form) {
    palette_ = palette;
    form_ = form;
    connect(palette_, &PaletteWindow::EscapePressed, view_, &DrawingView::CancelPrompt);
    connect(palette_, &PaletteWindow::OperationFinished, this, [this] {
        UpdateTitle();
        if (closePending_ && !Busy()) {
            closePending_ = false;
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });
    palette_->SetCloseHandler([this] { return closing_ || close(); });
}

// ---- Title and state ----

QString MainWindow::DrawingName() const {
    return path_.empty() ? Text(kNewDrawingName) : PathText(path_.filename());
}

bool MainWindow::Modified() const {
    return view_->Drawing()->Revision() != savedRevision_;
}

bool MainWindow::Busy() const {
    return view_->Prompting() || (palette_ != nullptr && palette_->OperationRunning());
}

void MainWindow::RunCommand(const QString& text) {
    // While a prompt waits (or has just been answered) the text was its answer.
    if (Busy()) {
        return;
    }
    const std::shared_ptr<host::HostApplication> application = platform_.Application();
    try {
        application->Document()->editor().SendCommand(text.toStdString() + "\r");
    } catch (const std::exception& e) {
        view_->Message(e.what());
    }
    UpdateTitle();
    if (closePending_ && !Busy()) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void MainWindow::UpdateTitle() {
    setWindowTitle(DrawingName() + "[*] - " + Text(kProgramName));
    setWindowModified(Modified());
}

void MainWindow::Warn(const QString& text) {
    QMessageBox::warning(this, Text(kProgramName), text);
}

// ---- Files ----

void MainWindow::Replace(std::shared_ptr<host::Drawing> drawing,
                         const std::filesystem::path& file) {
    if (drawing != platform_.Application()->Document()->editor().SharedDrawing()) {
        platform_.SetApplication(host::MakeEmbeddedHost(drawing, input_));
    }
    // What the operations remembered belongs to the drawing that is gone.
    session_.CadApp.reset();
    session_.ResetLastTriangle();
    session_.LastAreaTable.reset();
    if (form_ != nullptr) {
        form_->SetButton9Enabled(false);
    }
    view_->SetDrawing(std::move(drawing));
    path_ = file;
    savedRevision_ = view_->Drawing()->Revision();
    UpdateTitle();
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
    return answer == QMessageBox::No || Save();
}

bool MainWindow::Open(const std::filesystem::path& file) {
    if (Busy()) {
        Warn(Text(kBusyMessage));
        return false;
    }
    if (!MaySaveChanges()) {
        return false;
    }
    std::shared_ptr<host::Drawing> drawing;
    try {
        drawing = files_.Read(file);
    } catch (const std::exception& e) {
        Warn(Text(kCannotOpen).arg(PathText(file), QString::fromStdString(e.what())));
        return false;
    }
    // A survey opens as a new drawing: saving it asks for a DXF name instead of writing over it.
    Replace(std::move(drawing), survey::IsSimaFile(file) ? std::filesystem::path() : file);
    return true;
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
    try {
        files_.Write(*view_->Drawing(), file);
    } catch (const std::exception& e) {
        Warn(Text(kCannotSave).arg(PathText(file), QString::fromStdString(e.what())));
        return false;
    }
    path_ = file;
    savedRevision_ = view_->Drawing()->Revision();
    UpdateTitle();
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
        Open(std::filesystem::path(file.toStdU16String()));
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
    if (!file.endsWith(".dxf", Qt::CaseInsensitive)) {
        file += ".dxf";
    }
    return SaveAs(std::filesystem::path(file.toStdU16String()));
}

// ---- Closing ----

void MainWindow::closeEvent(QCloseEvent* event) {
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
    closing_ = true;
    if (palette_ != nullptr) {
        palette_->hide();
    }
    event->accept();
}

void MainWindow::ExportTableWithDialog() {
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
        files::ReplaceFile(path, table::AreaTableCsv(*session_.LastAreaTable));
    } catch (const std::exception& e) {
        Warn(Text(kCannotSave).arg(PathText(path), QString::fromStdString(e.what())));
    }
}

}  // namespace qt
