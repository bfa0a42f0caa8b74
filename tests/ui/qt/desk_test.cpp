// The drawing window as a desk tool: menus and shortcuts, the windows' places on the screens and
// in the settings file, a drawing read on a worker thread, the layer panel, the number fields'
// red frame, the command line's recall, the pick's highlight and the block at the cursor, editing
// (undo and redo, the selection before a command, object snap markers and F3, repeat), and
// korvo --script with its picture.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "app/operations.h"
#include "app/palette_form.h"
#include "app/settings_file.h"
#include "host/automation/embedded_platform.h"
#include "host/input/snaps.h"
#include "host/model/entities.h"
#include "host/model/sysvars.h"
#include "host/selection/selection.h"
#include "support/row_name.h"
#include "support/run_command.h"
#include "support/scratch_folder.h"
#include "ui/qt/command_bar.h"
#include "ui/qt/drawing_files.h"
#include "ui/qt/korvo_application.h"
#include "ui/qt/main_window.h"
#include "ui/qt/palette_window.h"
#include "ui/qt/prompt_input.h"
#include "ui/qt/script_run.h"
#include "ui/qt/ui_texts.h"
#include "ui/qt/window_places.h"

namespace {

using korvo::testing::Quoted;
using korvo::testing::RunCommand;

// A string_view need not end in a zero, so its size is passed along with its data.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Creates the layer first when the drawing lacks it, then adds a line with z 0 to model space and
// returns its id.
host::ObjectId AddLine(host::Drawing& drawing, double x1, double y1, double x2, double y2,
                       const std::string& layer = "0") {
    if (drawing.FindLayer(layer) == nullptr) {
        drawing.AddLayer(layer);
    }
    host::Entity entity;
    entity.layer = layer;
    entity.geometry = host::LineData{{x1, y1, 0.0}, {x2, y2, 0.0}};
    return drawing.AddEntity(drawing.ModelSpace(), std::move(entity));
}

// A DXF file of n horizontal lines, one unit apart.
void WriteLines(const std::filesystem::path& file, int n) {
    // Binary mode keeps the newlines as written. The file has only an ENTITIES section. Each LINE
    // is on layer 0 (code 8) and runs from (0, i) (codes 10, 20) to (100, i) (codes 11, 21), so n
    // lines span y from 0 to n - 1.
    std::ofstream out(file, std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        out << "0\nLINE\n8\n0\n10\n0\n20\n" << i << "\n11\n100\n21\n" << i << '\n';
    }
    out << "0\nENDSEC\n0\nEOF\n";
}

// The DXF layer's reading held back until the test lets it go, to look at the window meanwhile.
class GatedFiles final : public qt::DrawingFiles {
  public:
    // New is never held back; only Read and Write wait at their gates.
    std::shared_ptr<host::Drawing> New() override { return dxf_.New(); }
    std::shared_ptr<host::Drawing> Read(const std::filesystem::path& file) override {
        // Blocks the calling thread until the test sets readGate. A std::promise hands out a
        // single future, so each gate serves one read or one write.
        readGate.get_future().wait();
        return dxf_.Read(file);
    }
    void Write(const host::Drawing& drawing, const std::filesystem::path& file) override {
        writeGate.get_future().wait();
        dxf_.Write(drawing, file);
    }
    // The test sets these to let a held read or write go on.
    std::promise<void> readGate;
    std::promise<void> writeGate;

  private:
    qt::DxfDrawingFiles dxf_;
};

struct Program {
    // Members are built in their declared order. The platform needs files and input, the session
    // needs the platform, and the window needs the platform, session, input and files, so the
    // declarations must keep this order.
    explicit Program(qt::DrawingFiles& drawingFiles)
        : files(drawingFiles),
          input(std::make_shared<qt::PromptInput>()),
          platform(host::MakeEmbeddedHost(files.New(), input)),
          session(platform),
          window(platform, session, input, files),
          palette(&window),
          form(palette) {
        // The palette's controls are built before the operations are registered on the form and
        // before FormCreate runs. Then both windows are shown, and the test waits until the
        // drawing window is exposed.
        palette.Build(form);
        app::RegisterOperations(form, session);
        window.AttachPalette(&palette, &form);
        form.FormCreate();
        window.resize(800, 600);
        window.show();
        palette.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Fetched from the view each time, so it follows the drawing that Open or New puts there.
    host::Drawing& Drawing() { return *window.View()->Drawing(); }
    // Converts drawing coordinates to the view's pixels, rounded to a whole point.
    QPoint OnScreen(double x, double y) { return window.View()->ToDevice({x, y}).toPoint(); }

    qt::DrawingFiles& files;
    std::shared_ptr<qt::PromptInput> input;
    host::EmbeddedPlatform platform;
    cad::CadSession session;
    qt::MainWindow window;
    qt::PaletteWindow palette;
    app::TForm1 form;
};

class Desk : public ::testing::Test {
  protected:
    // Each test gets its own scratch folder for files and a plain DXF reader and writer.
    korvo::testing::ScratchFolder folder_;
    qt::DxfDrawingFiles files_;
};

// ---- Menus ----

struct ShortcutRow {
    std::string name;
    std::string_view action;
    QKeySequence keys;
};

// Looks through every top-level menu for an item with the given text, and returns nullptr when
// none matches.
QAction* MenuAction(QMenuBar* bar, std::string_view text) {
    for (QAction* menu : bar->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == Text(text)) {
                return action;
            }
        }
    }
    return nullptr;
}

class MenuShortcuts : public Desk, public ::testing::WithParamInterface<ShortcutRow> {};

TEST_P(MenuShortcuts, AreOnTheirMenuItems) {
    Program program(files_);
    QAction* action = MenuAction(program.window.menuBar(), GetParam().action);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Desk, MenuShortcuts,
                         ::testing::ValuesIn(std::vector<ShortcutRow>{
                             {"New", qt::kNewAction, QKeySequence("Ctrl+N")},
                             {"Open", qt::kOpenAction, QKeySequence("Ctrl+O")},
                             {"Save", qt::kSaveAction, QKeySequence("Ctrl+S")},
                             {"SaveAs", qt::kSaveAsAction, QKeySequence("Ctrl+Shift+S")},
                             {"Exit", qt::kExitAction, QKeySequence("Ctrl+Q")},
                             {"Undo", qt::kUndoAction, QKeySequence("Ctrl+Z")},
                             {"Redo", qt::kRedoAction, QKeySequence("Ctrl+Y")},
                             {"Delete", qt::kDeleteAction, QKeySequence("Del")},
                         }),
                         korvo::testing::RowName{});

