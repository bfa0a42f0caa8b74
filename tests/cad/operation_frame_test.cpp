// The operation frame per handler: which steps run, which errors reach the palette, SNAPMODE.
#include "cad/operation_frame.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "support/recording_host.h"
#include "support/test_palette.h"

namespace cad {
namespace {

using ::cad::testing::FakeApplication;
using ::cad::testing::FakePlatform;
using ::korvo::testing::TestPalette;

// Each handler's row as the palette's behaviour requires it.
struct HandlerRow {
    const char* name;
    FrameSteps steps;
    // When set, the frame empties LastTriangleIds, turns recording off and sends false to the
    // palette's button9 setting.
    bool resetsRecord;
    // When set, the frame sends exactly one copy-data message.
    bool cancelsCommand;
    // When set, the body reads SNAPMODE as 0; after the frame it is 1 for every row.
    bool snapOffInBody;
    // When set, an error from the body is rethrown. Otherwise the frame returns EndedSilently.
    bool bodyErrorReachesPalette;
    // The same choice, made for an error thrown from the rest step.
    bool restErrorReachesPalette;
};

const HandlerRow kRows[] = {
    {"Button1Click", kButton1ClickFrame, false, true, true, false, false},
    {"Button2Click", kButton2ClickFrame, true, true, true, false, false},
    {"Button3Click", kButton3ClickFrame, true, false, false, true, true},
    {"Button4Click", kButton4ClickFrame, false, true, false, true, true},
    {"Button5Click", kButton5ClickFrame, true, true, false, false, true},
    {"Button8Click", kButton8ClickFrame, true, true, true, false, true},
    {"Button9Click", kButton9ClickFrame, false, true, false, true, true},
    {"Button10Click", kButton10ClickFrame, true, true, false, false, false},
    {"Button11Click", kButton11ClickFrame, true, true, true, false, false},
    {"Button13Click", kButton13ClickFrame, true, true, false, true, true},
};

class OperationFrameTest : public ::testing::Test {
  protected:
    OperationFrameTest() {
        // The handle of this one top-level window becomes the application's frame, the target
        // later expected for copy data and foreground.
        frame = platform.Add(u"AutoCAD 2023 - [Drawing1.dwg]", u"Afx:00400000:8:00010003:0:0");
        SetSnap(1);
        application->document = document;
        application->frame = frame;
        platform.application = application;
        // A non-empty record with recording on, so the rows that reset it show a change.
        session.LastTriangleIds = {7, 8};
        session.LastTriangleRecording = true;
    }

    // SNAPMODE on the host, behind the recording document's back.
    Variant Snap() { return host.hostApp->ActiveDocument()->GetVariable("SNAPMODE"); }
    void SetSnap(int value) {
        host.hostApp->ActiveDocument()->SetVariable("SNAPMODE", std::int32_t{value});
    }

