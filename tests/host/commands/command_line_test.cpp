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

// The AutoLISP form the palette sends: INSERT with scale 1 and rotation 0 but no insertion point,
// so the command has to ask the scripted input for the point; the trailing carriage return submits
// the form.
const std::string kInsertTable = "(command \"_-INSERT\" \"Korvo_1\" \"S\" 1 \"R\" 0)(princ)\r";

// Builds a host whose block table holds one block of the given name with a single line, so INSERT
// has a definition to find; the host is returned by value.
EmbeddedHost WithTableBlock(const char* name = "Korvo_1") {
    EmbeddedHost f;
    const auto block = f.doc().Blocks()->Add({0, 0, 0}, name);
    block->AddLine({0, 0, 0}, {15000, 0, 0});
    return f;
}

// Reads the drawing's last entity as InsertData; std::get throws std::bad_variant_access when that
// entity is not an insert, so a missed insert ends the test with an error.
const InsertData& LastInsert(EmbeddedHost& f) {
    return std::get<InsertData>(f.drawing->Get(f.drawing->LastEntity()).geometry);
}

TEST(Insert, AutoLispFormAsksForThePointAndInserts) {
    EmbeddedHost f = WithTableBlock();
    // The point is queued before the command runs, so it answers the one prompt INSERT raises, and
    // LASTPOINT then equals it.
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
    // The cancel is the only queued answer, so it meets the point prompt; the last entity must
    // still be the one from before the command.
    f.input->Cancel();
    f.doc().SendCommand(kInsertTable);
    EXPECT_EQ(f.drawing->LastEntity(), before);
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
    EXPECT_EQ(f.input->Messages().back(), "*キャンセル*");
}

TEST(Insert, PlainCommandLineWithAQuotedNameScaleAndRotation) {
    EmbeddedHost f = WithTableBlock("Area Table");
    // Every value is on the line, so no prompt reaches the input; the rotation typed as 90 degrees
    // is stored in radians, as π/2.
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
        // No block was added to this host, so the name lookup fails and the error comes out of
        // SendCommand; the host must still end quiescent.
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

    // Builds the mark and then selects it once, so that MOVE's PRE option has a previous selection
    // to reuse.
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
        // The window from (400,1400) to (1600,2600) encloses the circle's extent of 500–1500 by
        // 1500–2500 and the text at its centre, while the line along y = 0 stays outside.
        f.input->Window({400, 1400, 0}, {1600, 2600, 0});
        // Group 0 is the entity type, so the filter keeps only TEXT and CIRCLE entities even
        // inside the window.
        set->SelectOnScreen({{0}, {std::string("TEXT,CIRCLE")}});
        // Deleting the named set still leaves its contents as the previous selection.
        set->Delete();
    }
};

TEST(Move, PreviousSelectionFollowsTheSecondPoint) {
    MarkDrawing m;
    // The window answer must already be used up, or the point queued next would be taken by the
    // wrong prompt.
    ASSERT_EQ(m.f.input->Pending(), 0u);
    m.f.input->Point(4000, 2000);
    // PRE and an Enter finish the selection and the base point is typed, so only the second point
    // comes from the input; (4000,2000) minus the base (1000,2000) moves both objects by (3000,0).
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
    // The cancel meets the second-point prompt, so the circle keeps its centre and LASTPOINT keeps
    // the typed base point.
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
    // The arrow length the palette expects, that is DIMASZ times DIMSCALE.
    double arrowSize;  // what the palette wants drawn
};

class LeaderTest : public ::testing::TestWithParam<LeaderCase> {};