TEST_F(Desk, CtrlNStartsANewDrawingAndOpenedFilesAreRecent) {
    const std::filesystem::path file = folder_ / "site.dxf";
    WriteLines(file, 3);
    Program program(files_);
    ASSERT_TRUE(program.window.Open(file));
    // Open puts the file into the recent list. The title carries "[*]", the place where Qt shows
    // the window's modified mark.
    EXPECT_EQ(program.window.RecentFiles(), QStringList{QString::fromStdString(file.string())});
    EXPECT_EQ(program.window.windowTitle(), "site.dxf[*] - Korvo");
    // Shortcuts reach the active window; without a window manager only Qt itself makes it so.
    QApplication::setActiveWindow(&program.window);
    QTest::keyClick(&program.window, Qt::Key_N, Qt::ControlModifier);
    // Ctrl+N replaces the drawing with a new, empty one named Drawing1.dxf.
    EXPECT_EQ(program.window.windowTitle(), "Drawing1.dxf[*] - Korvo");
    EXPECT_TRUE(program.Drawing().Block(program.Drawing().ModelSpace()).entities.empty());
}

TEST(QtTexts, QtsOwnButtonsAreJapanese) {
    // Loads Qt's own translations into the application, so that Qt's standard buttons read in
    // Japanese.
    ASSERT_TRUE(qt::LoadJapaneseTranslations(*QCoreApplication::instance()));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "キャンセル");
}

// ---- Windows on the screens ----

struct PlaceRow {
    std::string name;
    QRect owner;
    QPoint expected;
};

class PaletteBeside : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(PaletteBeside, TheDrawingWindowWithinTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    // The palette is 200 by 400 on a 1920 by 1080 screen.
    EXPECT_EQ(qt::PlaceBeside(GetParam().owner, QSize(200, 400), screen), GetParam().expected);
}

// A palette on the right starts at the owner's right edge, 100 + 1000 = 1100. An owner ending at
// 1800 leaves no room for 200, so the palette goes left, to 800 - 200 = 600. A full-width owner
// puts it inside, at 1920 - 200 = 1720. An owner at y 900 would push the palette's bottom to 1300,
// so y drops to 1080 - 400 = 680.
INSTANTIATE_TEST_SUITE_P(Desk, PaletteBeside,
                         ::testing::ValuesIn(std::vector<PlaceRow>{
                             {"Right", QRect(100, 50, 1000, 700), QPoint(1100, 50)},
                             {"LeftWhenNoRoomRight", QRect(800, 50, 1000, 700), QPoint(600, 50)},
                             {"InsideWhenNoRoomEither", QRect(0, 50, 1920, 700), QPoint(1720, 50)},
                             {"RaisedAtTheBottom", QRect(100, 900, 1000, 700), QPoint(1100, 680)},
                         }),
                         korvo::testing::RowName{});

struct ScreenRow {
    std::string name;
    QRect frame;
    QRect expected;
};

class BackOnScreen : public ::testing::TestWithParam<ScreenRow> {};

TEST_P(BackOnScreen, WhenItsScreenIsGone) {
    // Two screens side by side; the right one lower and smaller.
    const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, 200, 1280, 984)};
    EXPECT_EQ(qt::OntoScreen(GetParam().frame, screens), GetParam().expected);
}

// A frame on either screen stays where it is, and so does one straddling both while its top shows
// on the first. x 5000 comes back to 1920 + 1280 - 200 = 3000, and y -900 comes down to 0. A top
// at y 100, above the second screen, which starts at 200, moves down to 200. A frame larger than
// any screen is cut to the first screen's 1920 by 1040.
INSTANTIATE_TEST_SUITE_P(
    Desk, BackOnScreen,
    ::testing::ValuesIn(std::vector<ScreenRow>{
        {"OnTheFirst", QRect(10, 10, 200, 400), QRect(10, 10, 200, 400)},
        {"OnTheSecond", QRect(2000, 300, 200, 400), QRect(2000, 300, 200, 400)},
        {"PartlyOffKeptWhileItsTitleShows", QRect(1800, 500, 200, 400), QRect(1800, 500, 200, 400)},
        {"FarRight", QRect(5000, 300, 200, 400), QRect(3000, 300, 200, 400)},
        {"AboveTheFirst", QRect(100, -900, 200, 400), QRect(100, 0, 200, 400)},
        {"TitleInTheGapAboveTheSecond", QRect(2500, 100, 200, 400), QRect(2500, 200, 200, 400)},
        {"TooLargeShrinks", QRect(-50000, 0, 4000, 3000), QRect(0, 0, 1920, 1040)},
    }),
    korvo::testing::RowName{});

TEST_F(Desk, PaletteIsKeptOnAScreenAndBesideTheWindowAtFirst) {
    Program program(files_);
    const QRect screen = program.window.screen()->availableGeometry();
    // true asks for the first placement, beside the window; false only brings the palette back
    // onto a screen.
    program.window.PlacePalette(true);
    EXPECT_TRUE(screen.contains(program.palette.frameGeometry())) << screen.width();
    program.palette.move(-30000, 40000);  // where a screen that is gone had it
    program.window.PlacePalette(false);
    EXPECT_TRUE(screen.contains(program.palette.frameGeometry()));
    EXPECT_EQ(program.form.Left(), program.palette.x());  // and the palette's settings know it
}

TEST_F(Desk, WindowPlaceAndRecentFilesAreKeptInTheSettings) {
    const auto settings = app::SettingsLocation::Single(folder_ / "korvo.ini");
    const std::filesystem::path file = folder_ / "kept.dxf";
    WriteLines(file, 1);
    {
        // This program is closed and destroyed at the closing brace, before the second one reads
        // the same settings file.
        Program program(files_);
        program.window.UseSettings(settings);
        program.window.setGeometry(40, 60, 640, 480);
        ASSERT_TRUE(program.window.Open(file));
        ASSERT_TRUE(program.window.close());
    }
    Program again(files_);
    again.window.UseSettings(settings);
    EXPECT_EQ(again.window.geometry(), QRect(40, 60, 640, 480));
    EXPECT_EQ(again.window.RecentFiles(), QStringList{QString::fromStdString(file.string())});
}

// ---- A drawing read on a worker thread ----

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
  public:
    int paints = 0;

  protected:
    // Returns false so the view still receives and handles every event; the filter only counts the
    // Paint ones.
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// What the window showed while the worker was held at its gate.
struct FileWorkSeen {
    bool progress = false;
    bool paletteOff = false;
    bool busyCursor = false;
    bool painted = false;
};

