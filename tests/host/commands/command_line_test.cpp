// The command line as the palette drives it: INSERT through AutoLISP, MOVE on the previous
// selection, LEADER with its answers, BOUNDARY through the finder hook, CLAYER typed, Esc, and
// unknown commands.
#include "host/commands/command_line.h"

#include <gtest/gtest.h>

#include "support/row_name.h"

#include <cmath>

#include "support/embedded_host.h"

namespace host {
namespace {

using korvo::testing::EmbeddedHost;

const std::string kInsertTable = "(command \"_-INSERT\" \"Korvo_1\" \"S\" 1 \"R\" 0)(princ)\r";

EmbeddedHost WithTableBlock(const char* name = "Korvo_1") {
    EmbeddedHost f;
    const auto block = f.doc().Blocks()->Add({0, 0, 0}, name);
    block->AddLine({0, 0, 0}, {15000, 0, 0});
    return f;
}

const InsertData& LastInsert(EmbeddedHost& f) {
    return std::get<InsertData>(f.drawing->Get(f.drawing->LastEntity()).geometry);
}

TEST(Insert, AutoLispFormAsksForThePointAndInserts) {
    EmbeddedHost f = WithTableBlock();
    f.input->Point(100, 200);
    f.doc().SendCommand(kInsertTable);
    const InsertData& insert = LastInsert(f);
    EXPECT_EQ(insert.block, "Korvo_1");
    EXPECT_EQ(insert.insertion, (Point3{100, 200, 0}));
    EXPECT_EQ(insert.xScale, 1.0);
    EXPECT_EQ(insert.yScale, 1.0);
    EXPECT_EQ(insert.rotation, 0.0);
    EXPECT_EQ(ToPoint(f.drawing->GetVariable("LASTPOINT")), (Point3{100, 200, 0}));
    EXPECT_EQ(f.input->Prompts(), std::vector<std::string>{"挿入位置を指定: "});
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
}

TEST(Insert, EscAtThePointInsertsNothing) {
    EmbeddedHost f = WithTableBlock();
    const ObjectId before = f.drawing->LastEntity();
    f.input->Cancel();
    f.doc().SendCommand(kInsertTable);
    EXPECT_EQ(f.drawing->LastEntity(), before);
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
    EXPECT_EQ(f.input->Messages().back(), "*キャンセル*");
}

TEST(Insert, PlainCommandLineWithAQuotedNameScaleAndRotation) {
    EmbeddedHost f = WithTableBlock("Area Table");
    f.doc().SendCommand("-INSERT \"Area Table\" S 2 R 90 10,20\r");
    const InsertData& insert = LastInsert(f);
    EXPECT_EQ(insert.block, "Area Table");
    EXPECT_EQ(insert.insertion, (Point3{10, 20, 0}));
    EXPECT_EQ(insert.xScale, 2.0);
    EXPECT_NEAR(insert.rotation, kPi / 2.0, 1e-12);
    EXPECT_TRUE(f.input->Prompts().empty());
}

TEST(Insert, UnknownBlockIsAClearError) {
    EmbeddedHost f;
    try {
        f.doc().SendCommand("(command \"_-INSERT\" \"Nowhere\" \"S\" 1 \"R\" 0)(princ)\r");
        FAIL() << "no error";
    } catch (const cad::AutomationError& e) {
        EXPECT_STREQ(e.what(), "INSERT: block \"Nowhere\" not found");
    }
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
}

// A number text and its circle at (1000, 2000) radius 500, and a bystander line.
struct MarkDrawing {
    EmbeddedHost f;
    ObjectId text = 0;
    ObjectId circle = 0;
    ObjectId bystander = 0;

