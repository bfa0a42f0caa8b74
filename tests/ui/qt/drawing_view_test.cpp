// The drawing view answering the host's prompts from simulated mouse and keyboard events, its
// pan and zoom, and a palette operation run through the whole program: button, prompt, pick,
// drawing changed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/operations.h"
#include "app/palette_form.h"
#include "host/automation/embedded_platform.h"
#include "host/model/entities.h"
#include "support/row_name.h"
#include "support/scratch_folder.h"
#include "ui/qt/command_bar.h"
#include "ui/qt/drawing_files.h"
#include "ui/qt/drawing_view.h"
#include "ui/qt/main_window.h"
#include "ui/qt/palette_window.h"
#include "ui/qt/prompt_input.h"

namespace {

// Builds a line at z = 0 in model space and returns the id the drawing gives it, so a test can
// look the entity up again later.
host::ObjectId AddLine(host::Drawing& drawing, double x1, double y1, double x2, double y2) {
    host::Entity entity;
    entity.geometry = host::LineData{{x1, y1, 0.0}, {x2, y2, 0.0}};
    return drawing.AddEntity(drawing.ModelSpace(), std::move(entity));
}

// A 400 x 300 view of the drawing (0,0)-(100,75): device = (4x, 300 - 4y).
struct View {
    // The view must be shown and exposed before simulated events reach it. With centre (50, 37.5),
    // 4 pixels per unit and a 400 x 300 size, drawing (0,0) lands at device (0,300) and (100,75)
    // at (400,0).
    View() {
        view.resize(400, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetView(qt::ViewTransform({50.0, 37.5}, 4.0, QSizeF(400.0, 300.0)));
    }

    // Asks the prompt and plays the user's part once the prompt waits.
    host::InputAnswer Ask(host::RequestKind kind, const std::function<void()>& user) {
        // Queued with a zero delay so the user's part runs only after Ask below has started
        // waiting; run before Ask, the click or key would arrive while no prompt was open.
        QTimer::singleShot(0, &view, user);
        return view.Ask({kind, "prompt: ", std::nullopt});
    }

    qt::DrawingView view;
};

// Mirrors the transform set up in View. For example, (25, 50) gives (100, 300 - 200) = (100, 100).
// Rounding to whole pixels moves a point by at most half a pixel, or 0.125 drawing units, which is
// why the tests allow 0.25.
QPoint Device(double x, double y) {
    return QPoint(static_cast<int>(std::lround(4 * x)), static_cast<int>(std::lround(300 - 4 * y)));
}

// Moves through the midpoint and then to the end before releasing, so the view sees motion between
// press and release as it would in a real drag.
void Drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, (from + to) / 2);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

TEST(DrawingView, ClickAnswersAPointPromptInDrawingCoordinates) {
    View f;
    const host::InputAnswer answer = f.Ask(host::RequestKind::Point, [&] {
        // Device(25, 50) is pixel (100, 100). The answer must map it back to drawing units, not
        // return the pixel.
        QTest::mouseClick(&f.view, Qt::LeftButton, {}, Device(25, 50));
    });
    ASSERT_TRUE(std::holds_alternative<host::PointAnswer>(answer));
    EXPECT_NEAR(std::get<host::PointAnswer>(answer).point.x, 25.0, 0.25);
    EXPECT_NEAR(std::get<host::PointAnswer>(answer).point.y, 50.0, 0.25);
    EXPECT_TRUE(std::get<host::PointAnswer>(answer).clicked);  // the host snaps it
    // Once answered, the prompt is closed.
    EXPECT_FALSE(f.view.Prompting());
}

TEST(DrawingView, ClickAnswersAnEntityPromptWithAPick) {
    View f;
    const host::InputAnswer answer = f.Ask(host::RequestKind::Entity, [&] {
        // The drawing is empty here, so the pick still carries the clicked point, (10, 10) at
        // pixel (40, 260), even with nothing under it.
        QTest::mouseClick(&f.view, Qt::LeftButton, {}, Device(10, 10));
    });
    ASSERT_TRUE(std::holds_alternative<host::PickAnswer>(answer));
    EXPECT_NEAR(std::get<host::PickAnswer>(answer).point.x, 10.0, 0.25);
}

// The name becomes the test's name through RowName. The cancel is run while the prompt waits.
struct CancelRow {
    std::string name;
    std::function<void(qt::DrawingView&)> cancel;
};

class PromptCancel : public ::testing::TestWithParam<CancelRow> {};

TEST_P(PromptCancel, AnswersEsc) {
    View f;
    const host::InputAnswer answer =
        f.Ask(host::RequestKind::Point, [&] { GetParam().cancel(f.view); });
    EXPECT_TRUE(std::holds_alternative<host::Esc>(answer));
}

INSTANTIATE_TEST_SUITE_P(
    DrawingView, PromptCancel,
    ::testing::ValuesIn(std::vector<CancelRow>{
        {"EscKey", [](qt::DrawingView& view) { QTest::keyClick(&view, Qt::Key_Escape); }},
        {"CancelCharacterFromAnotherOperation",
         [](qt::DrawingView& view) {
             // A second PromptInput attached to the same view sends its interrupt to it. The
             // waiting prompt must end with Esc, just as with the key.
             qt::PromptInput input;
             input.Attach(&view);
             input.Interrupt();
         }},
    }),
    korvo::testing::RowName{});

TEST(DrawingView, RightButtonIsEnterForAPointPrompt) {
    View f;
    const host::InputAnswer answer = f.Ask(host::RequestKind::Point, [&] {
        // The right button answers a point prompt with empty text, which is how the host sees a
        // bare Enter.
        QTest::mouseClick(&f.view, Qt::RightButton, {}, Device(10, 10));
    });
    EXPECT_EQ(answer, host::InputAnswer(host::TextAnswer{""}));
}

// ---- Selection ----

struct SelectionRow {
    std::string name;
    // The steps the answer must hold, in the order the gesture made them.
    std::function<void(QWidget*)> user;  // ends with Enter
    std::vector<host::SelectionStep::Kind> kinds;
};

class Selection : public ::testing::TestWithParam<SelectionRow> {};

TEST_P(Selection, GestureGivesTheSteps) {
    View f;
    // The line runs along y = 10 from x = 10 to 30, so a click at (20, 10) lands on it and the
    // windows below can enclose or cross it.
    AddLine(*f.view.Drawing(), 10, 10, 30, 10);
    const host::InputAnswer answer =
        f.Ask(host::RequestKind::Selection, [&] { GetParam().user(&f.view); });
    ASSERT_TRUE(std::holds_alternative<host::SelectionAnswer>(answer));
    std::vector<host::SelectionStep::Kind> kinds;
    for (const host::SelectionStep& step : std::get<host::SelectionAnswer>(answer).steps) {
        kinds.push_back(step.kind);
    }
    EXPECT_EQ(kinds, GetParam().kinds);
}

INSTANTIATE_TEST_SUITE_P(
    DrawingView, Selection,
    ::testing::ValuesIn(std::vector<SelectionRow>{
        {"DragRightIsAWindow",
         [](QWidget* w) {
             // The drag runs from x = 5 to x = 40, left to right, so the rectangle is a window.
             Drag(w, Device(5, 20), Device(40, 5));
             QTest::keyClick(w, Qt::Key_Return);
         },
         {host::SelectionStep::Window}},
        {"DragLeftIsACrossingWindow",
         [](QWidget* w) {
             // The drag runs from x = 40 back to x = 20, right to left, so the rectangle is a
             // crossing window.
             Drag(w, Device(40, 20), Device(20, 5));
             QTest::keyClick(w, Qt::Key_Return);
         },
         {host::SelectionStep::Crossing}},
        {"ClickOnAnEntityPicksIt",
         [](QWidget* w) {
             QTest::mouseClick(w, Qt::LeftButton, {}, Device(20, 10));
             // The left click lands on the line and picks it. The right click then ends the
             // selection in place of Enter.
             QTest::mouseClick(w, Qt::RightButton, {}, Device(20, 10));
         },
         {host::SelectionStep::AtPoint}},
        {"ClicksOnEmptySpaceOpenAndCloseAWindow",
         [](QWidget* w) {
             // The first click at (50, 50) hits nothing and opens a rectangle. The second at (5,
             // 5) closes it. The second corner lies to the left of the first, so the step is a
             // crossing. Space ends the prompt.
             QTest::mouseClick(w, Qt::LeftButton, {}, Device(50, 50));
             QTest::mouseMove(w, Device(5, 5));
             QTest::mouseClick(w, Qt::LeftButton, {}, Device(5, 5));
             QTest::keyClick(w, Qt::Key_Space);
         },
         {host::SelectionStep::Crossing}},
        {"StepsAddUp",
         [](QWidget* w) {
             // A pick on the line, then a left-to-right drag through empty space. Both steps are
             // kept in order. The keypad Enter ends the selection as well.
             QTest::mouseClick(w, Qt::LeftButton, {}, Device(20, 10));
             Drag(w, Device(60, 60), Device(90, 40));
             QTest::keyClick(w, Qt::Key_Enter);
         },
         {host::SelectionStep::AtPoint, host::SelectionStep::Window}},
    }),
    korvo::testing::RowName{});

// A bare Enter, as a command's selection prompt takes it to end its selection.
TEST(DrawingView, EnterAtOnceAtASelectionIsABareEnter) {
    View f;
    // With no step taken, Enter gives empty text rather than an empty selection answer.
    const host::InputAnswer answer = f.Ask(host::RequestKind::Selection,
                                           [&] { QTest::keyClick(&f.view, Qt::Key_Return); });
    EXPECT_EQ(answer, host::InputAnswer(host::TextAnswer{""}));
}

TEST(DrawingView, SelectionShowsWhatItHasTaken) {
    View f;
    const host::ObjectId line = AddLine(*f.view.Drawing(), 10, 10, 30, 10);
    std::vector<host::SelectionStep> during;
    f.Ask(host::RequestKind::Selection, [&] {
        // The steps are read while the prompt is still open. Esc then ends it without handing
        // anything to the host.
        QTest::mouseClick(&f.view, Qt::LeftButton, {}, Device(20, 10));
        during = f.view.SelectionSteps();
        QTest::keyClick(&f.view, Qt::Key_Escape);
    });
    ASSERT_EQ(during.size(), 1u);
    // Taking the line into the selection leaves it in the drawing, not erased.
    EXPECT_EQ(f.view.Drawing()->Find(line)->erased, false);
    EXPECT_TRUE(f.view.SelectionSteps().empty());  // gone with the prompt
}

// ---- Pan and zoom ----

TEST(DrawingView, WheelZoomsAboutTheCursor) {
    // Pixel (80, 60). The drawing point under it must be the same before and after the zoom.
    View f;
    const QPoint cursor = Device(20, 60);
    const host::Vec2 before = f.view.ToDrawing(cursor);
    // An angle delta of 120 is one notch forward. It takes the scale from 4 to 5 pixels per unit.
    QWheelEvent wheel(cursor, f.view.mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.view, &wheel);
    const host::Vec2 after = f.view.ToDrawing(cursor);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    EXPECT_NEAR(f.view.View().PixelsPerUnit(), 5.0, 1e-9);
}

TEST(DrawingView, MiddleDragPansTheDrawingWithTheMouse) {
    View f;
    // The press, move and release shift the view by (+40, -20) pixels. Drawing (25, 50) was at
    // (100, 100), so it must now be at (140, 80).
    QTest::mousePress(&f.view, Qt::MiddleButton, {}, QPoint(100, 100));
    QTest::mouseMove(&f.view, QPoint(140, 80));
    QTest::mouseRelease(&f.view, Qt::MiddleButton, {}, QPoint(140, 80));
    const QPointF moved = f.view.ToDevice({25.0, 50.0});
    EXPECT_NEAR(moved.x(), 100 + 40, 1e-6);
    EXPECT_NEAR(moved.y(), 100 - 20, 1e-6);
}

TEST(DrawingView, ZoomToExtentsShowsTheWholeDrawing) {
    View f;
    // The line lies far outside the initial (0,0)-(100,75) view.
    AddLine(*f.view.Drawing(), 1000, 1000, 3000, 2000);
    f.view.ZoomExtents();
    // Both ends must fall inside the widget after ZoomExtents.
    EXPECT_TRUE(f.view.rect().contains(f.view.ToDevice({1000, 1000}).toPoint()));
    EXPECT_TRUE(f.view.rect().contains(f.view.ToDevice({3000, 2000}).toPoint()));
    // The host's pick box follows the view.
    EXPECT_NEAR(host::ToReal(f.view.Drawing()->GetVariable("VIEWSIZE")),
                300.0 / f.view.View().PixelsPerUnit(), 1e-9);
}

// ---- The whole program: a palette button, its prompt, the pick ----

// Drawings kept in memory by path, as a DXF reader and writer would keep them on disk.
class MemoryFiles final : public qt::DrawingFiles {
  public:
    // A new drawing starts empty. Only Read and Write keep state.
    std::shared_ptr<host::Drawing> New() override { return std::make_shared<host::Drawing>(); }
    std::shared_ptr<host::Drawing> Read(const std::filesystem::path& file) override {
        const auto found = lines.find(file);
        if (found == lines.end()) {
            throw qt::FileError("no such drawing");
        }
        auto drawing = std::make_shared<host::Drawing>();
        for (int i = 0; i < found->second; ++i) {
            AddLine(*drawing, 0, i, 10, i);
        }
        return drawing;
    }
    void Write(const host::Drawing& drawing, const std::filesystem::path& file) override {
        // Only the model-space entity count is kept, so a save then a read gives back lines alone,
        // whatever kinds of entities were saved.
        lines[file] = static_cast<int>(drawing.Block(drawing.ModelSpace()).entities.size());
    }
    std::map<std::filesystem::path, int> lines;  // a drawing is its number of lines
};

// Answers the next modal box with the button, and keeps its text. Looks for it a while: a box
// after reading a file comes once the reader's thread is done.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr) {
    // The timer lives on the heap and runs every millisecond. It must be started before the call
    // that opens the box, because that call does not return until the box is answered. It deletes
    // itself once it has clicked, or after 2000 ticks without finding a box. The text is copied
    // only when a place for it was given.
    auto* look = new QTimer;
    QObject::connect(look, &QTimer::timeout, [look, button, text, tries = 0]() mutable {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (text != nullptr) {
                *text = box->text();
            }
            look->deleteLater();
            box->button(button)->click();
        } else if (++tries > 2000) {
            look->deleteLater();
        }
    });
    look->start(1);
}