// Runs the file work with the worker held at its gate, looks at the window meanwhile, and lets
// the worker go.
FileWorkSeen WatchFileWork(Program& program, std::promise<void>& gate,
                           const std::function<bool()>& work) {
    FileWorkSeen seen;
    PaintCounter counter;
    program.window.View()->installEventFilter(&counter);
    int ticks = 0;
    QTimer watch;
    // The timer fires only while work() turns the event loop, which the read or write must do
    // while its worker waits. On the third tick the window is sampled and a repaint is asked for.
    // On a later tick with a paint seen, or after 2000 ticks without one, the timer stops and the
    // gate opens, so the worker is always let go.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 3) {
            seen.progress = program.window.Progress()->isVisible();
            seen.paletteOff = !program.palette.isEnabled();
            seen.busyCursor = QApplication::overrideCursor() != nullptr &&
                              QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            // Earlier paints are dropped from the count, so only a paint asked for while the
            // worker is held proves the window still paints.
            counter.paints = 0;
            program.window.View()->update();
        } else if (ticks > 3 && (counter.paints > 0 || ticks > 2000)) {
            seen.painted = counter.paints > 0;
            watch.stop();
            gate.set_value();
        }
    });
    watch.start(1);
    // work returns once the gate is open and the file work is done; by then the progress bar, the
    // palette and the cursor must be back as before.
    EXPECT_TRUE(work());
    program.window.View()->removeEventFilter(&counter);
    EXPECT_FALSE(program.window.Progress()->isVisible());
    EXPECT_TRUE(program.palette.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    return seen;
}

TEST_F(Desk, ReadingAndWritingShowProgressWhileTheWindowKeepsPainting) {
    const std::filesystem::path file = folder_ / "large.dxf";
    // The loop runs the read and then the write through the same watch, each held at its own gate.
    WriteLines(file, 20000);
    GatedFiles gated;
    Program program(gated);
    for (const auto& [name, gate, work] :
         std::vector<std::tuple<std::string, std::promise<void>*, std::function<bool()>>>{
             {"read", &gated.readGate, [&] { return program.window.Open(file); }},
             {"write", &gated.writeGate,
              [&] { return program.window.SaveAs(folder_ / "copy.dxf"); }},
         }) {
        const FileWorkSeen seen = WatchFileWork(program, *gate, work);
        EXPECT_TRUE(seen.progress) << name;
        EXPECT_TRUE(seen.paletteOff) << name;
        EXPECT_TRUE(seen.busyCursor) << name;
        EXPECT_TRUE(seen.painted) << name;
    }
    // All 20000 lines were read, the copy exists, and the title follows the name saved as.
    EXPECT_EQ(program.Drawing().Block(program.Drawing().ModelSpace()).entities.size(), 20000u);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "copy.dxf"));
    EXPECT_EQ(program.window.windowTitle(), "copy.dxf[*] - Korvo");
}

// ---- The layer panel ----

TEST_F(Desk, LayerTurnedOffInThePanelIsNeitherDrawnNorPicked) {
    Program program(files_);
    host::Drawing& drawing = program.Drawing();
    // AddLine makes both layers: the line at y 0 goes on one layer and the line at y 50 on the
    // other.
    const host::ObjectId hidden = AddLine(drawing, 0, 0, 100, 0, "境界");
    AddLine(drawing, 0, 50, 100, 50, "道路");
    program.window.View()->ZoomExtents();
    program.window.Layers()->Refresh();
    QTreeWidgetItem* row = program.window.Layers()->Row("境界");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    EXPECT_EQ(program.window.Layers()->Row("0")->text(1), Text(qt::kCurrentLayerMark));

    // Checks the pixel at the drawing point and the pixels just above and below it, since a
    // one-pixel line may fall on the row next to the rounded point. A gray value below 128 counts
    // as dark.
    const auto darkAt = [&](double x, double y) {
        const QImage picture = program.window.View()->grab().toImage();
        const QPoint at = program.OnScreen(x, y);
        for (int dy = -1; dy <= 1; ++dy) {
            if (qGray(picture.pixel(at.x(), at.y() + dy)) < 128) {
                return true;
            }
        }
        return false;
    };
    const auto picked = [&] {
        // Picks at the hidden line's midpoint (50, 0) with the drawing's pick aperture and no
        // filter.
        return host::PickAt(drawing, {50, 0, 0}, host::PickAperture(drawing), {});
    };
    EXPECT_TRUE(darkAt(50, 0));
    EXPECT_EQ(picked(), hidden);

    row->setCheckState(0, Qt::Unchecked);
    // Turning a layer off in the panel makes its colour negative, which is how DXF marks a layer
    // that is off.
    EXPECT_LT(drawing.FindLayer("境界")->color, 0);
    EXPECT_FALSE(darkAt(50, 0));
    EXPECT_TRUE(darkAt(50, 50));
    // An id of 0 means nothing was picked. The line on the layer that is off also escapes a
    // crossing selection drawn over it.
    EXPECT_EQ(picked(), 0u);
    EXPECT_TRUE(host::SelectCrossing(drawing, {-1, -1, 0}, {101, 1, 0}, {}).empty());
    EXPECT_TRUE(program.window.isWindowModified());  // the layer's state is saved with it
}

// ---- Number fields ----

struct FieldRow {
    std::string name;
    std::string edit;
    QString typed;
    bool red;
};

class NumberField : public Desk, public ::testing::WithParamInterface<FieldRow> {};

TEST_P(NumberField, ThatIsNoNumberGetsARedFrameAndATip) {
    Program program(files_);
    // Looks up the field's widget by the palette's control name.
    auto* edit = qobject_cast<QLineEdit*>(program.palette.ControlWidget(GetParam().edit));
    ASSERT_NE(edit, nullptr);
    // Select all followed by Backspace empties the field, so it holds only the text typed next.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, GetParam().typed);
    EXPECT_EQ(edit->property("notANumber").toBool(), GetParam().red);
    EXPECT_EQ(edit->toolTip() == Text(qt::kNotANumberTip), GetParam().red);
    // The form reads back the text as typed, whether it is a number or not.
    EXPECT_EQ(QString::fromStdString(program.form.Get(GetParam().edit)), GetParam().typed);
    // Back to a number, and set by the model, the frame follows.
    program.form.Set(GetParam().edit, "2");
    EXPECT_FALSE(edit->property("notANumber").toBool());
}

// A comma is not taken as a decimal sign, an empty field counts as no number, and an exponent is a
// number. Edit12 is a name field and never turns red.
INSTANTIATE_TEST_SUITE_P(Desk, NumberField,
                         ::testing::ValuesIn(std::vector<FieldRow>{
                             {"Letters", "Edit3", "abc", true},
                             {"CommaDecimal", "Edit3", "0,5", true},
                             {"Empty", "Edit1", "", true},
                             {"Number", "Edit3", "0.25", false},
                             {"Exponent", "Edit1", "1e1", false},
                             {"NameFieldIsNoNumberField", "Edit12", "H_MOJI", false},
                         }),
                         korvo::testing::RowName{});

// ---- The command line and prompts ----

