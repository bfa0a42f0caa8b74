// The real embedded host behind a recording wrapper, for the operations' tests: the automation
// calls the tests assert on are recorded (command lines, variables set, selections made, block
// references exploded, the SNAPMODE at prompts, the idle polls, windows brought to the front,
// characters typed), and the failures and quirks of a CAD program can be injected (a variable
// that cannot be read or set, a block refusing a text, a block named otherwise than asked, busy
// idle polls, an idle poll that throws, the program not running). Prompts are answered from the
// host's scripted input; a cancelled prompt is an input that answers with Esc.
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

// What the recording wrapper records besides the document's own lists, shared by the objects it
// hands out.
struct RecordingLog {
    std::vector<RecordedSelection> selections;
    std::vector<std::string> explodedBlocks;  // the block of every reference exploded, in order
    int blockTextFailsAt = -1;  // the AddText into a block (0-based, over all blocks) that throws
    std::string blockNameOverride;  // a new block's name, whatever name was asked for
    int blockTexts = 0;
};

// A block reference of the host recording its explosion.
class RecordingBlockReference : public cad::BlockReference {
  public:
    RecordingBlockReference(std::shared_ptr<cad::BlockReference> inner, RecordingLog& log)
        : inner_(std::move(inner)), log_(log) {}
    cad::ObjectId ObjectID() const override { return inner_->ObjectID(); }
    cad::GroupData GetXData(const std::string& appName) const override {
        return inner_->GetXData(appName);
    }
    void SetXData(const cad::GroupData& data) override { inner_->SetXData(data); }
    void Delete() override { inner_->Delete(); }
    std::string EntityName() const override { return inner_->EntityName(); }
    std::string Layer() const override { return inner_->Layer(); }
    void Layer(const std::string& name) override { inner_->Layer(name); }
    void Update() override { inner_->Update(); }
    void Rotate(const cad::Point3& base, double angle) override { inner_->Rotate(base, angle); }
    void Erase() override { inner_->Erase(); }
    std::string Name() const override { return inner_->Name(); }
    cad::Point3 InsertionPoint() const override { return inner_->InsertionPoint(); }
    std::vector<std::shared_ptr<cad::Entity>> Explode() override {
        log_.explodedBlocks.push_back(inner_->Name());
        return inner_->Explode();
    }

  private:
    std::shared_ptr<cad::BlockReference> inner_;
    RecordingLog& log_;
};

// A selection set of the host recording the selections made on it; the block references it
// holds record their explosion.
class RecordingSelectionSet : public cad::SelectionSet {
  public:
    RecordingSelectionSet(std::shared_ptr<cad::SelectionSet> inner, RecordingLog& log)
        : inner_(std::move(inner)), log_(log) {}
    std::string Name() const override { return inner_->Name(); }
    int Count() const override { return inner_->Count(); }
    std::shared_ptr<cad::Entity> Item(int index) const override {
        auto item = inner_->Item(index);
        if (item && item->EntityName() == "AcDbBlockReference") {
            return std::make_shared<RecordingBlockReference>(cad::As<cad::BlockReference>(item),
                                                             log_);
        }
        return item;
    }
    void Clear() override { inner_->Clear(); }
    void Select(cad::SelectMode mode, const std::optional<cad::Point3>& corner1,
                const std::optional<cad::Point3>& corner2, const cad::GroupData& filter) override {
        log_.selections.push_back({mode, corner1, corner2, filter});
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
        log_.selections.push_back({std::nullopt, std::nullopt, std::nullopt, filter});
        inner_->SelectOnScreen(filter);
    }
    void Delete() override { inner_->Delete(); }

  private:
    std::shared_ptr<cad::SelectionSet> inner_;
    RecordingLog& log_;
};

class RecordingSelectionSets : public cad::SelectionSets {
  public:
    RecordingSelectionSets(std::shared_ptr<cad::SelectionSets> inner, RecordingLog& log)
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
    RecordingLog& log_;
};

// A block definition of the host refusing the text the log says.
class RecordingBlock : public cad::Block {
  public:
    RecordingBlock(std::shared_ptr<cad::Block> inner, RecordingLog& log)
        : inner_(std::move(inner)), log_(log) {}
    std::shared_ptr<cad::Line> AddLine(const cad::Point3& start, const cad::Point3& end) override {
        return inner_->AddLine(start, end);
    }
    std::shared_ptr<cad::Text> AddText(const std::string& text, const cad::Point3& insertion,
                                       double height) override {
        if (log_.blockTexts++ == log_.blockTextFailsAt) {
            throw cad::AutomationError("AddText refused");
        }
        return inner_->AddText(text, insertion, height);
    }
    std::shared_ptr<cad::Circle> AddCircle(const cad::Point3& center, double radius) override {
        return inner_->AddCircle(center, radius);
    }
    std::string Name() const override { return inner_->Name(); }
    int Count() const override { return inner_->Count(); }
    std::shared_ptr<cad::Entity> Item(int index) const override { return inner_->Item(index); }
    void Delete() override { inner_->Delete(); }

  private:
    std::shared_ptr<cad::Block> inner_;
    RecordingLog& log_;
};

class RecordingBlocks : public cad::Blocks {
  public:
    RecordingBlocks(std::shared_ptr<cad::Blocks> inner, RecordingLog& log)
        : inner_(std::move(inner)), log_(log) {}
    int Count() const override { return inner_->Count(); }
    std::shared_ptr<cad::Block> Item(int index) const override {
        return std::make_shared<RecordingBlock>(inner_->Item(index), log_);
    }
    std::shared_ptr<cad::Block> Add(const cad::Point3& basePoint,
                                    const std::string& name) override {
        const std::string& made = log_.blockNameOverride.empty() ? name : log_.blockNameOverride;
        return std::make_shared<RecordingBlock>(inner_->Add(basePoint, made), log_);
    }

  private:
    std::shared_ptr<cad::Blocks> inner_;
    RecordingLog& log_;
};

// The host's document, with every command line and what DIMASZ and DIMLDRBLK were when it was
// sent, every variable set, every selection made and every block reference exploded.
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
    RecordingLog log;
    std::vector<RecordedSelection>& selections = log.selections;
    std::vector<int> snapModeAtPrompts;
    std::set<std::string> failingReads;   // GetVariable of these throws
    std::set<std::string> failingWrites;  // SetVariable of these throws

    std::shared_ptr<cad::ModelSpace> ModelSpace() override { return inner_->ModelSpace(); }
    std::shared_ptr<cad::Blocks> Blocks() override {
        return std::make_shared<RecordingBlocks>(inner_->Blocks(), log);
    }
    std::shared_ptr<cad::Layers> Layers() override { return inner_->Layers(); }
    std::shared_ptr<cad::SelectionSets> SelectionSets() override {
        return std::make_shared<RecordingSelectionSets>(inner_->SelectionSets(), log);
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
        if (busyPolls > 0) {
            --busyPolls;
            return cad::AcadState{false};
        }
        return inner_->GetAcadState();
    }

    int stateQueries = 0;
    bool stateFails = false;  // every idle poll throws
    int busyPolls = 0;        // idle polls still to be answered busy before the host answers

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