TEST_P(LeaderTest, ArrowOfDimaszTimesDimscaleAndVariablesUntouched) {
    EmbeddedHost f;
    auto& doc = f.doc();
    doc.SetVariable("DIMSCALE", GetParam().dimScale);
    // DIMASZ is set so that DIMASZ × DIMSCALE gives the wanted arrow: 400 / 1 = 400 at scale one
    // and 400 / 100 = 4 at scale 100.
    doc.SetVariable("DIMASZ", GetParam().arrowSize / GetParam().dimScale);
    doc.SetVariable("DIMLDRBLK", std::string("."));
    // The value read back is kept so the test can show LEADER leaves DIMASZ unchanged.
    const cad::Variant asz = doc.GetVariable("DIMASZ");
    // The points, the Enters and the N answer are all on the line, which is why the prompt list
    // must stay empty.
    doc.SendCommand("_LEADER 1000.0000,2000.0000 3500.0000,2000.0000\r\r\rN ");
    const Entity& entity = f.drawing->Get(f.drawing->LastEntity());
    ASSERT_EQ(TypeName(entity), "LEADER");
    const auto& leader = std::get<LeaderData>(entity.geometry);
    EXPECT_EQ(leader.vertices, (std::vector<Point3>{{1000, 2000, 0}, {3500, 2000, 0}}));
    EXPECT_TRUE(leader.arrowHead);
    // Only the product is checked, so the leader may store its size and its scale in either split.
    EXPECT_NEAR(leader.arrowSize * leader.dimScale, GetParam().arrowSize, 1e-9);
    EXPECT_EQ(leader.arrowBlock, ".");
    EXPECT_EQ(doc.GetVariable("DIMASZ"), asz);
    EXPECT_EQ(doc.GetVariable("DIMLDRBLK"), cad::Variant(std::string(".")));
    EXPECT_EQ(ToPoint(doc.GetVariable("LASTPOINT")), (Point3{3500, 2000, 0}));
    EXPECT_TRUE(f.input->Prompts().empty());
}

// Both rows want a 400 arrow, so DIMASZ becomes 400 in the first row and 4 in the second.
const LeaderCase kLeaders[] = {
    {"ScaleOne", 1.0, 400.0},
    {"ScaleHundred", 100.0, 400.0},
};

INSTANTIATE_TEST_SUITE_P(Scales, LeaderTest, ::testing::ValuesIn(kLeaders),
                         korvo::testing::RowName());

TEST(Leader, AnnotationTextIsRefusedClearly) {
    EmbeddedHost f;
    // Text typed where the annotation would go makes LEADER throw; the drawing starts empty, so a
    // last entity of 0 shows nothing was added.
    EXPECT_THROW(f.doc().SendCommand("_LEADER 0,0 10,0\r\rsome text\r"), cad::AutomationError);
    EXPECT_EQ(f.drawing->LastEntity(), 0);
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
}

TEST(Clayer, TypedWithEscapeAndAQuotedName) {
    EmbeddedHost f;
    f.drawing->AddLayer("My Layer");
    f.drawing->AddLayer("H_TEXT");
    // Fed one character at a time, so the command line must keep its buffer across calls; the
    // leading Esc clears anything pending, and the quoted "my layer" must match "My Layer"
    // regardless of case.
    for (char c : std::string("\x1b_CLAYER \"my layer\"\r")) {
        f.editor().TypeCharacters(std::string(1, c));
    }
    EXPECT_EQ(f.drawing->GetVariable("CLAYER"), cad::Variant(std::string("My Layer")));
    // An unquoted lower-case name likewise matches H_TEXT.
    f.editor().TypeCharacters("\x1b_CLAYER h_text\r");
    EXPECT_EQ(f.drawing->GetVariable("CLAYER"), cad::Variant(std::string("H_TEXT")));
    // An unknown layer throws, and CLAYER keeps its previous value.
    EXPECT_THROW(f.editor().TypeCharacters("_CLAYER nowhere\r"), cad::AutomationError);
    EXPECT_EQ(f.drawing->GetVariable("CLAYER"), cad::Variant(std::string("H_TEXT")));
}

