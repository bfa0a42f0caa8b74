// The real embedded host behind a recording wrapper, for the operations' tests: the automation
// calls the tests assert on are recorded (command lines, variables set, selections made, the
// SNAPMODE at prompts, the idle polls, windows brought to the front, characters typed), and the
// failures of a CAD program can be
// injected (a variable that cannot be read or set, an idle poll that throws, the program not
// running). Prompts are answered from the host's scripted input; a cancelled prompt is an input
// that answers with Esc.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cad/platform.h"
#include "cad/session.h"
#include "host/automation/embedded_platform.h"
#include "support/embedded_host.h"
#include "support/test_palette.h"

namespace korvo::testing {

// One selection made on a set: its mode (none: on screen), the corners passed and the filter.
struct RecordedSelection {
    std::optional<cad::SelectMode> mode;
    std::optional<cad::Point3> corner1;
    std::optional<cad::Point3> corner2;
    cad::GroupData filter;
};

// A selection set of the host recording the selections made on it.
class RecordingSelectionSet : public cad::SelectionSet {
  public:
    RecordingSelectionSet(std::shared_ptr<cad::SelectionSet> inner,
                          std::vector<RecordedSelection>& log)
        : inner_(std::move(inner)), log_(log) {}
    std::string Name() const override { return inner_->Name(); }
    int Count() const override { return inner_->Count(); }
    std::shared_ptr<cad::Entity> Item(int index) const override { return inner_->Item(index); }
    void Clear() override { inner_->Clear(); }
    void Select(cad::SelectMode mode, const std::optional<cad::Point3>& corner1,
                const std::optional<cad::Point3>& corner2, const cad::GroupData& filter) override {
        log_.push_back({mode, corner1, corner2, filter});
        inner_->Select(mode, corner1, corner2, filter);
    }
    void SelectAtPoint(const cad::Point3& point, const cad::GroupData& filter) override {
        inner_->SelectAtPoint(point, filter);
    }
    void SelectByPolygon(cad::SelectMode mode, const std::vector<cad::Point3>& points,
                         const cad::GroupData& filter) override {
        inner_->SelectByPolygon(mode, points, filter);
    }
    void SelectOnScreen(const cad::GroupData& filter) override {
        log_.push_back({std::nullopt, std::nullopt, std::nullopt, filter});
        inner_->SelectOnScreen(filter);
    }
    void Delete() override { inner_->Delete(); }

  private:
    std::shared_ptr<cad::SelectionSet> inner_;
    std::vector<RecordedSelection>& log_;
};

class RecordingSelectionSets : public cad::SelectionSets {
  public:
    RecordingSelectionSets(std::shared_ptr<cad::SelectionSets> inner,
                           std::vector<RecordedSelection>& log)
        : inner_(std::move(inner)), log_(log) {}
    int Count() const override { return inner_->Count(); }
    std::shared_ptr<cad::SelectionSet> Item(int index) const override {
        return std::make_shared<RecordingSelectionSet>(inner_->Item(index), log_);
    }
    std::shared_ptr<cad::SelectionSet> Add(const std::string& name) override {
        return std::make_shared<RecordingSelectionSet>(inner_->Add(name), log_);
    }

  private:
    std::shared_ptr<cad::SelectionSets> inner_;
    std::vector<RecordedSelection>& log_;
};

// The host's document, with every command line and what DIMASZ and DIMLDRBLK were when it was
// sent, every variable set and every selection made.
class RecordingDocument : public cad::Document {
  public:
    struct SentCommand {
        std::string text;
        double dimasz = 0.0;
        std::string dimldrblk;
    };

    explicit RecordingDocument(std::shared_ptr<cad::Document> inner) : inner_(std::move(inner)) {}

    std::vector<SentCommand> commands;
    std::vector<std::pair<std::string, cad::Variant>> writes;  // variables set, in order
    std::vector<RecordedSelection> selections;
    std::vector<int> snapModeAtPrompts;
    std::set<std::string> failingReads;   // GetVariable of these throws
    std::set<std::string> failingWrites;  // SetVariable of these throws

    std::shared_ptr<cad::ModelSpace> ModelSpace() override { return inner_->ModelSpace(); }
    std::shared_ptr<cad::Blocks> Blocks() override { return inner_->Blocks(); }
    std::shared_ptr<cad::Layers> Layers() override { return inner_->Layers(); }
    std::shared_ptr<cad::SelectionSets> SelectionSets() override {
        return std::make_shared<RecordingSelectionSets>(inner_->SelectionSets(), selections);
    }
    // Fetched for every prompt: SNAPMODE then is what the user works with.
    std::shared_ptr<cad::Utility> Utility() override {
        snapModeAtPrompts.push_back(cad::VariantToInt(inner_->GetVariable("SNAPMODE")));
        return inner_->Utility();
    }
    cad::Variant GetVariable(const std::string& name) override {
        if (failingReads.contains(name)) {
            throw cad::AutomationError("cannot read " + name);
        }
        return inner_->GetVariable(name);
    }
    void SetVariable(const std::string& name, const cad::Variant& value) override {
        if (failingWrites.contains(name)) {
            throw cad::AutomationError("cannot set " + name);
        }
        inner_->SetVariable(name, value);
        writes.emplace_back(name, value);
    }
    void SendCommand(const std::string& commandLine) override {
        commands.push_back({commandLine, cad::VariantToDouble(inner_->GetVariable("DIMASZ")),
                            cad::VariantToString(inner_->GetVariable("DIMLDRBLK"))});
        inner_->SendCommand(commandLine);
    }
    std::shared_ptr<cad::Object> ObjectIdToObject(cad::ObjectId id) override {
        return inner_->ObjectIdToObject(id);
    }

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
        if (stateFails) {
            throw cad::AutomationError("the CAD program stopped answering");
        }
        return inner_->GetAcadState();
    }

    int stateQueries = 0;
    bool stateFails = false;  // every idle poll throws

  private:
    std::shared_ptr<cad::Application> inner_;
    std::shared_ptr<RecordingDocument> document_;
};

// The embedded host's platform, attaching to the recording application instead of the host's own,
// with a record of the windows brought to the front and the characters typed to the command
// line; "not running" on request.
class RecordingPlatform : public cad::CadPlatform {
  public:
    RecordingPlatform(std::shared_ptr<host::HostApplication> hostApp,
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

// One drawing, its scripted input, the session and palette an operation runs with; the
// automation calls go through the recording wrapper. The view is small, so that picks and the
// side-line test at a point see only what is within 0.1 units.
struct HostFixture : EmbeddedHost {
    HostFixture() { drawing->SetView({5, 5, 0}, 30); }

    std::shared_ptr<RecordingDocument> document =
        std::make_shared<RecordingDocument>(hostApp->ActiveDocument());
    std::shared_ptr<RecordingApplication> app =
        std::make_shared<RecordingApplication>(hostApp, document);
    RecordingPlatform platform{hostApp, app};
    cad::CadSession session{platform};
    TestPalette palette;

    cad::Document& doc() { return *document; }

    using EmbeddedHost::AddLine;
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
        return Add(std::move(polyline));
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