TEST_F(Desk, UpAndDownRecallWhatWasTyped) {
    Program program(files_);
    qt::CommandBar* bar = program.window.Commands();
    // The same line typed twice in a row is kept only once for recall.
    for (const char* typed : {"12,3", "@5<30", "@5<30"}) {
        bar->Input()->setText(typed);
        bar->Submit();
    }
    const auto key = [&](Qt::Key k) {
        QTest::keyClick(bar->Input(), k);
        return bar->Input()->text();
    };
    // Up walks back to the oldest line and stays there; Down walks forward, and stepping past the
    // newest gives an empty line.
    EXPECT_EQ(key(Qt::Key_Up), "@5<30");
    EXPECT_EQ(key(Qt::Key_Up), "12,3");
    EXPECT_EQ(key(Qt::Key_Up), "12,3");
    EXPECT_EQ(key(Qt::Key_Down), "@5<30");
    EXPECT_EQ(key(Qt::Key_Down), "");
}

// Moves the mouse over the view, the X server's pointer too where there is one (else its own
// events would take the cursor back), and waits until the view shows what it should then.
bool HoverUntil(QWidget* view, QPoint at, const std::function<bool()>& shown) {
    // Sets the pointer on the screen as well as moving the mouse in the view. qWaitFor turns the
    // event loop until shown returns true or 2000 ms pass, and the result says which happened.
    QCursor::setPos(view->mapToGlobal(at));
    QTest::mouseMove(view, at);
    return QTest::qWaitFor(shown, 2000);
}

TEST_F(Desk, PickPromptHighlightsTheCandidateAndAMissIsWritten) {
    Program program(files_);
    const host::ObjectId line = AddLine(program.Drawing(), 0, 0, 100, 0);
    AddLine(program.Drawing(), 0, 60, 100, 60);
    qt::DrawingView* view = program.window.View();
    view->ZoomExtents();
    bool under = false, away = false;
    // Ask below runs its own event loop until it is answered, so the hovering is queued to run
    // inside that loop.
    QTimer::singleShot(0, [&] {
        // Over the line at y 0 that line must be the one highlighted. Halfway to the line at y 60
        // nothing is highlighted, and the click there misses.
        under = HoverUntil(view, program.OnScreen(50, 0), [&] {
            return view->Highlighted() == std::vector<host::ObjectId>{line};
        });
        away =
            HoverUntil(view, program.OnScreen(50, 30), [&] { return view->Highlighted().empty(); });
        QTest::mouseClick(view, Qt::LeftButton, {}, program.OnScreen(50, 30));
    });
    // Even a miss answers as a pick; the command history then ends with the nothing-picked text.
    const host::InputAnswer answer = view->Ask({host::RequestKind::Entity, "選択: ", std::nullopt});
    EXPECT_TRUE(std::holds_alternative<host::PickAnswer>(answer));
    EXPECT_TRUE(under);
    EXPECT_TRUE(away);
    EXPECT_TRUE(
        program.window.Commands()->History()->toPlainText().endsWith(Text(qt::kNothingPicked)));
}

TEST_F(Desk, TheBlockBeingInsertedFollowsTheCursor) {
    Program program(files_);
    host::Drawing& drawing = program.Drawing();
    // TABLE's base is (0, 0), and its single line runs 40 units down from that base.
    const host::BlockKey block = drawing.AddBlock("TABLE", {0, 0, 0});
    host::Entity side;
    side.geometry = host::LineData{{0, 0, 0}, {0, -40, 0}};  // a table hangs from its corner
    drawing.AddEntity(block, std::move(side));
    // These two short lines set the extents to (0, 0)-(100, 100) for ZoomExtents.
    AddLine(drawing, 0, 0, 1, 0);  // the drawing's corners
    AddLine(drawing, 99, 100, 100, 100);
    qt::DrawingView* view = program.window.View();
    view->ZoomExtents();
    // A point request with snaps on and a preview of TABLE at scale 1 and rotation 0.
    host::InputRequest request{host::RequestKind::Point, "点: ", std::nullopt, /*snaps=*/true,
                               host::InsertPreview{"TABLE", 1.0, 1.0, 1.0, 0.0}};
    bool drawnBelowTheCursor = false, nothingBeside = false;
    QTimer::singleShot(0, [&] {
        const auto grayAt = [&](double x, double y) {
            return qGray(view->grab().toImage().pixel(program.OnScreen(x, y)));
        };
        // With the cursor at (60, 80), the block's line runs down to (60, 40). So (60, 60) turns
        // darker than gray 200, while (70, 60), beside the line, stays light.
        drawnBelowTheCursor =
            HoverUntil(view, program.OnScreen(60, 80), [&] { return grayAt(60, 60) < 200; });
        nothingBeside = grayAt(70, 60) > 200;
        // CancelPrompt ends the Ask below.
        view->CancelPrompt();
    });
    view->Ask(request);
    EXPECT_TRUE(drawnBelowTheCursor);
    EXPECT_TRUE(nothingBeside);
}

TEST_F(Desk, CoordinatesShowFromTheStart) {
    Program program(files_);
    EXPECT_TRUE(program.window.Coordinates()->isVisible());
    const QSize before = program.window.View()->size();
    // The label starts at "0.0000, 0.0000" and changes once the pointer moves. The view keeps its
    // size, so the label's room is reserved from the start.
    EXPECT_TRUE(HoverUntil(program.window.View(), QPoint(37, 41), [&] {
        return program.window.Coordinates()->text() != "0.0000, 0.0000";
    }));
    EXPECT_EQ(program.window.View()->size(), before);  // nothing moves on the first move
}

// ---- korvo --script ----

