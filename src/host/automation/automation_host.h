// The embedded host behind the automation interface: cad::Application and cad::Document over an
// Editor, so that the operations drive it exactly as they drive a CAD program.
#pragma once

#include <memory>

#include "cad/automation.h"
#include "host/input/editor.h"

namespace host {

namespace automation {
struct SelectionSetRegistry;
}

class HostDocument : public cad::Document {
  public:
    explicit HostDocument(std::shared_ptr<Editor> editor);
    ~HostDocument() override;

    std::shared_ptr<cad::ModelSpace> ModelSpace() override;
    std::shared_ptr<cad::Blocks> Blocks() override;
    std::shared_ptr<cad::Layers> Layers() override;
    std::shared_ptr<cad::SelectionSets> SelectionSets() override;
    std::shared_ptr<cad::Utility> Utility() override;
    cad::Variant GetVariable(const std::string& name) override;
    void SetVariable(const std::string& name, const cad::Variant& value) override;
    // Runs the command line; returns once the command has ended or was cancelled, having asked
    // the user input for what the text did not give.
    void SendCommand(const std::string& commandLine) override;
    std::shared_ptr<cad::Object> ObjectIdToObject(cad::ObjectId id) override;

    Editor& editor() { return *editor_; }
    const std::shared_ptr<Editor>& SharedEditor() const { return editor_; }

  private:
    std::shared_ptr<Editor> editor_;
    std::shared_ptr<automation::SelectionSetRegistry> sets_;
    // Made once: the palette asks for it for every entity it adds, and the editor's drawing and
    // its model space stay the same.
    std::shared_ptr<cad::ModelSpace> modelSpace_;
};

class HostApplication : public cad::Application {
  public:
    explicit HostApplication(std::shared_ptr<Editor> editor);

    std::shared_ptr<cad::Document> ActiveDocument() override { return document_; }
    // The front end's frame window, 0 without one.
    cad::WindowHandle HWND() override { return window_; }
    void SetWindowHandle(cad::WindowHandle window) { window_ = window; }
    cad::AcadState GetAcadState() override;

    const std::shared_ptr<HostDocument>& Document() const { return document_; }

  private:
    std::shared_ptr<HostDocument> document_;
    cad::WindowHandle window_ = 0;
};

// The embedded host on a drawing, answering prompts from the input, with the boundary finder
// its BOUNDARY command runs.
std::shared_ptr<HostApplication> MakeEmbeddedHost(std::shared_ptr<Drawing> drawing,
                                                  std::shared_ptr<UserInput> input);

}  // namespace host
