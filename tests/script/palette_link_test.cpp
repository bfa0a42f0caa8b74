// The palette linked to the editor: an operation is one undo step with the palette's state, also
// when it ends cancelled, and Enter at an empty command line presses its button again.
#include "script/palette_link.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/automation/embedded_platform.h"
#include "script/player.h"

namespace script {
namespace {

struct Linked {
    Linked() {
        form.FormCreate();
        LinkPaletteToEditor(form, session, editor());
    }
    host::Editor& editor() { return app->Document()->editor(); }
    std::size_t Live() const { return drawing->Block(drawing->ModelSpace()).entities.size(); }

    std::shared_ptr<host::Drawing> drawing = std::make_shared<host::Drawing>();
    std::shared_ptr<host::ScriptedInput> input = std::make_shared<host::ScriptedInput>();
    std::shared_ptr<host::HostApplication> app = host::MakeEmbeddedHost(drawing, input);
    host::EmbeddedPlatform platform{app};
    cad::CadSession session{platform};
    std::ostringstream out;
    LineView view{out};
    app::TForm1 form{view};
};

// The base-line tool's work in small: a line, the counter, the last triangle and its flip button;
// then the pick is cancelled.
void AddThenCancel(Linked& f) {
    host::Entity line;
    line.geometry = host::LineData{{0, 0, 0}, {1, 0, 0}};
    const host::ObjectId id = f.drawing->AddEntity(f.drawing->ModelSpace(), std::move(line));
    f.form.SetCounter(f.form.Counter() + 1);
    f.form.SetLastBaseTriangle({{1, 2}, {3, 4}, {5, 6}});
    f.form.SetButton9Enabled(true);
    f.session.LastTriangleIds = {id};
    throw cad::Cancelled("cancelled");
}

TEST(PaletteLink, CancelledOperationIsOneStepWithThePalettesState) {
    Linked f;
    f.form.SetOperation("Button1", [&] { AddThenCancel(f); });
    const app::TForm1::OperationState before = f.form.CaptureOperationState();
    ASSERT_TRUE(f.form.Press("Button1"));
    const app::TForm1::OperationState after = f.form.CaptureOperationState();
    ASSERT_NE(after, before);
    EXPECT_EQ(f.drawing->UndoCount(), 1u);

    f.editor().SendCommand("U\n");
    EXPECT_EQ(f.input->Messages().back(), "元に戻す: " + f.form.Find("Button1").text);
    EXPECT_EQ(f.Live(), 0u);
    EXPECT_EQ(f.form.CaptureOperationState(), before);
    EXPECT_EQ(f.form.Get("Edit16"), "1");
    EXPECT_TRUE(f.session.LastTriangleIds.empty());

    f.editor().SendCommand("REDO\n");
    EXPECT_EQ(f.Live(), 1u);
    EXPECT_EQ(f.form.CaptureOperationState(), after);
    EXPECT_EQ(f.session.LastTriangleIds.size(), 1u);
}

TEST(PaletteLink, EnterRepeatsTheLastOperationThenTheLastCommand) {
    Linked f;
    int runs = 0;
    f.form.SetOperation("Button10", [&] { ++runs; });
    f.form.Press("Button10");
    f.editor().SendCommand("\n");
    EXPECT_EQ(runs, 2);
    f.editor().SendCommand("ZOOM E\n");
    f.editor().SendCommand(" ");
    EXPECT_EQ(runs, 2);
    // The repeated ZOOM asks again (and is cancelled: no answer is queued).
    EXPECT_EQ(
        f.input->Prompts(),
        (std::vector<std::string>{
            "窓の左下コーナーを指定 または [オブジェクト範囲(E)/窓(W)] <オブジェクト範囲>: "}));
}

}  // namespace
}  // namespace script