// The program's exit status (-1 when it did not exit) and standard output; Qt runs offscreen.
std::pair<int, std::string> RunProgram(const std::string& program, const std::string& arguments) {
    // Standard error is thrown away; RunCommand returns the shell's wait status together with the
    // program's output.
    const auto [status, out] = RunCommand("QT_QPA_PLATFORM=offscreen " + Quoted(program) + " " +
                                          arguments + " 2>/dev/null");
    // When the program did not exit normally, for example when it ended on a signal, the status is
    // reported as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

struct ArgumentRow {
    std::string name;
    QStringList arguments;
    bool valid;
};

class ProgramArguments : public ::testing::TestWithParam<ArgumentRow> {};

TEST_P(ProgramArguments, AreTakenOrRefused) {
    bool taken = true;
    try {
        // Refused arguments throw std::invalid_argument; any other exception fails the test.
        qt::ParseProgramArguments(GetParam().arguments);
    } catch (const std::invalid_argument&) {
        taken = false;
    }
    EXPECT_EQ(taken, GetParam().valid);
}

// --screenshot needs --script, and --script needs a file. Only one drawing is taken, and unknown
// options are refused. After "--", a name starting with a dash is taken as the drawing.
INSTANTIATE_TEST_SUITE_P(
    Desk, ProgramArguments,
    ::testing::ValuesIn(std::vector<ArgumentRow>{
        {"Nothing", {}, true},
        {"Drawing", {"a.dxf"}, true},
        {"Script", {"--script", "s.korvo", "--screenshot", "o.png", "a.dxf"}, true},
        {"DashedDrawingAfterTheEnd", {"--", "-a.dxf"}, true},
        {"ScreenshotWithoutScript", {"--screenshot", "o.png"}, false},
        {"ScriptWithoutFile", {"--script"}, false},
        {"TwoDrawings", {"a.dxf", "b.dxf"}, false},
        {"Unknown", {"--png", "o.png"}, false},
    }),
    korvo::testing::RowName{});

TEST_F(Desk, ScriptRunPrintsAsTheBatchProgramAndPicturesBothWindows) {
    const std::filesystem::path drawing = folder_ / "square.dxf";
    {
        std::ofstream out(drawing, std::ios::binary);
        // A closed LWPOLYLINE (code 70 set to 1) with four vertices: a square of 10000 on layer 0.
        out << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
               "10\n0\n20\n0\n10\n10000\n20\n0\n10\n10000\n20\n10000\n10\n0\n20\n10000\n"
               "0\nENDSEC\n0\nEOF\n";
    }
    const std::filesystem::path script = folder_ / "run.korvo";
    {
        std::ofstream out(script, std::ios::binary);
        // The script sets UpDown3 to 0, presses 自動, answers its point with the square's centre,
        // and prints Edit16.
        out << "set UpDown3 0\npress 自動\npoint 5000 5000\nprint Edit16\n";
    }
    const std::filesystem::path picture = folder_ / "shot.png";
    const auto [status, out] =
        RunProgram(KORVO_PROGRAM, "--script " + Quoted(script.string()) + " --screenshot " +
                                      Quoted(picture.string()) + " " + Quoted(drawing.string()));
    // The batch program runs the same drawing and script; it must exit 0 too and print exactly the
    // same output.
    const auto [batchStatus, batchOut] =
        RunProgram(KORVO_BATCH, Quoted(drawing.string()) + " " + Quoted(script.string()));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(batchStatus, 0);
    EXPECT_EQ(out, batchOut);
    EXPECT_NE(out.find("Edit16=3"), std::string::npos) << out;

    const QImage shot(QString::fromStdString(picture.string()));
    ASSERT_FALSE(shot.isNull());
    // The drawing window on the left, the palette on the right: each holds its own pixels.
    const auto darkIn = [&](const QRect& area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
            }
        }
        return dark;
    };
    // The palette's client area lies at the picture's right edge. The drawing area checked runs
    // from a quarter to seven twelfths of the width and from a quarter to three quarters of the
    // height.
    const int paletteWidth = app::kForm.clientWidth;
    // The picture must be more than twice the palette's width, so the palette area starts past the
    // picture's middle.
    ASSERT_GT(shot.width(), paletteWidth * 2);
    const QRect paletteArea(shot.width() - paletteWidth, 0, paletteWidth, app::kForm.clientHeight);
    const QRect drawingArea(shot.width() / 4, shot.height() / 4, shot.width() / 3,
                            shot.height() / 2);
    // A pixel counts as dark when its gray value is below 100.
    EXPECT_GT(darkIn(paletteArea), 200);  // captions and frames
    EXPECT_GT(darkIn(drawingArea), 50);   // the square and its triangles
}

TEST_F(Desk, ScriptErrorsEndTheProgramWithTheBatchStatus) {
    const std::filesystem::path script = folder_ / "bad.korvo";
    {
        std::ofstream out(script, std::ios::binary);
        out << "press NoSuchButton\n";
    }
    // A script naming a button that does not exist ends the program with status 2. Given a drawing
    // file that was never written, the status is 3.
    EXPECT_EQ(RunProgram(KORVO_PROGRAM, "--script " + Quoted(script.string())).first, 2);
    EXPECT_EQ(RunProgram(KORVO_PROGRAM, "--script " + Quoted(script.string()) + " " +
                                            Quoted((folder_ / "none.dxf").string()))
                  .first,
              3);
}

// ---- Editing ----