struct Program {
    // Members are built in declaration order: memory first, so files may refer to it, then files
    // before platform, since platform takes the new drawing from files.New().
    explicit Program(qt::DrawingFiles* drawingFiles = nullptr)
        : files(drawingFiles != nullptr ? *drawingFiles : memory),
          input(std::make_shared<qt::PromptInput>()),
          platform(host::MakeEmbeddedHost(files.New(), input)),
          session(platform),
          window(platform, session, input, files),
          palette(&window),
          form(palette) {
        // The palette's controls are built for the form before operations are registered on them.
        // The palette is attached and the form created before anything is shown.
        palette.Build(form);
        app::RegisterOperations(form, session);
        window.AttachPalette(&palette, &form);
        form.FormCreate();
        window.resize(800, 600);
        window.show();
        palette.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Goes through the window's view each time, so after Open it returns the drawing that was
    // opened.
    host::Drawing& Drawing() { return *window.View()->Drawing(); }
    // Converts a drawing point to a view pixel with the view's current pan and zoom, rounded to
    // whole pixels.
    QPoint OnScreen(double x, double y) { return window.View()->ToDevice({x, y}).toPoint(); }

    MemoryFiles memory;
    qt::DrawingFiles& files;
    std::shared_ptr<qt::PromptInput> input;
    host::EmbeddedPlatform platform;
    cad::CadSession session;
    qt::MainWindow window;
    qt::PaletteWindow palette;
    app::TForm1 form;
};

TEST(Program, EveryButtonHasItsOperation) {
    Program program;
    // A second form on the same palette is used only to get the list of registered button names.
    app::TForm1 other(program.palette);
    std::vector<std::string> registered = app::RegisterOperations(other, program.session);
    // Sorting is by characters, so "Button10" comes before "Button2". Button7 has no operation in
    // the expected list.
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(registered, (std::vector<std::string>{"Button1", "Button10", "Button11", "Button12",
                                                    "Button13", "Button2", "Button3", "Button4",
                                                    "Button5", "Button6", "Button8", "Button9"}));
}

TEST(Program, LengthWritingPromptsInTheCommandLineAndWritesThePickedLength) {
    Program program;
    program.form.Set("UpDown3", "0");  // scale 1: lengths as drawn
    // Two lines: the one measured, 12.5 long, and a shorter one. ZoomExtents brings both on screen
    // so the click can reach them.
    AddLine(program.Drawing(), 0, 0, 12.5, 0);
    AddLine(program.Drawing(), 0, 0, 0, 5);
    program.window.View()->ZoomExtents();
    const std::size_t before =
        program.Drawing().Block(program.Drawing().ModelSpace()).entities.size();

    QString prompt;
    // Runs once the operation is waiting at its prompt. It reads the command bar's prompt text,
    // then clicks (6, 0), partway along the 12.5 line.
    QTimer::singleShot(0, [&] {
        prompt = program.window.Commands()->PromptLabel()->text();
        QTest::mouseClick(program.window.View(), Qt::LeftButton, {}, program.OnScreen(6, 0));
    });
    // Clicking the palette button runs the operation. The click returns only after the operation
    // has ended, because its prompt waits in a nested event loop.
    QTest::mouseClick(qobject_cast<QPushButton*>(program.palette.ControlWidget("Button11")),
                      Qt::LeftButton);

    EXPECT_EQ(prompt, "長さ記入の1辺を選択 :");
    const auto& entities = program.Drawing().Block(program.Drawing().ModelSpace()).entities;
    // Exactly one entity is added, and it is the last in model space.
    ASSERT_EQ(entities.size(), before + 1);
    const auto* text =
        std::get_if<host::TextData>(&program.Drawing().Get(entities.back()).geometry);
    ASSERT_NE(text, nullptr);
    // With scale 1 the length 12.5 is written with two decimals.
    EXPECT_EQ(text->text, "12.50");
    EXPECT_FALSE(program.window.Busy());
    EXPECT_TRUE(program.window.isWindowModified());
}

TEST(Program, EscInThePaletteCancelsTheWaitingPrompt) {
    Program program;
    AddLine(program.Drawing(), 0, 0, 10, 0);
    bool waited = false;
    QTimer::singleShot(0, [&] {
        // Records that the operation's prompt really was waiting before Esc is sent to the palette
        // window.
        waited = program.window.View()->Prompting();
        QTest::keyClick(&program.palette, Qt::Key_Escape);
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(program.palette.ControlWidget("Button11")),
                      Qt::LeftButton);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(program.window.View()->Prompting());
    // Cancelling adds nothing: only the line drawn before the operation remains.
    EXPECT_EQ(program.Drawing().Block(program.Drawing().ModelSpace()).entities.size(), 1u);
}

TEST(Program, PanningAndZoomingLeaveTheDrawingUnmodified) {
    Program program;
    program.window.View()->ZoomExtents();
    // Zoom extents and a further 2x zoom at (10, 10) change only the view, not the drawing.
    program.window.View()->SetView(program.window.View()->View().ZoomedAt({10, 10}, 2.0));
    EXPECT_FALSE(program.window.Modified());
    AddLine(program.Drawing(), 0, 0, 1, 1);
    EXPECT_TRUE(program.window.Modified());
    // [*] is where Qt shows the window's modified mark. A new drawing is titled Drawing1.dxf.
    EXPECT_EQ(program.window.windowTitle(), "Drawing1.dxf[*] - Korvo");
}

// Files in a temporary folder, written and read by the DXF layer.
class DxfFolder : public ::testing::Test {
  protected:
    // Both members outlive the Program each test builds from files_, since the program keeps a
    // reference to them.
    korvo::testing::ScratchFolder folder_;
    qt::DxfDrawingFiles files_;
};

TEST_F(DxfFolder, SavedDrawingOpensAgainWithWhatTheOperationsMade) {
    Program program(&files_);
    program.form.Set("UpDown3", "0");
    AddLine(program.Drawing(), 0, 0, 12.5, 0);
    program.window.View()->ZoomExtents();
    // Answers the length prompt by clicking the 12.5 line. The file is saved once the operation
    // has written its text.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(program.window.View(), Qt::LeftButton, {}, program.OnScreen(6, 0));
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(program.palette.ControlWidget("Button11")),
                      Qt::LeftButton);
    const std::filesystem::path file = folder_ / "長さ.dxf";
    ASSERT_TRUE(program.window.SaveAs(file));

    // Reading back through the DXF layer must give the saved line and the written text, with
    // nothing else.
    ASSERT_TRUE(program.window.Open(file));
    std::vector<std::string> texts;
    int lines = 0;
    for (const host::ObjectId id :
         program.Drawing().Block(program.Drawing().ModelSpace()).entities) {
        const host::Geometry& geometry = program.Drawing().Get(id).geometry;
        lines += std::holds_alternative<host::LineData>(geometry) ? 1 : 0;
        if (const auto* text = std::get_if<host::TextData>(&geometry)) {
            texts.push_back(text->text);
        }
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(texts, std::vector<std::string>{"12.50"});
    // The title takes the file's name, including non-ASCII characters.
    EXPECT_EQ(program.window.windowTitle(), "長さ.dxf[*] - Korvo");
}

TEST_F(DxfFolder, MalformedFileIsRefusedWithItsLineAndTheDrawingStays) {
    Program program(&files_);
    AddLine(program.Drawing(), 0, 0, 1, 1);
    // Saving first gives the drawing a name, so the title afterwards shows that the old drawing
    // stayed.
    ASSERT_TRUE(program.window.SaveAs(folder_ / "kept.dxf"));
    const std::filesystem::path bad = folder_ / "bad.dxf";
    {
        std::FILE* f = std::fopen(bad.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // A LINE whose group 10 value is not a number.
        std::fputs("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n", f);
        std::fclose(f);
    }
    const std::shared_ptr<host::Drawing> before = program.window.View()->Drawing();
    QString shown;
    // Set up before Open, which waits in the error box until it is answered.
    AnswerNextBox(QMessageBox::Ok, &shown);
    EXPECT_FALSE(program.window.Open(bad));
    EXPECT_TRUE(shown.contains("bad.dxf を開けません。"));
    EXPECT_TRUE(shown.contains("line ")) << shown.toStdString();
    // The view still holds the same drawing object, not a new or partly read one.
    EXPECT_EQ(program.window.View()->Drawing(), before);
    EXPECT_EQ(program.window.windowTitle(), "kept.dxf[*] - Korvo");
}

TEST(Program, SaveAsNamesTheDrawingAndClearsTheChanges) {
    MemoryFiles files;
    Program program(&files);
    AddLine(program.Drawing(), 0, 0, 5, 5);
    ASSERT_TRUE(program.window.Modified());
    EXPECT_TRUE(program.window.SaveAs("/work/site.dxf"));
    // The new drawing held one line when saved, so one is recorded under that path.
    EXPECT_EQ(files.lines.at("/work/site.dxf"), 1);
    EXPECT_EQ(program.window.windowTitle(), "site.dxf[*] - Korvo");
    EXPECT_FALSE(program.window.isWindowModified());
    AddLine(program.Drawing(), 0, 0, 5, 6);
    EXPECT_TRUE(program.window.Save());
    // Save writes to the name that SaveAs gave, now with two lines.
    EXPECT_EQ(files.lines.at("/work/site.dxf"), 2);
}

TEST(Program, OpenGivesTheOperationsTheNewDrawing) {
    MemoryFiles files;
    files.lines["/work/other.dxf"] = 3;
    Program program(&files);
    EXPECT_TRUE(program.window.Open("/work/other.dxf"));
    EXPECT_EQ(program.Drawing().Block(program.Drawing().ModelSpace()).entities.size(), 3u);
    // The host application the operations reach through the platform must share the drawing the
    // view now shows.
    const auto attached = std::dynamic_pointer_cast<host::HostApplication>(
        program.platform.GetActiveObject(cad::kCadProgId));
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->Document()->editor().SharedDrawing(), program.window.View()->Drawing());
    EXPECT_EQ(program.window.windowTitle(), "other.dxf[*] - Korvo");
    // A freshly opened drawing starts unmodified.
    EXPECT_FALSE(program.window.isWindowModified());
}

struct QuestionRow {
    std::string name;
    // The button clicked in the save question, whether Open then succeeds, and whether first.dxf
    // was written again.
    QMessageBox::StandardButton answer;
    bool opened;
    bool saved;
};

class UnsavedChanges : public ::testing::TestWithParam<QuestionRow> {};

TEST_P(UnsavedChanges, AreAskedAboutBeforeAnotherDrawingOpens) {
    MemoryFiles files;
    files.lines["/work/other.dxf"] = 3;
    Program program(&files);
    // Saved while still empty, so first.dxf records 0 lines. It becomes 1 only if the added line
    // is saved when the question is answered with Yes.
    ASSERT_TRUE(program.window.SaveAs("/work/first.dxf"));
    AddLine(program.Drawing(), 0, 0, 5, 5);
    QString question;
    AnswerNextBox(GetParam().answer, &question);
    // Only Cancel stops the opening. No opens without saving.
    EXPECT_EQ(program.window.Open("/work/other.dxf"), GetParam().opened);
    EXPECT_EQ(question, "図面 first.dxf への変更を保存しますか?");
    EXPECT_EQ(files.lines.at("/work/first.dxf"), GetParam().saved ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Program, UnsavedChanges,
                         ::testing::ValuesIn(std::vector<QuestionRow>{
                             {"Save", QMessageBox::Yes, true, true},
                             {"Discard", QMessageBox::No, true, false},
                             {"Cancel", QMessageBox::Cancel, false, false},
                         }),
                         korvo::testing::RowName{});

TEST(Program, ClosingWithUnsavedChangesCanBeCancelled) {
    Program program;
    AddLine(program.Drawing(), 0, 0, 5, 5);
    AnswerNextBox(QMessageBox::Cancel);
    // Cancel keeps the window open.
    EXPECT_FALSE(program.window.close());
    EXPECT_TRUE(program.window.isVisible());
    AnswerNextBox(QMessageBox::No);
    EXPECT_TRUE(program.window.close());
    // Closing the main window hides the palette as well.
    EXPECT_FALSE(program.palette.isVisible());
}

TEST(Program, ClosingDuringAnOperationCancelsItAndClosesAfterwards) {
    Program program;
    AddLine(program.Drawing(), 0, 0, 10, 0);
    bool refused = false;
    // Runs while the operation waits. The close is refused but cancels the prompt, so the click
    // below returns.
    QTimer::singleShot(0, [&] { refused = !program.window.close(); });
    QTest::mouseClick(qobject_cast<QPushButton*>(program.palette.ControlWidget("Button11")),
                      Qt::LeftButton);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(program.window.Busy());
    AnswerNextBox(QMessageBox::No);  // the line added is not to be saved
    // Gives the event loop time to carry out the close that was put off until the operation ended.
    QTest::qWait(20);
    EXPECT_FALSE(program.window.isVisible());
}

TEST(Program, TypedCoordinatesAnswerAPointPrompt) {
    Program program;
    qt::DrawingView* view = program.window.View();
    QTimer::singleShot(0, [&] {
        view->setFocus();
        // Keys typed while the drawing has focus go to the command line's input. Return there
        // answers the prompt.
        QTest::keyClicks(view, "12.5,-3");  // typing in the drawing goes to the command line
        QTest::keyClick(program.window.Commands()->Input(), Qt::Key_Return);
    });
    const host::InputAnswer answer = view->Ask({host::RequestKind::Point, "点: ", std::nullopt});
    // Typed coordinates come back as raw text for the host to read, not as a point.
    EXPECT_EQ(answer, host::InputAnswer(host::TextAnswer{"12.5,-3"}));
}

// A user draws a line at the command line: LINE typed, the first point clicked beside an end
// point (the snap takes the end point itself), the next typed relative, Enter to finish.
TEST(Program, LineTypedAtTheCommandLineSnapsTheClickAndTakesTypedPoints) {
    Program program;
    AddLine(program.Drawing(), 0, 0, 10, 0);
    // Snapping is switched on before the click, so the click beside (0,0) must give exactly (0,0).
    program.Drawing().SetVariable("OSMODE", 1);
    program.window.View()->ZoomExtents();
    qt::CommandBar* commands = program.window.Commands();
    std::vector<QString> prompts;
    QTimer driver;  // answers each prompt once it shows; a prompt is a nested event loop
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const QString prompt = commands->PromptLabel()->text();
        // An empty label means no prompt is waiting. After three prompts the driver does nothing
        // more.
        if (prompt.isEmpty() || prompts.size() == 3) {
            return;
        }
        prompts.push_back(prompt);
        if (prompts.size() == 1) {
            // Clicks (0.05, 0.04), near the end (0,0) of the existing line.
            QTest::mouseClick(program.window.View(), Qt::LeftButton, {},
                              program.OnScreen(0.05, 0.04));
        } else if (prompts.size() == 2) {
            // A relative point: 0,5 from the first point (0,0) gives (0,5).
            QTest::keyClicks(commands->Input(), "@0,5");
            QTest::keyClick(commands->Input(), Qt::Key_Return);
        } else {
            // The third prompt, for a further point, is answered with Enter, which ends LINE.
            QTest::keyClick(commands->Input(), Qt::Key_Return);
        }
    });
    driver.start(5);
    QTimer guard;  // never hang: Esc ends the command
    guard.setSingleShot(true);
    // After 10 seconds the prompt is cancelled, so a driver that stopped answering ends the
    // command instead of hanging the test.
    QObject::connect(&guard, &QTimer::timeout, [&] { program.window.View()->CancelPrompt(); });
    guard.start(10000);
    // Typing LINE and Return starts the command. The Return click returns only after the command
    // has ended, so the driver is stopped after it.
    QTest::keyClicks(commands->Input(), "LINE");
    QTest::keyClick(commands->Input(), Qt::Key_Return);
    driver.stop();

    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(prompts[0].startsWith("1 点目を指定:"));
    const host::Entity& drawn = program.Drawing().Get(program.Drawing().LastEntity());
    const auto* line = std::get_if<host::LineData>(&drawn.geometry);
    ASSERT_NE(line, nullptr);
    // The snapped start is exactly (0,0), not the clicked (0.05, 0.04).
    EXPECT_EQ(line->start, (host::Point3{0, 0, 0}));
    EXPECT_EQ(line->end, (host::Point3{0, 5, 0}));
    EXPECT_FALSE(program.window.Busy());
    EXPECT_TRUE(program.window.isWindowModified());
}

TEST(Program, EscAtTheCommandLineCancelsThePrompt) {
    Program program;
    QTimer::singleShot(
        0, [&] { QTest::keyClick(program.window.Commands()->Input(), Qt::Key_Escape); });
    const host::InputAnswer answer =
        program.window.View()->Ask({host::RequestKind::Entity, "選択: ", std::nullopt});
    EXPECT_TRUE(std::holds_alternative<host::Esc>(answer));
}

}  // namespace
