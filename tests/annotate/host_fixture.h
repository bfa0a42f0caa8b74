// The embedded host with scripted user input behind a CAD session, for the operations' tests:
// a drawing, the application the frame attaches to, the CAD windows the window channel finds
// (typed characters reach the host's command line), and a record of the command lines sent.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "annotate/target.h"
#include "cad/platform.h"
#include "cad/session.h"
#include "host/automation/automation_host.h"
#include "host/model/drawing.h"
#include "host/automation/embedded_platform.h"
#include "host/input/user_input.h"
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
    cad::WindowHandle HWND() override { return inner_->HWND(); }
    cad::AcadState GetAcadState() override {
        ++stateQueries;
        return inner_->GetAcadState();
    }

    int stateQueries = 0;

  private:
    std::shared_ptr<cad::Application> inner_;
    std::shared_ptr<RecordingDocument> document_;
};

// The embedded host's platform, attaching to the recording application instead of the host's own,
// with a record of the windows brought to the front and the characters typed to the command
// line; "not running" on request.
class HostPlatform : public cad::CadPlatform {
  public:
    HostPlatform(std::shared_ptr<host::HostApplication> hostApp,
                 std::shared_ptr<cad::Application> attached)
        : embedded_(std::move(hostApp)), attached_(std::move(attached)) {}

    bool running = true;
    std::u16string typed;
    std::vector<cad::WindowHandle> foreground;

    std::vector<cad::WindowHandle> TopLevelWindows() override {
        return embedded_.TopLevelWindows();
    }
    std::u16string WindowTitle(cad::WindowHandle window) override {
        return embedded_.WindowTitle(window);
    }
    std::u16string WindowClassName(cad::WindowHandle window) override {
        return embedded_.WindowClassName(window);
    }
    std::uint32_t WindowProcessId(cad::WindowHandle window) override {
        return embedded_.WindowProcessId(window);
    }
    cad::WindowHandle FirstChild(cad::WindowHandle window) override {
        return embedded_.FirstChild(window);
    }
    cad::WindowHandle NextSibling(cad::WindowHandle window) override {
        return embedded_.NextSibling(window);
    }
    bool IsWindow(cad::WindowHandle window) override { return embedded_.IsWindow(window); }
    bool SetForegroundWindow(cad::WindowHandle window) override {
        foreground.push_back(window);
        return embedded_.SetForegroundWindow(window);
    }
    void SendCopyData(cad::WindowHandle target, cad::WindowHandle sender,
                      const cad::CopyDataRecord& record) override {
        embedded_.SendCopyData(target, sender, record);
    }
    void PostNull(cad::WindowHandle target) override { embedded_.PostNull(target); }
    void SendCharacter(cad::WindowHandle target, char16_t unit) override {
        typed += unit;
        embedded_.SendCharacter(target, unit);
    }
    bool IsCadRunning(const std::string& progId) override {
        return embedded_.IsCadRunning(progId) && running;
    }
    std::shared_ptr<cad::Application> GetActiveObject(const std::string& progId) override {
        embedded_.GetActiveObject(progId);  // refuses what the host refuses
        return attached_;
    }

  private:
    host::EmbeddedPlatform embedded_;
    std::shared_ptr<cad::Application> attached_;
};

// One drawing, its scripted input, the session and palette an operation runs with. The view is
// small, so that picks and the side-line test at a point see only what is within 0.1 units.
struct HostFixture {
    HostFixture() { drawing->SetView({5, 5, 0}, 30); }

    std::shared_ptr<host::Drawing> drawing = std::make_shared<host::Drawing>();
    std::shared_ptr<host::ScriptedInput> input = std::make_shared<host::ScriptedInput>();
    std::shared_ptr<host::HostApplication> hostApp = host::MakeEmbeddedHost(drawing, input);
    std::shared_ptr<RecordingDocument> document =
        std::make_shared<RecordingDocument>(hostApp->ActiveDocument());
    std::shared_ptr<RecordingApplication> app =
        std::make_shared<RecordingApplication>(hostApp, document);
    HostPlatform platform{hostApp, app};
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
