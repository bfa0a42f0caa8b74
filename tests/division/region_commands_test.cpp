// 自動, 分割 and １点指示 on the embedded host with its boundary finder, the pick scripted.
#include "division/region_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "division/division_texts.h"
#include "division_host.h"
#include "support/geometry_checks.h"

namespace division {
namespace {

using cad::Point3;
using division::testing::DivisionHost;
using korvo::testing::Near;
using Strings = std::vector<std::string>;
using Messages = std::vector<std::pair<std::string, std::string>>;

// A 10 by 10 square, counterclockwise from the origin; dividing it needs one diagonal and gives
// two triangles.
const std::vector<std::pair<double, double>> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// An L of six vertices whose reflex corner is (10,10); a full division gives four triangles and
// three diagonals.
const std::vector<std::pair<double, double>> kLShape = {{0, 0},   {20, 0},  {20, 10},
                                                        {10, 10}, {10, 20}, {0, 20}};

// One row of the parameterized test: how the drawing is prepared, which palette button is pressed,
// the scripted pick, and what the drawing and palette must hold afterwards.
struct RegionRun {
    const char* name;
    std::function<void(DivisionHost&)> setUp;
    const char* button;
    Point3 pick;
    Strings texts;    // every text of the drawing afterwards, in drawing order
    int diagonals;    // lines on the side-line layer
    int heightLines;  // lines on the height layer
    int counter;      // the palette's counter afterwards (it starts at 5)
    // Each pair is a caption and a message the palette must have shown, in order; empty means no
    // message.
    Messages messages;
};

const RegionRun kRuns[] = {
    {"OnePointInsideATriangle",
     [](DivisionHost& h) {
         // A 3-4-5 right triangle needs no diagonal, so the texts are its three side lengths and
         // the number 5, after which the counter moves to 6.
         h.Outline({{0, 0}, {4, 0}, {0, 3}});
     },
     "Button6",
     {1, 1, 0},
     {"4.00", "5.00", "3.00", "5"},
     0,
     0,
     6,
     {}},
    {"DivideOnlyDrawsTheDiagonal",
     [](DivisionHost& h) { h.Outline(kSquare); },
     "Button12",
     {5, 5, 0},
     {},
     1,
     0,
     5,
     {}},
    {"AutomaticHeronLabelsTheSharedDiagonalOnce",
     [](DivisionHost& h) { h.Outline(kSquare); },
     "Button10",
     {5, 5, 0},
     {"10.00", "10.00", "14.14", "5", "10.00", "10.00", "6"},
     1,
     0,
     7,
     {}},
    {"AutomaticBaseHeightTakesTheDiagonalAsBothBases",
     [](DivisionHost& h) {
         // The two halves share the diagonal of length 10√2 ≈ 14.14, and each has the height 5√2 ≈
         // 7.07 onto it, one height line per half.
         h.Outline(kSquare);
         h.palette.areaMethod = 1;
     },
     "Button10",
     {5, 5, 0},
     {"14.14", "7.07", "5", "7.07", "6"},
     1,
     2,
     7,
     {}},
    {"PickOutsideEveryClosedArea",
     [](DivisionHost& h) { h.Outline(kSquare); },
     "Button10",
     {20, 20, 0},
     {},
     0,
     0,
     5,
     {{kAcadCaption, kNoBoundary}}},
    {"DivisionFailingLeavesItsDiagonals",
     [](DivisionHost& h) {
         // The L gets two diagonals drawn before the division fails, so the failure leaves lines
         // but no texts and an unchanged counter.
         h.Outline(kLShape);
         h.drawing->SetView({10, 10, 0}, 0.5);  // the inside test's ray ends short
     },
     "Button10",
     {5, 5, 0},
     {},
     2,
     0,
     5,
     {{kIjCaption, kDivisionFailed}}},
    {"LShapeDividedIntoFourTriangles",
     [](DivisionHost& h) {
         // With a view of 100 the ray reaches past the L, so all three diagonals are found;
         // Button12 writes no text, so the counter stays at 5.
         h.Outline(kLShape);
         h.drawing->SetView({10, 10, 0}, 100);
     },
     "Button12",
     {5, 5, 0},
     {},
     3,
     0,
     5,
     {}},
};

class RegionCommand : public ::testing::TestWithParam<RegionRun> {};

// The pick is queued before the press, so the command reads it at its point prompt instead of
// waiting.
TEST_P(RegionCommand, DividesAndAnnotatesTheAreaAroundThePick) {
    const RegionRun& run = GetParam();
    DivisionHost host;
    // Starting at 5 makes the rows' counters readable: 5 means nothing numbered, 6 one triangle, 7
    // two.
    host.palette.counter = 5;
    run.setUp(host);
    // Outline draws its own lines, so new lines are counted against this number rather than from
    // zero.
    const std::size_t userLines = host.Lines().size();
    host.input->Point(run.pick.x, run.pick.y);

    host.Press(run.button);

    EXPECT_EQ(host.input->Pending(), 0u);
    EXPECT_EQ(host.TextStrings(), run.texts);
    EXPECT_EQ(host.LinesOn("H_HEN").size(), static_cast<std::size_t>(run.diagonals));
    EXPECT_EQ(host.LinesOn("H_TAKASA").size(), static_cast<std::size_t>(run.heightLines));
    // Every added line must be a diagonal or a height line; no other line may appear.
    EXPECT_EQ(host.Lines().size(), userLines + run.diagonals + run.heightLines);
    EXPECT_EQ(host.Count("AcDbPolyline"), 0u);  // the boundary is read and erased
    EXPECT_EQ(host.palette.counter, run.counter);
    EXPECT_EQ(host.palette.messages, run.messages);
    // Each number text comes with one circle.
    EXPECT_EQ(host.Numbers().size(), host.Circles().size());

    ASSERT_EQ(host.document->commands.size(), 1u);
    char expected[64];
    // The pick goes into the command at four decimals; (5,5) gives "5.0000,5.0000".
    std::snprintf(expected, sizeof expected, "_-BOUNDARY A O P \r%.4f,%.4f\r\r", run.pick.x,
                  run.pick.y);
    EXPECT_EQ(host.document->commands[0].text, expected);
    EXPECT_EQ(host.input->Prompts().front(), kRegionPointPrompt);
    // The application must be idle again after the command, including the rows that end in a
    // message.
    EXPECT_TRUE(host.app->GetAcadState().IsQuiescent);
}

// Rows are named by their name field in test output.
INSTANTIATE_TEST_SUITE_P(Division, RegionCommand, ::testing::ValuesIn(kRuns),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RegionCommand, SquareDiagonalAndNumberMarksInPlace) {
    DivisionHost host;
    host.Outline(kSquare);
    host.input->Point(5, 5);
    host.Press("Button10");

    const auto diagonal = host.LinesOn("H_HEN").at(0);
    EXPECT_TRUE(Near(diagonal->StartPoint(), {0, 10, 0}));
    EXPECT_TRUE(Near(diagonal->EndPoint(), {10, 0, 0}));
    const auto numbers = host.Numbers();
    ASSERT_EQ(numbers.size(), 2u);
    // Here r ≈ (20 − 14.142) / 2 ≈ 2.929, so the lower half's number sits at about (2.93, 2.93)
    // and the upper half's at about (7.07, 7.07).
    const double r = (20 - std::sqrt(200.0)) / 2;  // incircle radius of the half square
    EXPECT_TRUE(Near(numbers[0]->TextAlignmentPoint(), {r, r, 0}, 1e-9));
    EXPECT_TRUE(Near(numbers[1]->TextAlignmentPoint(), {10 - r, 10 - r, 0}, 1e-9));
    // The second value carries 10, 10 and √200 ≈ 14.14, the three lengths the square's texts show.
    const cad::GroupData record = numbers[0]->GetXData("LT_KORVO");
    ASSERT_EQ(record.values.size(), 2u);
    EXPECT_TRUE(Near(std::get<Point3>(record.values[1]), {10, 10, std::sqrt(200.0)}, 1e-12));
}

// 自動 and １点指示 annotate what they divide; 分割 only divides.
TEST(RegionCommand, EachDivisionButtonAnnotatesOrNot) {
    // Button6 numbers like Button10 here; only Button12 draws the diagonal without numbering.
    for (const auto& [button, numbers] :
         {std::pair{"Button10", 2u}, {"Button6", 2u}, {"Button12", 0u}}) {
        DivisionHost host;
        host.Outline(kSquare);
        host.input->Point(5, 5);
        host.Press(button);
        EXPECT_EQ(host.LinesOn("H_HEN").size(), 1u) << button;
        EXPECT_EQ(host.Numbers().size(), numbers) << button;
    }
}

// A finder that makes two polylines for every pick, the triangle last.
class TwoPolylines : public host::BoundaryFinder {
  public:
    // The drawing, point and options are ignored; the square comes first, so it is the triangle
    // that ends up last.
    std::vector<host::LwPolylineData> FindBoundaries(const host::Drawing&, const Point3&,
                                                     const host::BoundaryOptions&) override {
        host::LwPolylineData square;
        square.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        square.closed = true;
        host::LwPolylineData triangle;
        triangle.vertices = {{0, 0}, {4, 0}, {0, 3}};
        triangle.closed = true;
        return {square, triangle};
    }
};

// With the counter left at its start of 1, the triangle is numbered "1" and the counter ends at 2;
// the square is neither read nor erased.
TEST(RegionCommand, OnlyTheLastOfSeveralNewEntitiesIsTakenAndErased) {
    DivisionHost host;
    host.hostApp->Document()->editor().SetBoundaryFinder(std::make_shared<TwoPolylines>());
    host.input->Point(1, 1);
    host.Press("Button10");

    ASSERT_EQ(host.Count("AcDbPolyline"), 1u);
    const auto kept = cad::As<cad::LWPolyline>(host.All<cad::Entity>("AcDbPolyline").at(0));
    EXPECT_EQ(kept->Coordinates(), (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10}));
    EXPECT_EQ(host.TextStrings(), (Strings{"4.00", "5.00", "3.00", "1"}));
    EXPECT_EQ(host.palette.counter, 2);
}

// Only attaching: no CAD windows, so the cancel character has nowhere to go.
class BarePlatform : public cad::CadPlatform {
  public:
    // Without windows the session can only reach the application through GetActiveObject, which
    // hands back the one given here.
    explicit BarePlatform(std::shared_ptr<cad::Application> app) : app_(std::move(app)) {}
    std::vector<cad::WindowHandle> TopLevelWindows() override { return {}; }
    std::u16string WindowTitle(cad::WindowHandle) override { return u""; }
    std::u16string WindowClassName(cad::WindowHandle) override { return u""; }
    std::uint32_t WindowProcessId(cad::WindowHandle) override { return 0; }
    cad::WindowHandle FirstChild(cad::WindowHandle) override { return 0; }
    cad::WindowHandle NextSibling(cad::WindowHandle) override { return 0; }
    bool IsWindow(cad::WindowHandle) override { return false; }
    bool SetForegroundWindow(cad::WindowHandle) override { return true; }
    void SendCopyData(cad::WindowHandle, cad::WindowHandle, const cad::CopyDataRecord&) override {}
    void PostNull(cad::WindowHandle) override {}
    void SendCharacter(cad::WindowHandle, char16_t) override {}
    // Reporting the program as running lets the command go ahead with no window at all.
    bool IsCadRunning(const std::string&) override { return true; }
    std::shared_ptr<cad::Application> GetActiveObject(const std::string&) override { return app_; }