TEST(CommandLine, CancelCharacterEndsAWaitingCommand) {
    EmbeddedHost f;
    f.drawing->AddLayer("A");
    // The space ends the command word, so CLAYER is now waiting for its layer name and the host
    // reports busy.
    f.editor().TypeCharacters("_CLAYER ");
    EXPECT_FALSE(f.hostApp->GetAcadState().IsQuiescent);
    f.editor().TypeCharacters("\x03");
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
    // The word after the cancel starts afresh: A is no command.
    f.editor().TypeCharacters("A\r");
    EXPECT_EQ(f.input->Messages().back(), "コマンド A は不明です。");
    EXPECT_EQ(f.drawing->GetVariable("CLAYER"), cad::Variant(std::string("0")));
}

TEST(CommandLine, UnknownCommandAnswersWithItsNameAndStaysAtTheCommandLine) {
    EmbeddedHost f;
    f.doc().SendCommand("_frob\r");
    // The name is reported in upper case, with the underscore prefix kept.
    EXPECT_EQ(f.input->Messages(), (std::vector<std::string>{"コマンド _FROB は不明です。"}));
    EXPECT_TRUE(f.hostApp->GetAcadState().IsQuiescent);
    EXPECT_THROW(f.doc().SendCommand("(setq a 1)\r"), cad::AutomationError);
}

// Records whether the host called itself busy while it waited for an answer.
class WatchingInput : public ScriptedInput {
  public:
    // Set by the test after the host is built, because the host is built with this input; Ask uses
    // it without a null check.
    cad::Application* app = nullptr;  // not owned: the application owns this input
    std::vector<bool> quiescent;
    // Samples the quiescent flag before the scripted answer is handed back, that is, while the
    // prompt is waiting.
    InputAnswer Ask(const InputRequest& request) override {
        quiescent.push_back(app->GetAcadState().IsQuiescent);
        return ScriptedInput::Ask(request);
    }
};

TEST(CommandLine, NotQuiescentWhileACommandWaits) {
    auto input = std::make_shared<WatchingInput>();
    auto drawing = std::make_shared<Drawing>();
    auto app = MakeEmbeddedHost(drawing, input);
    // Must be set before any command is sent, since Ask dereferences it.
    input->app = app.get();
    app->ActiveDocument()->Blocks()->Add({0, 0, 0}, "Korvo_1");
    input->Point(5, 5);
    app->ActiveDocument()->SendCommand(kInsertTable);
    input->Point(1, 1);
    // A point asked for directly through Utility must also show the host as busy while it waits.
    app->ActiveDocument()->Utility()->GetPoint(std::nullopt, "Point: ");
    // One entry per prompt: INSERT's point, then GetPoint's point.
    EXPECT_EQ(input->quiescent, (std::vector<bool>{false, false}));
    EXPECT_TRUE(app->GetAcadState().IsQuiescent);
}

