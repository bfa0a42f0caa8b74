// The embedded host's platform: attaching, and the window channel reaching the host's frame and
// command line.
#include "host/automation/embedded_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cad/session.h"
#include "cad/window_channel.h"
#include "host/automation/automation_host.h"
#include "host/input/user_input.h"
#include "host/model/drawing.h"

namespace {

// Checks that an embedded host counts as the running CAD program, that attaching returns the
// current host application, and that text sent over the session's window channel reaches the
// host's editor and command line. Each test makes a new fixture in which the drawing and scripted
// input feed the host, the platform wraps the host, and the session is built on the platform.
// Members start in declaration order, so this order must stay.
struct PlatformFixture {
    std::shared_ptr<host::Drawing> drawing = std::make_shared<host::Drawing>();
    std::shared_ptr<host::ScriptedInput> input = std::make_shared<host::ScriptedInput>();
    std::shared_ptr<host::HostApplication> app = host::MakeEmbeddedHost(drawing, input);
    host::EmbeddedPlatform platform{app};
    cad::CadSession session{platform};

    bool Quiescent() { return app->GetAcadState().IsQuiescent; }
    std::string CurrentLayer() { return std::get<std::string>(drawing->GetVariable("CLAYER")); }
};

TEST(EmbeddedPlatform, TheCadProgramRunsAndAttachingGivesTheHost) {
    PlatformFixture f;
    EXPECT_TRUE(cad::IsCadRunning(f.session));
    EXPECT_EQ(f.platform.GetActiveObject(cad::kCadProgId), f.app);
    // Only the CAD program id is known; any other id throws instead of returning false or null.
    EXPECT_THROW(f.platform.IsCadRunning("Other.Application"), cad::AutomationError);
    EXPECT_THROW(f.platform.GetActiveObject("Other.Application"), cad::AutomationError);
}

TEST(EmbeddedPlatform, AnotherDrawingIsWhatTheNextAttachGets) {
    PlatformFixture f;
    const auto next = host::MakeEmbeddedHost(std::make_shared<host::Drawing>(), f.input);
    f.platform.SetApplication(next);
    EXPECT_EQ(f.platform.GetActiveObject(cad::kCadProgId), next);
    EXPECT_EQ(next->HWND(), host::EmbeddedPlatform::kCadFrame);
}

TEST(EmbeddedPlatform, CancelCharacterReachesTheFrameAndEndsAWaitingCommand) {
    PlatformFixture f;
    f.drawing->AddLayer("A");
    // The trailing space starts the command, which then waits for its layer name, so the host is
    // busy until the cancel character ends it.
    f.app->Document()->editor().TypeCharacters("_CLAYER ");
    ASSERT_FALSE(f.Quiescent());
    EXPECT_TRUE(f.session.Channel().SendCadCommand("\x03"));
    EXPECT_TRUE(f.Quiescent());
}

TEST(EmbeddedPlatform, CharactersTypedToTheCommandLineRunThere) {
    PlatformFixture f;
    f.drawing->AddLayer("H_TEXT");
    // The lower-case name still selects the layer that was added as H_TEXT, and the send leaves
    // the host quiescent.
    EXPECT_TRUE(f.session.Channel().TypeToCommandLine("\x1b_CLAYER h_text\r"));
    EXPECT_EQ(f.CurrentLayer(), "H_TEXT");
    EXPECT_TRUE(f.Quiescent());
}

TEST(EmbeddedPlatform, AFailingTypedCommandTellsTheCommandLineNotTheSender) {
    PlatformFixture f;
    // The send still succeeds. The unknown layer leaves CLAYER at 0 and puts exactly one message
    // naming the layer on the scripted input.
    EXPECT_TRUE(f.session.Channel().TypeToCommandLine("\x1b_CLAYER nowhere\r"));
    EXPECT_EQ(f.CurrentLayer(), "0");
    ASSERT_EQ(f.input->Messages().size(), 1u);
    EXPECT_NE(f.input->Messages()[0].find("nowhere"), std::string::npos);
}

TEST(EmbeddedPlatform, BringingTheFrameToTheFrontRaisesTheFrontEnd) {
    PlatformFixture f;
    int raised = 0;
    f.platform.SetForegroundHandler([&] { ++raised; });
    f.session.CadApp = f.app;
    cad::BringCadToFront(f.session);
    EXPECT_EQ(raised, 1);
    // A handle other than the host's frame is refused and does not call the foreground handler.
    EXPECT_FALSE(f.platform.SetForegroundWindow(99));
    EXPECT_EQ(raised, 1);
}

}  // namespace