    MarkDrawing() {
        auto space = f.doc().ModelSpace();
        circle = space->AddCircle({1000, 2000, 0}, 500)->ObjectID();
        auto number = space->AddText("7", {1000, 2000, 0}, 400);
        number->Alignment(cad::acAlignmentMiddleCenter);
        number->TextAlignmentPoint({1000, 2000, 0});
        text = number->ObjectID();
        bystander = space->AddLine({0, 0, 0}, {100, 0, 0})->ObjectID();
        // The user selects the mark, as the number move does before it sends MOVE.
        auto set = f.doc().SelectionSets()->Add("SSTEMP_1");
        f.input->Window({400, 1400, 0}, {1600, 2600, 0});
        set->SelectOnScreen({{0}, {std::string("TEXT,CIRCLE")}});
        set->Delete();
    }
};

TEST(Move, PreviousSelectionFollowsTheSecondPoint) {
    MarkDrawing m;
    ASSERT_EQ(m.f.input->Pending(), 0u);
    m.f.input->Point(4000, 2000);
    m.f.doc().SendCommand("MOVE\rPRE\r\r1000.000,2000.000,0.000\r");
    EXPECT_EQ(std::get<CircleData>(m.f.drawing->Get(m.circle).geometry).center,
              (Point3{4000, 2000, 0}));
    EXPECT_EQ(std::get<TextData>(m.f.drawing->Get(m.text).geometry).alignment,
              (Point3{4000, 2000, 0}));
    EXPECT_EQ(std::get<LineData>(m.f.drawing->Get(m.bystander).geometry).end, (Point3{100, 0, 0}));
    EXPECT_EQ(ToPoint(m.f.drawing->GetVariable("LASTPOINT")), (Point3{4000, 2000, 0}));
    // After the selection's own prompt, MOVE asked only for the second point.
    EXPECT_EQ(m.f.input->Prompts(),
              (std::vector<std::string>{"オブジェクトを選択: ",
                                        "目的点を指定 または <1 点目を移動距離として使用>: "}));
}

TEST(Move, EscAtTheSecondPointMovesNothingAndLeavesTheBasePoint) {
    MarkDrawing m;
    m.f.input->Cancel();
    m.f.doc().SendCommand("MOVE\rPRE\r\r1000.000,2000.000,0.000\r");
    EXPECT_EQ(std::get<CircleData>(m.f.drawing->Get(m.circle).geometry).center,
              (Point3{1000, 2000, 0}));
    EXPECT_EQ(ToPoint(m.f.drawing->GetVariable("LASTPOINT")), (Point3{1000, 2000, 0}));
    EXPECT_TRUE(m.f.hostApp->GetAcadState().IsQuiescent);
}

struct LeaderCase {
    const char* name;
    double dimScale;
    double arrowSize;  // what the palette wants drawn
};

class LeaderTest : public ::testing::TestWithParam<LeaderCase> {};

TEST_P(LeaderTest, ArrowOfDimaszTimesDimscaleAndVariablesUntouched) {
    EmbeddedHost f;
    auto& doc = f.doc();
    doc.SetVariable("DIMSCALE", GetParam().dimScale);
    doc.SetVariable("DIMASZ", GetParam().arrowSize / GetParam().dimScale);
    doc.SetVariable("DIMLDRBLK", std::string("."));
    const cad::Variant asz = doc.GetVariable("DIMASZ");
    doc.SendCommand("_LEADER 1000.0000,2000.0000 3500.0000,2000.0000\r\r\rN ");
    const Entity& entity = f.drawing->Get(f.drawing->LastEntity());
    ASSERT_EQ(TypeName(entity), "LEADER");
    const auto& leader = std::get<LeaderData>(entity.geometry);
    EXPECT_EQ(leader.vertices, (std::vector<Point3>{{1000, 2000, 0}, {3500, 2000, 0}}));
    EXPECT_TRUE(leader.arrowHead);
    EXPECT_NEAR(leader.arrowSize * leader.dimScale, GetParam().arrowSize, 1e-9);
    EXPECT_EQ(leader.arrowBlock, ".");
    EXPECT_EQ(doc.GetVariable("DIMASZ"), asz);
    EXPECT_EQ(doc.GetVariable("DIMLDRBLK"), cad::Variant(std::string(".")));
    EXPECT_EQ(ToPoint(doc.GetVariable("LASTPOINT")), (Point3{3500, 2000, 0}));
    EXPECT_TRUE(f.input->Prompts().empty());
}

const LeaderCase kLeaders[] = {
    {"ScaleOne", 1.0, 400.0},
    {"ScaleHundred", 100.0, 400.0},
};

INSTANTIATE_TEST_SUITE_P(Scales, LeaderTest, ::testing::ValuesIn(kLeaders),
                         korvo::testing::RowName());

TEST(Leader, AnnotationTextIsRefusedClearly) {
    EmbeddedHost f;
    EXPECT_THROW(f.doc().SendCommand("_LEADER 0,0 10,0\r\rsome text\r"), cad::AutomationError);
    EXPECT_EQ(f.drawing->LastEntity(), 0);
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
}

TEST(Clayer, TypedWithEscapeAndAQuotedName) {
    EmbeddedHost f;
    f.drawing->AddLayer("My Layer");
    f.drawing->AddLayer("H_TEXT");
    for (char c : std::string("\x1b_CLAYER \"my layer\"\r")) {
        f.editor().TypeCharacters(std::string(1, c));
    }
    EXPECT_EQ(f.drawing->GetVariable("CLAYER"), cad::Variant(std::string("My Layer")));
    f.editor().TypeCharacters("\x1b_CLAYER h_text\r");
    EXPECT_EQ(f.drawing->GetVariable("CLAYER"), cad::Variant(std::string("H_TEXT")));
    EXPECT_THROW(f.editor().TypeCharacters("_CLAYER nowhere\r"), cad::AutomationError);
    EXPECT_EQ(f.drawing->GetVariable("CLAYER"), cad::Variant(std::string("H_TEXT")));
}

TEST(CommandLine, CancelCharacterEndsAWaitingCommand) {
    EmbeddedHost f;
    f.drawing->AddLayer("A");
    f.editor().TypeCharacters("_CLAYER ");
    EXPECT_FALSE(f.hostApp->GetAcadState().IsQuiescent);
    f.editor().TypeCharacters("\x03");
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
    // The word after the cancel starts afresh: A is no command.
    EXPECT_THROW(f.editor().TypeCharacters("A\r"), cad::AutomationError);
    EXPECT_EQ(f.drawing->GetVariable("CLAYER"), cad::Variant(std::string("0")));
}

TEST(CommandLine, UnknownCommandIsAnError) {
    EmbeddedHost f;
    try {
        f.doc().SendCommand("_FROB 1,2\r");
        FAIL() << "no error";
    } catch (const cad::AutomationError& e) {
        EXPECT_STREQ(e.what(), "unknown command \"_FROB\"");
    }
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
    EXPECT_THROW(f.doc().SendCommand("(setq a 1)\r"), cad::AutomationError);
}

// Records whether the host called itself busy while it waited for an answer.
class WatchingInput : public ScriptedInput {
  public:
    cad::Application* app = nullptr;  // not owned: the application owns this input
    std::vector<bool> quiescent;
    InputAnswer Ask(const InputRequest& request) override {
        quiescent.push_back(app->GetAcadState().IsQuiescent);
        return ScriptedInput::Ask(request);
    }
};

TEST(CommandLine, NotQuiescentWhileACommandWaits) {
    auto input = std::make_shared<WatchingInput>();
    auto drawing = std::make_shared<Drawing>();
    auto app = MakeEmbeddedHost(drawing, input);
    input->app = app.get();
    app->ActiveDocument()->Blocks()->Add({0, 0, 0}, "Korvo_1");
    input->Point(5, 5);
    app->ActiveDocument()->SendCommand(kInsertTable);
    input->Point(1, 1);
    app->ActiveDocument()->Utility()->GetPoint(std::nullopt, "Point: ");
    EXPECT_EQ(input->quiescent, (std::vector<bool>{false, false}));
    EXPECT_TRUE(app->GetAcadState().IsQuiescent);
}

TEST(CommandLine, Utf16UnitsTypedOneByOneWithASplitSurrogatePair) {
    EmbeddedHost f;
    f.drawing->AddLayer("\xF0\xA0\xAE\xB7\xE7\x95\xAA");  // U+20BB7 and 番
    for (char16_t unit : std::u16string(u"\x1b_CLAYER \xD842\xDFB7\x756A\r")) {
        f.editor().TypeUtf16(std::u16string(1, unit));
    }
    EXPECT_EQ(f.drawing->GetVariable("CLAYER"),
              cad::Variant(std::string("\xF0\xA0\xAE\xB7\xE7\x95\xAA")));
}

// Another operation's cancel arrives through the window channel while a command waits: the
// input is interrupted and the command ends, whatever the input then answers.
class InterruptedInput : public ScriptedInput {
  public:
    Editor* editor = nullptr;
    int interrupts = 0;
    bool refusedCommand = false;
    InputAnswer Ask(const InputRequest& request) override {
        editor->TypeCharacters("\x03");
        try {
            editor->SendCommand("MOVE\r");
        } catch (const cad::AutomationError&) {
            refusedCommand = true;
        }
        return ScriptedInput::Ask(request);
    }
    void Interrupt() override { ++interrupts; }
};

TEST(CommandLine, CancelFromTheWindowChannelWhileACommandWaits) {
    auto input = std::make_shared<InterruptedInput>();
    auto drawing = std::make_shared<Drawing>();
    auto app = MakeEmbeddedHost(drawing, input);
    input->editor = &app->Document()->editor();
    app->ActiveDocument()->Blocks()->Add({0, 0, 0}, "Korvo_1");
    input->Point(5, 5);
    app->ActiveDocument()->SendCommand(kInsertTable);
    EXPECT_EQ(input->interrupts, 1);
    EXPECT_EQ(drawing->LastEntity(), 0);
    EXPECT_TRUE(app->GetAcadState().IsQuiescent);
    // The command line is busy meanwhile: a command sent from inside the prompt is refused.
    EXPECT_TRUE(input->refusedCommand);
}

// A finder that answers one square and remembers what it was asked.
class SquareFinder : public BoundaryFinder {
  public:
    Point3 asked;
    bool islands = false;
    bool found = true;
    std::vector<LwPolylineData> FindBoundaries(const Drawing&, const Point3& point,
                                               const BoundaryOptions& options) override {
        asked = point;
        islands = options.islandDetection;
        if (!found) {
            return {};
        }
        LwPolylineData square;
        square.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        square.closed = true;
        return {square};
    }
};

const std::string kBoundary = "_-BOUNDARY A O P \r5.0000,5.0000\r\r";

TEST(Boundary, WithoutAFinderIsAClearError) {
    EmbeddedHost f;
    f.editor().SetBoundaryFinder(nullptr);
    try {
        f.doc().SendCommand(kBoundary);
        FAIL() << "no error";
    } catch (const cad::AutomationError& e) {
        EXPECT_STREQ(e.what(),
                     "BOUNDARY needs a boundary finder, and none is installed in this host");
    }
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
}

TEST(Boundary, AddsTheFoundPolylineAsTheLastEntity) {
    EmbeddedHost f;
    auto finder = std::make_shared<SquareFinder>();
    f.editor().SetBoundaryFinder(finder);
    f.doc().SendCommand(kBoundary);
    EXPECT_EQ(finder->asked, (Point3{5, 5, 0}));
    EXPECT_TRUE(finder->islands);
    const Entity& last = f.drawing->Get(f.drawing->LastEntity());
    ASSERT_EQ(ClassName(last), "AcDbPolyline");
    EXPECT_TRUE(std::get<LwPolylineData>(last.geometry).closed);
    EXPECT_TRUE(f.input->Prompts().empty());
}

TEST(Boundary, NothingFoundAddsNothing) {
    EmbeddedHost f;
    auto finder = std::make_shared<SquareFinder>();
    finder->found = false;
    f.editor().SetBoundaryFinder(finder);
    f.doc().SendCommand(kBoundary);
    EXPECT_EQ(f.drawing->LastEntity(), 0);
    EXPECT_EQ(f.input->Messages().front(), "閉じた境界が見つかりません。");
}

}  // namespace
}  // namespace host
