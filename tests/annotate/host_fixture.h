// The embedded host with scripted user input behind a CAD session, for the operations' tests:
// a drawing, the application the frame attaches to, the CAD windows the window channel finds
// (typed characters reach the host's command line), and a record of the command lines sent.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "annotate/target.h"
#include "cad/platform.h"
#include "cad/session.h"
#include "host/automation_host.h"
#include "host/drawing.h"
#include "host/user_input.h"
#include "test_palette.h"

namespace korvo::testing {

inline ::testing::AssertionResult Near(const cad::Point3& actual, const cad::Point3& expected,
                                       double tolerance = 1e-9) {
    if (std::abs(actual.x - expected.x) <= tolerance &&
        std::abs(actual.y - expected.y) <= tolerance &&
        std::abs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// Angles equal up to whole turns.
inline ::testing::AssertionResult SameAngle(double actual, double expected,
                                            double tolerance = 1e-12) {
    if (std::abs(std::remainder(actual - expected, 2 * 3.14159265358979323846)) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not " << expected << " (mod 2 pi)";
}

// The host's document, with every command line and what DIMASZ and DIMLDRBLK were when it was
// sent.
class RecordingDocument : public cad::Document {
  public:
    struct SentCommand {
        std::string text;
        double dimasz = 0.0;
        std::string dimldrblk;
    };

    explicit RecordingDocument(std::shared_ptr<cad::Document> inner) : inner_(std::move(inner)) {}

    std::shared_ptr<cad::ModelSpace> ModelSpace() override { return inner_->ModelSpace(); }
    std::shared_ptr<cad::Blocks> Blocks() override { return inner_->Blocks(); }
    std::shared_ptr<cad::Layers> Layers() override { return inner_->Layers(); }
    std::shared_ptr<cad::SelectionSets> SelectionSets() override { return inner_->SelectionSets(); }
    // Fetched for every prompt: SNAPMODE then is what the user works with.
    std::shared_ptr<cad::Utility> Utility() override {
        snapModeAtPrompts.push_back(cad::VariantToInt(inner_->GetVariable("SNAPMODE")));
        return inner_->Utility();
    }
    cad::Variant GetVariable(const std::string& name) override { return inner_->GetVariable(name); }
    void SetVariable(const std::string& name, const cad::Variant& value) override {
        inner_->SetVariable(name, value);
    }
    void SendCommand(const std::string& commandLine) override {
        commands.push_back({commandLine, cad::VariantToDouble(inner_->GetVariable("DIMASZ")),
                            cad::VariantToString(inner_->GetVariable("DIMLDRBLK"))});
        inner_->SendCommand(commandLine);
    }
    std::shared_ptr<cad::Object> ObjectIdToObject(cad::ObjectId id) override {
        return inner_->ObjectIdToObject(id);
    }

    std::vector<SentCommand> commands;
    std::vector<int> snapModeAtPrompts;

  private:
    std::shared_ptr<cad::Document> inner_;
};

class RecordingApplication : public cad::Application {
  public:
    RecordingApplication(std::shared_ptr<cad::Application> inner,
                         std::shared_ptr<RecordingDocument> document)
        : inner_(std::move(inner)), document_(std::move(document)) {}
    std::shared_ptr<cad::Document> ActiveDocument() override { return document_; }
    cad::WindowHandle HWND() override { return kFrame; }
    cad::AcadState GetAcadState() override {
        ++stateQueries;
        return inner_->GetAcadState();
    }

    static constexpr cad::WindowHandle kFrame = 0x10;
    int stateQueries = 0;

  private:
    std::shared_ptr<cad::Application> inner_;
    std::shared_ptr<RecordingDocument> document_;
};

// The CAD program's frame (for the cancel character) and a command-line window, laid out as the
// window channel looks for them; characters typed there go to the host's command line.
class HostPlatform : public cad::CadPlatform {
  public:
    HostPlatform(std::shared_ptr<cad::Application> application, host::Editor& editor)
        : application_(std::move(application)), editor_(editor) {}

    bool running = true;
    std::u16string typed;
    std::vector<cad::WindowHandle> foreground;

    std::vector<cad::WindowHandle> TopLevelWindows() override { return {kCadFrame, kCommandFrame}; }
    std::u16string WindowTitle(cad::WindowHandle window) override {
        switch (window) {
            case kCadFrame:
                return u"AutoCAD 2023 - [Drawing1.dwg]";
            case kCommandFrame:
                return u"IJCAD 2023 - [Drawing1.dwg]";
            case kCommandLine:
                return u"コマンド ライン";
            default:
                return u"";
        }
    }
    std::u16string WindowClassName(cad::WindowHandle window) override {
        return window == kCadFrame ? u"AfxMDIFrame140u" : u"Afx:00400000:8:00010003:0:0";
    }
    std::uint32_t WindowProcessId(cad::WindowHandle) override { return 1; }
    // kCommandFrame > kCommandLine > (kCommandPane, kCommandEditPane > kCommandInput)
    cad::WindowHandle FirstChild(cad::WindowHandle window) override {
        switch (window) {
            case kCommandFrame:
                return kCommandLine;
            case kCommandLine:
                return kCommandPane;
            case kCommandEditPane:
                return kCommandInput;
            default:
                return 0;
        }
    }
    cad::WindowHandle NextSibling(cad::WindowHandle window) override {
        return window == kCommandPane ? kCommandEditPane : 0;
    }
    bool IsWindow(cad::WindowHandle window) override { return window >= 1 && window <= 6; }
    bool SetForegroundWindow(cad::WindowHandle window) override {
        foreground.push_back(window);
        return true;
    }
    void SendCopyData(cad::WindowHandle, cad::WindowHandle, const cad::CopyDataRecord&) override {
        editor_.TypeCharacters("\x03");  // the only text sent this way: cancel
    }
    void PostNull(cad::WindowHandle) override {}
    void SendCharacter(cad::WindowHandle target, char16_t unit) override {
        if (target == kCommandInput) {
            typed += unit;
            editor_.TypeUtf16(std::u16string_view(&unit, 1));
        }
    }
    bool IsCadRunning(const std::string&) override { return running; }
    std::shared_ptr<cad::Application> GetActiveObject(const std::string&) override {
        return application_;
    }

  private:
    static constexpr cad::WindowHandle kCadFrame = 1;
    static constexpr cad::WindowHandle kCommandFrame = 2;
    static constexpr cad::WindowHandle kCommandLine = 3;
    static constexpr cad::WindowHandle kCommandPane = 4;
    static constexpr cad::WindowHandle kCommandEditPane = 5;
    static constexpr cad::WindowHandle kCommandInput = 6;

    std::shared_ptr<cad::Application> application_;
    host::Editor& editor_;
};

// One drawing, its scripted input, the session and palette an operation runs with. The view is
// small, so that picks and the side-line test at a point see only what is within 0.1 units.
struct HostFixture {
    HostFixture() { drawing->SetView({5, 5, 0}, 30); }

    std::shared_ptr<host::Drawing> drawing = std::make_shared<host::Drawing>();
    std::shared_ptr<host::ScriptedInput> input = std::make_shared<host::ScriptedInput>();
    std::shared_ptr<host::HostApplication> hostApp = host::MakeHostApplication(drawing, input);
    std::shared_ptr<RecordingDocument> document =
        std::make_shared<RecordingDocument>(hostApp->ActiveDocument());
    std::shared_ptr<RecordingApplication> app =
        std::make_shared<RecordingApplication>(hostApp, document);
    HostPlatform platform{app, hostApp->Document()->editor()};
    cad::CadSession session{platform};
    TestPalette palette;

    annotate::Target Target() { return {*document, palette, session}; }

    std::shared_ptr<cad::Line> AddLine(cad::Point3 start, cad::Point3 end) {
        return document->ModelSpace()->AddLine(start, end);
    }
    // A lightweight polyline through (x, y) vertices.
    cad::ObjectId AddPolyline(const std::vector<std::pair<double, double>>& vertices,
                              bool closed = false) {
        host::LwPolylineData polyline;
        for (const auto& [x, y] : vertices) {
            polyline.vertices.push_back({x, y});
        }
        polyline.closed = closed;
        host::Entity entity;
        entity.geometry = std::move(polyline);
        return drawing->AddEntity(drawing->ModelSpace(), std::move(entity));
    }
    std::shared_ptr<cad::Text> AddText(const std::string& text, cad::Point3 at, double height,
                                       int alignment = cad::acAlignmentLeft) {
        auto added = document->ModelSpace()->AddText(text, at, height);
        if (alignment != cad::acAlignmentLeft) {
            added->Alignment(alignment);
            added->TextAlignmentPoint(at);
        }
        return added;
    }

    // Model space's entities of one class ("AcDbText", "AcDbLine", ...), in drawing order.
    template <class T>
    std::vector<std::shared_ptr<T>> All(const std::string& className) {
        std::vector<std::shared_ptr<T>> found;
        const auto modelSpace = document->ModelSpace();
        for (int i = 0; i < modelSpace->Count(); ++i) {
            const auto entity = modelSpace->Item(i);
            if (entity->EntityName() == className) {
                found.push_back(cad::As<T>(entity));
            }
        }
        return found;
    }
    std::vector<std::shared_ptr<cad::Text>> Texts() { return All<cad::Text>("AcDbText"); }
    std::vector<std::shared_ptr<cad::Line>> Lines() { return All<cad::Line>("AcDbLine"); }
    std::vector<std::shared_ptr<cad::Circle>> Circles() { return All<cad::Circle>("AcDbCircle"); }
    std::vector<std::string> TextStrings() {
        std::vector<std::string> strings;
        for (const auto& text : Texts()) {
            strings.push_back(text->TextString());
        }
        return strings;
    }
    int EntityCount() { return document->ModelSpace()->Count(); }
};

}  // namespace korvo::testing