// A closed square of 10000, as a surveyed lot; the palette's 自動 splits it.
void WriteSquare(const std::filesystem::path& file) {
    // The same closed square as the script test writes.
    std::ofstream out(file, std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
           "10\n0\n20\n0\n10\n10000\n20\n0\n10\n10000\n20\n10000\n10\n0\n20\n10000\n"
           "0\nENDSEC\n0\nEOF\n";
}

// Erased entities stay in model space's list with erased set, and undo clears the flag again; only
// entities not erased are counted.
std::size_t LiveEntities(const host::Drawing& drawing) {
    std::size_t live = 0;
    for (host::ObjectId id : drawing.Block(drawing.ModelSpace()).entities) {
        live += drawing.Find(id)->erased ? 0 : 1;
    }
    return live;
}

// The user's answers to the prompts to come: each action runs once the next prompt waits; a
// prompt left over is cancelled, so a test never hangs on one.
class Answers {
  public:
    Answers(qt::DrawingView* view, std::vector<std::function<void()>> actions)
        : actions_(std::move(actions)) {
        // The context object ties both the connection and the queued calls to this Answers, so
        // they stop when it is destroyed.
        QObject::connect(view, &qt::DrawingView::PromptChanged, &context_,
                         [this, view](const QString& prompt) {
                             // An empty prompt is neither answered nor counted.
                             if (prompt.isEmpty()) {
                                 return;
                             }
                             // The index is taken when the prompt appears. The action runs on the
                             // next pass of the event loop, once the prompt is waiting. A prompt
                             // beyond the list is cancelled.
                             const std::size_t next = asked_++;
                             QTimer::singleShot(0, &context_, [this, view, next] {
                                 if (next < actions_.size()) {
                                     actions_[next]();
                                 } else {
                                     view->CancelPrompt();
                                 }
                             });
                         });
    }
    // Counts the non-empty prompts seen so far, answered or cancelled.
    std::size_t Asked() const { return asked_; }

  private:
    QObject context_;
    std::vector<std::function<void()>> actions_;
    std::size_t asked_ = 0;
};

// Types a whole line and submits it, as Return would.
void TypeLine(qt::CommandBar* bar, const QString& text) {
    bar->Input()->setText(text);
    bar->Submit();
}

TEST_F(Desk, UndoAndRedoTakeAPaletteOperationAndItsCounterBackAndForth) {
    const std::filesystem::path file = folder_ / "lot.dxf";
    WriteSquare(file);
    Program program(files_);
    ASSERT_TRUE(program.window.Open(file));
    QApplication::setActiveWindow(&program.window);
    qt::DrawingView* view = program.window.View();
    EXPECT_FALSE(program.window.UndoAction()->isEnabled());
    EXPECT_FALSE(program.window.RedoAction()->isEnabled());
    // UpDown3 is set to 0 as in the script test, and the counter in Edit16 is read before and
    // after the operation.
    program.form.SetPosition("UpDown3", 0);
    const std::string counterBefore = program.form.Get("Edit16");
    const std::size_t entitiesBefore = LiveEntities(program.Drawing());

    bool undoOffWhileAsked = false;
    const auto answerPoint = [&] {
        // Answers the operation's point prompt by typing; undo must be off while the operation
        // waits.
        undoOffWhileAsked = !program.window.UndoAction()->isEnabled();
        view->AnswerText("5000,5000");
    };
    Answers answers(view, {answerPoint});
    program.palette.Press("自動");
    const std::string counterAfter = program.form.Get("Edit16");
    const std::size_t entitiesAfter = LiveEntities(program.Drawing());
    EXPECT_TRUE(undoOffWhileAsked);
    ASSERT_NE(counterAfter, counterBefore);
    ASSERT_GT(entitiesAfter, entitiesBefore);
    ASSERT_TRUE(program.window.UndoAction()->isEnabled());

    // Space in the drawing repeats the operation: it asks for its point again (and is cancelled).
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Space);
    // There are two prompts now: the first run's and the repeat's. Answers cancels the repeat
    // because only one answer was given, and the cancelled repeat leaves the counter as it was.
    EXPECT_EQ(answers.Asked(), 2u);
    EXPECT_FALSE(program.palette.OperationRunning());
    EXPECT_EQ(program.form.Get("Edit16"), counterAfter);

    // Ctrl+Z takes back the whole operation together with its counter. Undo was off before the
    // operation, so after one undo it is off again.
    QTest::keyClick(&program.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LiveEntities(program.Drawing()), entitiesBefore);
    EXPECT_EQ(program.form.Get("Edit16"), counterBefore);
    EXPECT_TRUE(program.window.Commands()->History()->toPlainText().endsWith("元に戻す: 自動"));
    EXPECT_FALSE(program.window.UndoAction()->isEnabled());
    ASSERT_TRUE(program.window.RedoAction()->isEnabled());

    // Ctrl+Shift+Z redoes just as Ctrl+Y does below.
    QTest::keyClick(&program.window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(LiveEntities(program.Drawing()), entitiesAfter);
    EXPECT_EQ(program.form.Get("Edit16"), counterAfter);
    QTest::keyClick(&program.window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&program.window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(program.form.Get("Edit16"), counterAfter);
    EXPECT_EQ(LiveEntities(program.Drawing()), entitiesAfter);
}

TEST_F(Desk, EnterInTheDrawingRepeatsTheLastCommand) {
    Program program(files_);
    qt::CommandBar* bar = program.window.Commands();
    qt::DrawingView* view = program.window.View();
    // Answers for the typed LINE and for its repeat: two points and an empty line each, which ends
    // each command.
    Answers answers(view, {[&] { TypeLine(bar, "0,0"); }, [&] { TypeLine(bar, "100,0"); },
                           [&] { TypeLine(bar, ""); }, [&] { TypeLine(bar, "0,10"); },
                           [&] { TypeLine(bar, "100,10"); }, [&] { TypeLine(bar, ""); }});
    TypeLine(bar, "LINE");
    view->setFocus();
    // Return in the drawing repeats LINE, which then asks three more times.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(answers.Asked(), 6u);
    EXPECT_EQ(LiveEntities(program.Drawing()), 2u);
}

// Two lines, one above the other, and the drawing zoomed to them.
struct TwoLines {
    // A line at y 0 and a line at y 50, each 100 long.
    explicit TwoLines(Program& program)
        : lower(AddLine(program.Drawing(), 0, 0, 100, 0)),
          upper(AddLine(program.Drawing(), 0, 50, 100, 50)) {
        program.window.View()->ZoomExtents();
    }
    host::ObjectId lower;
    host::ObjectId upper;
};

// A press, a single move, and a release with the same modifier keys.
void Drag(QWidget* view, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    QTest::mousePress(view, Qt::LeftButton, keys, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, keys, to);
}

struct GestureRow {
    std::string name;
    std::function<void(Program&)> gesture;
    bool lower;
    bool upper;
};

class SelectionBeforeACommand : public Desk, public ::testing::WithParamInterface<GestureRow> {};

TEST_P(SelectionBeforeACommand, IsMadeByClicksAndDrags) {
    Program program(files_);
    const TwoLines lines(program);
    GetParam().gesture(program);
    std::vector<host::ObjectId> expected;
    if (GetParam().lower) {
        expected.push_back(lines.lower);
    }
    if (GetParam().upper) {
        expected.push_back(lines.upper);
    }
    std::vector<host::ObjectId> selected = program.window.View()->Selection();
    // Both lists are sorted, so the order of selection plays no part in the check.
    std::sort(selected.begin(), selected.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
    // The highlight shows exactly the selection, and Delete is enabled only while something is
    // selected.
    EXPECT_EQ(program.window.View()->Highlighted(), program.window.View()->Selection());
    EXPECT_EQ(program.window.DeleteAction()->isEnabled(), !expected.empty());
}

// A click on the lower line picks it. A window dragged left to right from (-5, -5) to (105, 30)
// encloses only the lower line. One starting at x 10 misses both lines' left ends at x 0 and takes
// neither. Dragged right to left, the rectangle takes what it crosses, so both lines. A
// Shift-click on the upper line takes it out, and Esc empties the selection.
INSTANTIATE_TEST_SUITE_P(
    Desk, SelectionBeforeACommand,
    ::testing::ValuesIn(std::vector<GestureRow>{
        {"ClickPicks",
         [](Program& p) {
             QTest::mouseClick(p.window.View(), Qt::LeftButton, {}, p.OnScreen(50, 0));
         },
         true, false},
        {"WindowLeftToRightTakesWhatItEncloses",
         [](Program& p) { Drag(p.window.View(), p.OnScreen(-5, -5), p.OnScreen(105, 30)); }, true,
         false},
        {"WindowLeftToRightLeavesWhatItCrosses",
         [](Program& p) { Drag(p.window.View(), p.OnScreen(10, -5), p.OnScreen(105, 60)); }, false,
         false},
        {"CrossingRightToLeftTakesWhatItCrosses",
         [](Program& p) { Drag(p.window.View(), p.OnScreen(90, 60), p.OnScreen(10, -5)); }, true,
         true},
        {"ShiftTakesOut",
         [](Program& p) {
             Drag(p.window.View(), p.OnScreen(90, 60), p.OnScreen(10, -5));
             QTest::mouseClick(p.window.View(), Qt::LeftButton, Qt::ShiftModifier,
                               p.OnScreen(50, 50));
         },
         true, false},
        {"EscClears",
         [](Program& p) {
             Drag(p.window.View(), p.OnScreen(90, 60), p.OnScreen(10, -5));
             QTest::keyClick(p.window.View(), Qt::Key_Escape);
         },
         false, false},
    }),
    korvo::testing::RowName{});

struct EraseRow {
    std::string name;
    std::function<void(Program&)> erase;
};

class SelectionThenErase : public Desk, public ::testing::WithParamInterface<EraseRow> {};

TEST_P(SelectionThenErase, ErasesItAsOneUndoStep) {
    Program program(files_);
    const TwoLines lines(program);
    // The history is cleared so that the one Ctrl+Z below can only undo the erase.
    program.Drawing().ClearHistory();
    QApplication::setActiveWindow(&program.window);
    // The click at (50, 50) selects the upper line.
    QTest::mouseClick(program.window.View(), Qt::LeftButton, {}, program.OnScreen(50, 50));
    ASSERT_EQ(program.window.View()->Selection(), std::vector<host::ObjectId>{lines.upper});
    GetParam().erase(program);
    EXPECT_TRUE(program.Drawing().Find(lines.upper)->erased);
    EXPECT_FALSE(program.Drawing().Find(lines.lower)->erased);
    EXPECT_TRUE(program.window.View()->Selection().empty());
    EXPECT_FALSE(program.window.View()->Prompting());
    // The history reports one object found.
    EXPECT_TRUE(program.window.Commands()->History()->toPlainText().contains("1 個を検出"));
    QTest::keyClick(&program.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(program.Drawing().Find(lines.upper)->erased);
}

// The erase comes from the Delete key, from the menu item, or from E typed in the drawing, which
// goes to the command line, followed by Return there.
INSTANTIATE_TEST_SUITE_P(
    Desk, SelectionThenErase,
    ::testing::ValuesIn(std::vector<EraseRow>{
        {"DeleteKey", [](Program& p) { QTest::keyClick(&p.window, Qt::Key_Delete); }},
        {"DeleteMenuItem", [](Program& p) { p.window.DeleteAction()->trigger(); }},
        {"TypedE",
         [](Program& p) {
             QTest::keyClick(p.window.View(), Qt::Key_E);
             QTest::keyClick(p.window.Commands()->Input(), Qt::Key_Return);
         }},
    }),
    korvo::testing::RowName{});

TEST_F(Desk, EraseHighlightsWhatItHasChosenWhileItWaits) {
    Program program(files_);
    const TwoLines lines(program);
    qt::DrawingView* view = program.window.View();
    std::vector<host::ObjectId> shownAtSecondPrompt;
    // The first prompt is answered by a window around the lower line and then an empty line. The
    // second prompt records what is highlighted before its own empty answer.
    Answers answers(view, {[&] {
                               Drag(view, program.OnScreen(-5, -5), program.OnScreen(105, 30));
                               view->AnswerText({});
                           },
                           [&] {
                               shownAtSecondPrompt = view->Highlighted();
                               view->AnswerText({});
                           }});
    TypeLine(program.window.Commands(), "ERASE");
    // The chosen line is highlighted while ERASE waits and erased afterwards, and then nothing is
    // highlighted.
    EXPECT_EQ(shownAtSecondPrompt, std::vector<host::ObjectId>{lines.lower});
    EXPECT_TRUE(program.Drawing().Find(lines.lower)->erased)
        << program.window.Commands()->History()->toPlainText().toStdString();
    EXPECT_TRUE(view->Highlighted().empty());
}

struct TypedRow {
    std::string name;
    std::vector<QString> lines;  // the first starts the command, the rest answer its prompts
    std::size_t liveLines;
    std::string lastMessage;
};

class TypedCommands : public Desk, public ::testing::WithParamInterface<TypedRow> {};

// After three lines drawn as three commands.
TEST_P(TypedCommands, RunOnTheHost) {
    Program program(files_);
    qt::CommandBar* bar = program.window.Commands();
    // Three LINE commands run, each from (0, 0) to one corner and ended by an empty line, leaving
    // three steps to undo. Each Answers is destroyed at the end of its pass, so its connection
    // does not reach the next command.
    for (const char* to : {"100,0", "100,100", "0,100"}) {
        Answers answers(program.window.View(),
                        {[&] { TypeLine(bar, "0,0"); }, [&] { TypeLine(bar, to); },
                         [&] { TypeLine(bar, ""); }});
        TypeLine(bar, "LINE");
    }
    ASSERT_EQ(LiveEntities(program.Drawing()), 3u);
    std::vector<std::function<void()>> actions;
    for (std::size_t i = 1; i < GetParam().lines.size(); ++i) {
        // i is copied into each action; GetParam returns a reference to a row that lives for the
        // whole test.
        actions.push_back([&, i] { TypeLine(bar, GetParam().lines[i]); });
    }
    Answers answers(program.window.View(), actions);
    TypeLine(bar, GetParam().lines.front());
    EXPECT_FALSE(program.window.View()->Prompting());
    EXPECT_EQ(LiveEntities(program.Drawing()), GetParam().liveLines);
    EXPECT_TRUE(bar->History()->toPlainText().endsWith(Text(GetParam().lastMessage)))
        << bar->History()->toPlainText().toStdString();
    // An empty line that ends a command is not kept for recall, so the last line kept is the one
    // before it.
    EXPECT_EQ(bar->Typed().back(), GetParam().lines.back().isEmpty()
                                       ? GetParam().lines[GetParam().lines.size() - 2]
                                       : GetParam().lines.back());
}

// U undoes one line, UNDO 3 undoes all three, and UNDO answered with 2 leaves one. UNDO 4 stops at
// the start. REDO with nothing undone says so. ERASE ALL erases all three, and LINE adds a fourth.
// ZOOM E and an unknown name change nothing.
INSTANTIATE_TEST_SUITE_P(
    Desk, TypedCommands,
    ::testing::ValuesIn(std::vector<TypedRow>{
        {"U", {"U"}, 2, "元に戻す: LINE"},
        {"Undo3", {"UNDO 3"}, 0, "元に戻す: LINE"},
        {"UndoAsked", {"UNDO", "2"}, 1, "元に戻す: LINE"},
        {"UndoPastTheStart", {"UNDO 4"}, 0, "元に戻す: LINE"},
        {"RedoWithNothingUndone", {"REDO"}, 3, "やり直す操作はありません。"},
        {"EraseAll", {"ERASE", "ALL", ""}, 0, "オブジェクトを選択: "},
        {"Line", {"LINE", "5,5", "6,6", ""}, 4, "次の点を指定 または [元に戻す(U)]: "},
        {"ZoomE", {"ZOOM E"}, 3, "コマンド: ZOOM E"},
        {"Unknown", {"FOO"}, 3, "コマンド FOO は不明です。"},
    }),
    korvo::testing::RowName{});

TEST_F(Desk, RedoAfterUndoFromTheCommandBar) {
    Program program(files_);
    qt::CommandBar* bar = program.window.Commands();
    // The line added straight to the drawing counts as a step: U takes it back and REDO brings it
    // again.
    AddLine(program.Drawing(), 0, 0, 10, 0);
    TypeLine(bar, "U");
    EXPECT_EQ(LiveEntities(program.Drawing()), 0u);
    TypeLine(bar, "REDO");
    EXPECT_EQ(LiveEntities(program.Drawing()), 1u);
}

// ---- Object snaps ----

struct SnapRow {
    std::string name;
    int modes;
    host::Vec2 cursor;  // in drawing units: the line is 100 long on a window of some 500 pixels
    // The point the prompt measures from; only the perpendicular row needs one.
    std::optional<host::Point3> basePoint;
    host::SnapKind kind;
    host::Vec2 expected;
};

class SnapMarker : public Desk, public ::testing::WithParamInterface<SnapRow> {};

TEST_P(SnapMarker, ShowsTheSnapKindAtItsPoint) {
    Program program(files_);
    host::Drawing& drawing = program.Drawing();
    // A horizontal line from 0 to 100 at y 0, a vertical one at x 50 from y -20 to 80 crossing it
    // at (50, 0), and a circle of radius 10 about (80, 50).
    AddLine(drawing, 0, 0, 100, 0);
    AddLine(drawing, 50, -20, 50, 80);
    host::Entity circle;
    circle.geometry = host::CircleData{{80, 50, 0}, 10};
    drawing.AddEntity(drawing.ModelSpace(), std::move(circle));
    // OSMODE holds only the mode the row tests.
    drawing.SetVariable("OSMODE", GetParam().modes);
    program.palette.hide();  // on an X server it may lie over the drawing's corner
    qt::DrawingView* view = program.window.View();
    view->ZoomExtents();
    std::optional<host::Snap> shown;
    int markerPixels = 0;
    QTimer::singleShot(0, [&] {
        const QPoint at = program.OnScreen(GetParam().cursor.x, GetParam().cursor.y);
        // From beside it: a move to where the pointer already is would be no move.
        // From beside it: a move to where the pointer already is would be no move.
        HoverUntil(view, at - QPoint(30, 30), [] { return true; });
        // The hover's wait ends as soon as a snap is shown.
        HoverUntil(view, at, [&] { return view->SnapShown().has_value(); });
        shown = view->SnapShown();
        const QImage picture = view->grab().toImage();
        const QPoint marker = program.OnScreen(GetParam().expected.x, GetParam().expected.y);
        // Counts pixels in the marker's colour range within 8 pixels each way of the expected
        // point; more than 8 must be found.
        for (int y = marker.y() - 8; y <= marker.y() + 8; ++y) {
            for (int x = marker.x() - 8; x <= marker.x() + 8; ++x) {
                const QColor c = picture.pixelColor(x, y);
                markerPixels += c.red() > 180 && c.green() > 80 && c.green() < 160 && c.blue() < 60;
            }
        }
        view->CancelPrompt();
    });
    view->Ask({host::RequestKind::Point, "点: ", GetParam().basePoint});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->kind, GetParam().kind);
    // Within a pixel: the nearest point follows the cursor's own pixel.
    const double pixel = host::PixelSize(drawing);
    EXPECT_NEAR(shown->point.x, GetParam().expected.x, pixel);
    EXPECT_NEAR(shown->point.y, GetParam().expected.y, pixel);
    EXPECT_GT(markerPixels, 8);
    EXPECT_FALSE(view->SnapShown().has_value());  // gone with the prompt
}

// The rows snap to the endpoint (100, 0) from near (99, 1), the vertical line's midpoint (50, 30),
// and the circle's centre. They also snap to the lines' crossing (50, 0), perpendicular from the
// base point (20, 30) onto the lower line at (20, 0), the nearest point (20, 0), and the circle's
// quadrant (90, 50).
INSTANTIATE_TEST_SUITE_P(
    Desk, SnapMarker,
    ::testing::ValuesIn(std::vector<SnapRow>{
        {"Endpoint",
         host::kSnapEndpoint,
         {99, 1},
         std::nullopt,
         host::SnapKind::Endpoint,
         {100, 0}},
        {"Midpoint",
         host::kSnapMidpoint,
         {51, 29},
         std::nullopt,
         host::SnapKind::Midpoint,
         {50, 30}},
        {"Center", host::kSnapCenter, {81, 51}, std::nullopt, host::SnapKind::Center, {80, 50}},
        {"Intersection",
         host::kSnapIntersection,
         {51, 1},
         std::nullopt,
         host::SnapKind::Intersection,
         {50, 0}},
        {"Perpendicular",
         host::kSnapPerpendicular,
         {20, 0.5},
         host::Point3{20, 30, 0},
         host::SnapKind::Perpendicular,
         {20, 0}},
        {"Nearest", host::kSnapNearest, {20, 0.5}, std::nullopt, host::SnapKind::Nearest, {20, 0}},
        {"Quadrant",
         host::kSnapQuadrant,
         {90, 51},
         std::nullopt,
         host::SnapKind::Quadrant,
         {90, 50}},
    }),
    korvo::testing::RowName{});

TEST_F(Desk, F3TurnsRunningSnapsOffAndOnWithoutAnEdit) {
    Program program(files_);
    AddLine(program.Drawing(), 0, 0, 100, 0);
    program.Drawing().SetVariable("OSMODE", host::kSnapEndpoint);
    program.Drawing().ClearHistory();
    QApplication::setActiveWindow(&program.window);
    qt::DrawingView* view = program.window.View();
    view->ZoomExtents();
    // The history is cleared and the undo count recorded, so any step that F3 added would show.
    const std::uint64_t undoSteps = program.Drawing().UndoCount();
    ASSERT_TRUE(program.window.SnapAction()->isChecked());
    std::vector<bool> snapped;
    QTimer::singleShot(0, [&] {
        // The cursor shifts by one pixel between hovers, so that each hover is a real move and the
        // view looks for a snap again.
        const QPoint near = program.OnScreen(99, 1);
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                // F3 is pressed before the second and third hovers: off, then on again.
                QTest::keyClick(&program.window, Qt::Key_F3);
            }
            QTest::qWait(20);
            // The predicate never holds, so the wait always runs its full 2000 ms, leaving the
            // view time to show or drop the marker.
            HoverUntil(view, near + QPoint(0, i % 2), [] { return false; });
            snapped.push_back(view->SnapShown().has_value());
        }
        view->CancelPrompt();
    });
    view->Ask({host::RequestKind::Point, "点: ", std::nullopt});
    EXPECT_EQ(snapped, (std::vector<bool>{true, false, true}));
    // F3 leaves OSMODE as it was, leaves the snap action checked, and adds no undo step.
    EXPECT_EQ(host::ToInteger(program.Drawing().GetVariable("OSMODE")), host::kSnapEndpoint);
    EXPECT_TRUE(program.window.SnapAction()->isChecked());
    EXPECT_EQ(program.Drawing().UndoCount(), undoSteps);
    // Triggering the action unchecks it and brings the running snap modes to 0.
    program.window.SnapAction()->trigger();  // the status bar's button
    EXPECT_FALSE(program.window.SnapAction()->isChecked());
    EXPECT_EQ(host::RunningSnapModes(program.Drawing()), 0);
}

}  // namespace