    FakePlatform platform;
    korvo::testing::HostFixture host;
    std::shared_ptr<korvo::testing::RecordingDocument> document = host.document;
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    WindowHandle frame = 0;
    // The session binds to platform, which must therefore be declared above it.
    CadSession session{platform};
    TestPalette palette;
};

TEST_F(OperationFrameTest, EachHandlerRunsItsStepsAndRestoresSnapModeAfterEsc) {
    for (const HandlerRow& row : kRows) {
        SCOPED_TRACE(row.name);
        // The frame changes session and palette state, so each row starts again from this
        // baseline. Resetting CadApp makes every row attach anew.
        platform.copyData.clear();
        platform.foreground.clear();
        session.LastTriangleIds = {7, 8};
        session.LastTriangleRecording = true;
        session.CadApp.reset();
        SetSnap(1);
        palette.button9Sets.clear();

        Variant snapInBody;
        const auto body = [&](Document& d) {
            snapInBody = d.GetVariable("SNAPMODE");
            // The body fails after reading SNAPMODE, so the rows are compared on how that error is
            // handled.
            throw Cancelled("Esc");
        };
        if (row.bodyErrorReachesPalette) {
            EXPECT_THROW(CadOperationFrame(session, palette, row.steps, body), Cancelled);
        } else {
            EXPECT_EQ(CadOperationFrame(session, palette, row.steps, body),
                      FrameOutcome::EndedSilently);
        }
        EXPECT_EQ(VariantToInt(snapInBody), row.snapOffInBody ? 0 : 1);
        EXPECT_EQ(VariantToInt(Snap()), 1);
        EXPECT_EQ(session.LastTriangleIds.empty(), row.resetsRecord);
        EXPECT_EQ(session.LastTriangleRecording, !row.resetsRecord);
        EXPECT_EQ(palette.button9Sets,
                  row.resetsRecord ? std::vector<bool>{false} : std::vector<bool>{});
        EXPECT_EQ(platform.copyData.size(), row.cancelsCommand ? 1u : 0u);
        // The frame stores the application it attached to in the session.
        EXPECT_EQ(session.CadApp, application);
        // The frame still calls SetForegroundWindow with the frame handle, even though the fake
        // refuses it.
        EXPECT_EQ(platform.foreground, std::vector<WindowHandle>{frame});
    }
}

TEST_F(OperationFrameTest, RestRunsAfterSnapModeIsBackAndItsErrorsFollowTheRow) {
    for (const HandlerRow& row : kRows) {
        SCOPED_TRACE(row.name);
        SetSnap(1);
        bool bodyRan = false;
        Variant snapInRest;
        const auto body = [&](Document&) { bodyRan = true; };
        const auto rest = [&](Document& d) {
            snapInRest = d.GetVariable("SNAPMODE");
            throw AutomationError("construction failed");
        };
        if (row.restErrorReachesPalette) {
            EXPECT_THROW(CadOperationFrame(session, palette, row.steps, body, rest),
                         AutomationError);
        } else {
            EXPECT_EQ(CadOperationFrame(session, palette, row.steps, body, rest),
                      FrameOutcome::EndedSilently);
        }
        EXPECT_TRUE(bodyRan);
        // Rest sees 1 even in rows that set 0 for the body, so SNAPMODE is restored before rest
        // runs.
        EXPECT_EQ(VariantToInt(snapInRest), 1);
        EXPECT_EQ(VariantToInt(Snap()), 1);
    }
}

TEST_F(OperationFrameTest, EveryKindOfErrorEndsASwallowingBodySilently) {
    // One error of each kind; kButton11ClickFrame swallows every one of them.
    const std::function<void()> throwers[] = {
        [] { throw Cancelled("Esc"); },
        [] { throw AutomationError("call failed"); },
        [] { throw BadNumber("'abc' is not a number"); },
        [] { throw std::out_of_range("index"); },
    };
    for (const auto& thrower : throwers) {
        bool restRan = false;
        EXPECT_EQ(CadOperationFrame(
                      session, palette, kButton11ClickFrame, [&](Document&) { thrower(); },
                      [&](Document&) { restRan = true; }),
                  FrameOutcome::EndedSilently);
        // A swallowed body error skips rest.
        EXPECT_FALSE(restRan);
        EXPECT_EQ(VariantToInt(Snap()), 1);
    }
}

TEST_F(OperationFrameTest, NothingHappensWhenTheCadProgramIsNotRunning) {
    platform.running = false;
    bool bodyRan = false;
    EXPECT_EQ(
        CadOperationFrame(session, palette, kButton2ClickFrame, [&](Document&) { bodyRan = true; }),
        FrameOutcome::CadNotRunning);
    EXPECT_FALSE(bodyRan);
    // Only the running check happens: no messages, no attach and no document writes.
    EXPECT_EQ(platform.log, std::vector<std::string>{"IsCadRunning AutoCAD.Application.24"});
    EXPECT_EQ(session.LastTriangleIds, (std::vector<ObjectId>{7, 8}));
    EXPECT_TRUE(session.LastTriangleRecording);
    EXPECT_TRUE(palette.button9Sets.empty());
    EXPECT_TRUE(document->writes.empty());
}

TEST_F(OperationFrameTest, StepsRunInOrderAndTheFinishedBodyIsReported) {
    EXPECT_EQ(CadOperationFrame(session, palette, kButton2ClickFrame, [](Document&) {}),
              FrameOutcome::Finished);
    // The expected order is: the running check, the cancel by copy data, the null post, the
    // attach, then the foreground request.
    const std::vector<std::string> expected = {
        "IsCadRunning AutoCAD.Application.24", "SendCopyData", "PostNull",
        "GetActiveObject AutoCAD.Application.24", "SetForegroundWindow"};
    EXPECT_EQ(platform.log, expected);
    // The cancel message goes to the application frame registered in the fixture.
    EXPECT_EQ(platform.copyData[0].target, frame);
}

TEST_F(OperationFrameTest, FailuresOutsideTheBodyReachThePalette) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"identifier not registered", [&] { platform.progIdRegistered = false; }},
        {"attach fails", [&] { platform.application = nullptr; }},
        {"no active document", [&] { application->document = nullptr; }},
        {"SNAPMODE unreadable", [&] { document->failingReads = {"SNAPMODE"}; }},
        {"SNAPMODE cannot be set to 0", [&] { document->failingWrites = {"SNAPMODE"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case undoes every earlier break before applying its own.
        platform.progIdRegistered = true;
        platform.application = application;
        application->document = document;
        document->failingReads.clear();
        document->failingWrites.clear();
        c.breakIt();
        bool bodyRan = false;
        EXPECT_THROW(CadOperationFrame(session, palette, kButton11ClickFrame,
                                       [&](Document&) { bodyRan = true; }),
                     AutomationError);
        EXPECT_FALSE(bodyRan);
    }
}

TEST_F(OperationFrameTest, SnapModeFailingToComeBackAfterASwallowedErrorStillReachesThePalette) {
    const auto body = [&](Document&) {
        // The restore is made to fail just before the body throws Cancelled, which Button2
        // swallows; the restore failure still reaches the palette.
        document->failingWrites = {"SNAPMODE"};
        throw Cancelled("Esc");
    };
    EXPECT_THROW(CadOperationFrame(session, palette, kButton2ClickFrame, body), AutomationError);
}

TEST_F(OperationFrameTest, ABodyErrorReachingThePaletteIsNotReplacedByTheRestoreFailure) {
    FrameSteps steps = kButton3ClickFrame;
    // Turning the guard on forces a restore, so the test checks that the body's BadNumber wins
    // over the restore's AutomationError.
    steps.snapGuard = true;
    const auto body = [&](Document&) {
        document->failingWrites = {"SNAPMODE"};
        throw BadNumber("bad width");
    };
    EXPECT_THROW(CadOperationFrame(session, palette, steps, body), BadNumber);
}

}  // namespace
}  // namespace cad