  private:
    std::shared_ptr<cad::Application> app_;
};

// The host's own document and application, as the programs hand them to the palette.
TEST(RegionCommand, RunsOnTheHostApplicationItself) {
    auto drawing = std::make_shared<host::Drawing>();
    auto input = std::make_shared<host::ScriptedInput>();
    // The same drawing and scripted input are shared with the embedded application, so lines added
    // through it are what the boundary search sees.
    auto app = host::MakeEmbeddedHost(drawing, input);
    BarePlatform platform(app);
    cad::CadSession session(platform);
    korvo::testing::TestPalette palette;
    // The square is drawn as four separate lines straight into model space, not through the test
    // host's Outline.
    for (const auto& [from, to] : {std::pair{Point3{0, 0, 0}, Point3{10, 0, 0}},
                                   {Point3{10, 0, 0}, Point3{10, 10, 0}},
                                   {Point3{10, 10, 0}, Point3{0, 10, 0}},
                                   {Point3{0, 10, 0}, Point3{0, 0, 0}}}) {
        app->ActiveDocument()->ModelSpace()->AddLine(from, to);
    }
    input->Point(5, 5);

    Button10Click(session, palette, true);

    Strings texts;
    const auto modelSpace = app->ActiveDocument()->ModelSpace();
    // Texts are read in model-space order, which is the order the command added them.
    for (int i = 0; i < modelSpace->Count(); ++i) {
        if (const auto text = std::dynamic_pointer_cast<cad::Text>(modelSpace->Item(i))) {
            texts.push_back(text->TextString());
        }
    }
    // The palette's counter starts at 1 here, so the halves are numbered 1 and 2 and the counter
    // ends at 3.
    EXPECT_EQ(texts, (Strings{"10.00", "10.00", "14.14", "1", "10.00", "10.00", "2"}));
    EXPECT_EQ(palette.counter, 3);
    // Any selection set the command made must be gone afterwards.
    EXPECT_EQ(app->ActiveDocument()->SelectionSets()->Count(), 0);
}

TEST(RegionCommand, EscAtThePickChangesNothing) {
    DivisionHost host;
    host.Outline(kSquare);
    const int before = host.EntityCount();
    // Cancelling at the point prompt must end the command before any boundary command is sent.
    host.input->Cancel();
    host.Press("Button10");
    EXPECT_EQ(host.EntityCount(), before);
    EXPECT_TRUE(host.document->commands.empty());
    EXPECT_TRUE(host.palette.messages.empty());
    // The counter keeps the palette's starting value of 1.
    EXPECT_EQ(host.palette.counter, 1);
}

TEST(RegionCommand, NothingHappensWithoutTheCadProgram) {
    DivisionHost host;
    host.Outline(kSquare);
    // With the program reported as not running, the queued pick is never read and stays pending.
    host.platform.running = false;
    host.input->Point(5, 5);
    host.Press("Button10");
    EXPECT_EQ(host.input->Pending(), 1u);
    EXPECT_TRUE(host.document->commands.empty());
}

TEST(RegionCommand, BadNumberFieldEndsTheCommandSilentlyBeforeTheBoundary) {
    DivisionHost host;
    host.Outline(kSquare);
    // A non-numeric Edit3 stops the command before the pick is turned into a boundary, so no
    // polyline is made and no message shown.
    host.palette.fields["Edit3"] = "x";
    host.input->Point(5, 5);
    host.Press("Button10");
    EXPECT_TRUE(host.document->commands.empty());
    EXPECT_EQ(host.Count("AcDbPolyline"), 0u);
    EXPECT_TRUE(host.palette.messages.empty());
}

TEST(RegionCommand, ResetsTheLastTriangleRecord) {
    DivisionHost host;
    host.Outline(kSquare);
    // A record of the last triangles is set up so that the division can be seen to clear it.
    host.session.LastTriangleIds = {1, 2};
    host.session.LastTriangleRecording = true;
    host.palette.button9Enabled = true;
    host.input->Point(5, 5);
    // Even Button12, which only divides, clears the record, ends recording and disables Button9.
    host.Press("Button12");
    EXPECT_TRUE(host.session.LastTriangleIds.empty());
    EXPECT_FALSE(host.session.LastTriangleRecording);
    EXPECT_FALSE(host.palette.button9Enabled);
}

// The pick point and the exact command text expected for it.
struct CommandLineCase {
    const char* name;
    geom::TAcadPoint point;
    const char* line;
};

const CommandLineCase kCommandLines[] = {
    {"FourDecimals", {5, 5, 0}, "_-BOUNDARY A O P \r5.0000,5.0000\r\r"},
    {"RoundedAndNegative", {-12.34567, 0.00004, 3}, "_-BOUNDARY A O P \r-12.3457,0.0000\r\r"},
    {"SurveyedCoordinates",
     {-35000.25, 12000.5, 0},
     "_-BOUNDARY A O P \r-35000.2500,12000.5000\r\r"},
};

class BoundaryLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(BoundaryLine, IsThePolylineBoundaryAroundThePoint) {
    // BoundaryCommandLine alone is checked here, with no host or drawing involved.
    EXPECT_EQ(BoundaryCommandLine(GetParam().point), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Division, BoundaryLine, ::testing::ValuesIn(kCommandLines),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace division