TEST(CommandLine, Utf16UnitsTypedOneByOneWithASplitSurrogatePair) {
    EmbeddedHost f;
    f.drawing->AddLayer("\xF0\xA0\xAE\xB7\xE7\x95\xAA");  // U+20BB7 and 番
    // Each UTF-16 unit is sent on its own, including both halves of the surrogate pair, so the
    // editor has to hold the high surrogate until its low half arrives before it converts to
    // UTF-8.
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
    // Set by the test before any command is sent; Ask uses it without a null check.
    Editor* editor = nullptr;
    int interrupts = 0;
    bool refusedCommand = false;
    // While the prompt waits, sends the cancel character and then tries to start MOVE, which the
    // busy command line should refuse, and still returns the queued answer.
    InputAnswer Ask(const InputRequest& request) override {
        editor->TypeCharacters("\x03");
        try {
            editor->SendCommand("MOVE\r");
        } catch (const cad::AutomationError&) {
            refusedCommand = true;
        }
        return ScriptedInput::Ask(request);
    }
    // Counts how often the host interrupts this input after the cancel.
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
    // The queued point (5,5) is still returned by Ask, yet nothing is inserted because the cancel
    // has already ended INSERT.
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
    // Records the point and the island flag it is asked with, then returns no boundary when found
    // is false and otherwise one closed 10 by 10 square.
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

// The whole BOUNDARY dialogue is typed, with (5,5) as the inner point and a final Enter, so no
// prompt reaches the input.
const std::string kBoundary = "_-BOUNDARY A O P \r5.0000,5.0000\r\r";

TEST(Boundary, WithoutAFinderIsAClearError) {
    EmbeddedHost f;
    // Installing nullptr leaves the host without a finder.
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
    // The square comes back as a lightweight polyline, whose class name is AcDbPolyline.
    ASSERT_EQ(ClassName(last), "AcDbPolyline");
    EXPECT_TRUE(std::get<LwPolylineData>(last.geometry).closed);
    EXPECT_TRUE(f.input->Prompts().empty());
}

TEST(Boundary, NothingFoundAddsNothing) {
    EmbeddedHost f;
    auto finder = std::make_shared<SquareFinder>();
    // With found false the finder returns an empty list, so no entity is added and the host
    // reports that no closed boundary was found.
    finder->found = false;
    f.editor().SetBoundaryFinder(finder);
    f.doc().SendCommand(kBoundary);
    EXPECT_EQ(f.drawing->LastEntity(), 0);
    EXPECT_EQ(f.input->Messages().front(), "閉じた境界が見つかりません。");
}

// ---- undo, redo, erase, zoom, repeat

// Three lines, the history empty: as a drawing just opened.
struct Lines : EmbeddedHost {
    // Two horizontal lines from x 0 to 10 at y 0 and y 5, and a diagonal from (20,20) to (30,30);
    // the history is cleared so that adding them is not an undo step.
    Lines() {
        AddLine(0, 0, 10, 0);
        AddLine(0, 5, 10, 5);
        AddLine(20, 20, 30, 30);
        drawing->ClearHistory();
    }
    // Counts the entities in the model-space block, which the cases compare after erasing, undoing
    // and redoing.
    std::size_t Live() const { return drawing->Block(drawing->ModelSpace()).entities.size(); }
};

struct HistoryCase {
    const char* name;
    // Pieces fed to the command line in order; a space acts as Enter.
    std::vector<std::string> typed;
    std::size_t live;
    std::vector<std::string> messages;
};

// For example, in UndoTwoThenRedoBoth two erases leave 1 line, UNDO 2 brings back 3 and REDO
// erases both again, leaving 1; in ChangingNothingKeepsRedo OSMODE is set to its current value
// 4133, so no step is made and REDO still works.
const HistoryCase kHistory[] = {
    {"NothingToUndo", {"U "}, 3, {"元に戻す操作はありません。"}},
    {"UndoLast", {"ERASE L  ", "ERASE L  ", "U "}, 2, {"元に戻す: ERASE"}},
    {"UndoTwoThenRedoBoth",
     {"ERASE L  ", "ERASE L  ", "UNDO 2 ", "REDO "},
     1,
     {"元に戻す: ERASE", "元に戻す: ERASE", "やり直し: ERASE", "やり直し: ERASE"}},
    {"UndoMoreThanThereIs", {"ERASE L  ", "UNDO 5 "}, 3, {"元に戻す: ERASE"}},
    {"UndoWithEnterTakesOne", {"ERASE L  ", "ERASE L  ", "UNDO  "}, 2, {"元に戻す: ERASE"}},
    {"NewChangeEmptiesRedo",
     {"ERASE L  ", "U ", "ERASE ALL  ", "REDO "},
     0,
     {"元に戻す: ERASE", "やり直す操作はありません。"}},
    {"ChangingNothingKeepsRedo",
     {"ERASE L  ", "U ", "OSMODE 4133 ", "REDO "},
     2,
     {"元に戻す: ERASE", "やり直し: ERASE"}},
    {"VariablesAreSteps", {"OSMODE 0 ", "U "}, 3, {"元に戻す: OSMODE"}},
    {"EnterRepeatsTheLastCommand",
     {"ERASE L  ", " L  ", "U ", "U "},
     3,
     {"元に戻す: ERASE", "元に戻す: ERASE"}},
    {"EscapedEraseErasesNothing", {"ERASE ALL \x1b", "U "}, 3, {"元に戻す操作はありません。"}},
};

class History : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(History, LiveEntitiesAndMessagesOfUndoAndRedo) {
    Lines f;
    // OSMODE is set before the history is cleared, so this setting is no step, and 4133 is the
    // value the cases set again or restore.
    f.drawing->SetVariable("OSMODE", std::int16_t{4133});
    f.drawing->ClearHistory();
    for (const std::string& text : GetParam().typed) {
        f.editor().TypeCharacters(text);
    }
    EXPECT_EQ(f.Live(), GetParam().live);
    std::vector<std::string> history;
    for (const std::string& message : f.input->Messages()) {
        // Only undo and redo messages are compared, so selection counts and other output do not
        // matter.
        if (message.starts_with("元に戻") || message.starts_with("やり直")) {
            history.push_back(message);
        }
    }
    EXPECT_EQ(history, GetParam().messages);
    // Only in this row does undoing the OSMODE 0 step have to bring 4133 back.
    if (std::string(GetParam().name) == "VariablesAreSteps") {
        EXPECT_EQ(f.drawing->GetVariable("OSMODE"), cad::Variant(std::int16_t{4133}));
    }
}

INSTANTIATE_TEST_SUITE_P(Typed, History, ::testing::ValuesIn(kHistory), korvo::testing::RowName());

struct EraseCase {
    const char* name;
    // Answers queued after ERASE starts; the test then adds the empty text that ends the
    // selection.
    std::vector<InputAnswer> answers;  // after ERASE, before the final Enter
    std::size_t live;
    std::vector<std::string> found;
};

// Window (-1,-1)–(11,6) encloses both horizontal lines and leaves 1; the crossing box touches only
// the line at y 0; the third pick hits the same line again, so only two lines go; L finds the
// diagonal, which was added last.
const EraseCase kErase[] = {
    {"Window",
     {SelectionAnswer{{{SelectionStep::Window, {-1, -1, 0}, {11, 6, 0}}}}},
     1,
     {"2 個を検出"}},
    {"Crossing",
     {SelectionAnswer{{{SelectionStep::Crossing, {5, -1, 0}, {6, 1, 0}}}}},
     2,
     {"1 個を検出"}},
    {"PicksAddUp",
     {PickAnswer{{5, 0, 0}}, PointAnswer{{25, 25, 0}}, PickAnswer{{5, 0, 0}}},
     1,
     {"1 個を検出", "1 個を検出", "1 個を検出"}},
    {"PickOnEmptySpace", {PickAnswer{{50, 50, 0}}}, 3, {"0 個を検出"}},
    {"AllAndLast", {TextAnswer{"L"}, TextAnswer{"ALL"}}, 0, {"1 個を検出", "3 個を検出"}},
};

class Erase : public ::testing::TestWithParam<EraseCase> {};

TEST_P(Erase, SelectionStepsAddUpUntilEnter) {
    Lines f;
    for (const InputAnswer& answer : GetParam().answers) {
        f.input->Push(answer);
    }
    // The empty text is the Enter that ends the selection and carries out the erase.
    f.input->Text("");
    f.editor().SendCommand("_ERASE\n");
    EXPECT_EQ(f.Live(), GetParam().live);
    EXPECT_EQ(f.input->Messages(), GetParam().found);
    EXPECT_EQ(f.input->Prompts().front(), "オブジェクトを選択: ");
    EXPECT_TRUE(f.editor().Highlighted().empty());
    // An erase that removes something makes exactly one undo step, and one that removes nothing
    // makes none.
    EXPECT_EQ(f.drawing->UndoCount(), GetParam().live < 3 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Selections, Erase, ::testing::ValuesIn(kErase), korvo::testing::RowName());

// Records the highlighted objects at every prompt.
class HighlightWatch : public ScriptedInput {
  public:
    Editor* editor = nullptr;
    std::vector<std::size_t> highlighted;
    // Counts the highlighted objects just before each answer is given.
    InputAnswer Ask(const InputRequest& request) override {
        highlighted.push_back(editor->Highlighted().size());
        return ScriptedInput::Ask(request);
    }
};

TEST(Erase, ChosenObjectsAreHighlightedWhileThePromptWaits) {
    auto input = std::make_shared<HighlightWatch>();
    auto drawing = std::make_shared<Drawing>();
    auto app = MakeEmbeddedHost(drawing, input);
    input->editor = &app->Document()->editor();
    // A second host on the same drawing adds the lines, so they appear in the document of app as
    // well.
    EmbeddedHost adder(drawing);
    adder.AddLine(0, 0, 10, 0);
    adder.AddLine(0, 5, 10, 5);
    input->Pick(5, 0);
    input->Pick(5, 5);
    input->Cancel();
    app->ActiveDocument()->SendCommand("ERASE\n");
    // Nothing is highlighted at the first prompt, one object after the first pick and two at the
    // prompt met by the cancel; afterwards the highlight is cleared.
    EXPECT_EQ(input->highlighted, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(input->editor->Highlighted().empty());
    // The cancel ends ERASE without erasing, so both lines remain.
    EXPECT_EQ(drawing->Block(drawing->ModelSpace()).entities.size(), 2u);
}

TEST(Zoom, ExtentsAndWindowSetTheViewAndAreNoStep) {
    Lines f;
    f.drawing->SetScreenSize(800, 800);
    // The lines span 0–30 in both x and y, so the extents centre is (15,15).
    f.editor().TypeCharacters("ZOOM E ");
    EXPECT_EQ(f.drawing->GetVariable("VIEWCTR"), cad::Variant(cad::Point3{15, 15, 0}));
    // The window (0,0)–(4,2) has centre (2,1); on the square screen its 4-unit width governs, so
    // VIEWSIZE becomes 4.
    f.editor().TypeCharacters("Z W 0,0 4,2 ");
    EXPECT_EQ(f.drawing->GetVariable("VIEWCTR"), cad::Variant(cad::Point3{2, 1, 0}));
    EXPECT_EQ(f.drawing->GetVariable("VIEWSIZE"), cad::Variant(4.0));
    // Two points with no option also act as a window, here centred at (15,11).
    f.editor().TypeCharacters("ZOOM 10,10 20,12 ");
    EXPECT_EQ(f.drawing->GetVariable("VIEWCTR"), cad::Variant(cad::Point3{15, 11, 0}));
    // None of the zooms counts as an undo step.
    EXPECT_EQ(f.drawing->UndoCount(), 0u);
}

TEST(Repeat, EnterAtAnEmptyCommandLineRunsTheFrontEndsPaletteHook) {
    Lines f;
    std::vector<std::string> repeated;
    f.editor().SetPaletteRepeat([&](const std::string& name) { repeated.push_back(name); });
    // No palette operation has been noted yet, so this Enter calls the hook nothing.
    f.editor().TypeCharacters("\r");  // nothing to repeat yet
    f.editor().NotePaletteOperation("Button10");
    f.editor().TypeCharacters("\r");
    // A space sent as a command repeats the palette operation just as a typed Enter does.
    f.editor().SendCommand(" ");
    EXPECT_EQ(repeated, (std::vector<std::string>{"Button10", "Button10"}));
    // Inside a step (a palette operation sending its commands) Enter repeats nothing.
    f.drawing->BeginStep("自動");
    f.editor().SendCommand("\r");
    f.drawing->EndStep();
    EXPECT_EQ(repeated.size(), 2u);
}

}  // namespace
}  // namespace host
