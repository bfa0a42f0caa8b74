// The embedded host's application and document.
#include "host/automation/automation_host.h"

#include "host/automation/automation_objects.h"
#include "host/boundary/region_finder.h"

namespace host {

// One registry is made per document and handed to every selection-sets object, so named sets
// outlive each SelectionSets() call.
HostDocument::HostDocument(std::shared_ptr<Editor> editor)
    : editor_(std::move(editor)), sets_(std::make_shared<automation::SelectionSetRegistry>()) {}

HostDocument::~HostDocument() = default;

// Made on the first call and cached. Blocks, Layers and Utility, by contrast, make a new object on
// each call.
std::shared_ptr<cad::ModelSpace> HostDocument::ModelSpace() {
    if (modelSpace_ == nullptr) {
        modelSpace_ = automation::MakeModelSpace(editor_);
    }
    return modelSpace_;
}

std::shared_ptr<cad::Blocks> HostDocument::Blocks() {
    return automation::MakeBlocks(editor_);
}

std::shared_ptr<cad::Layers> HostDocument::Layers() {
    return automation::MakeLayers(editor_);
}

std::shared_ptr<cad::SelectionSets> HostDocument::SelectionSets() {
    return automation::MakeSelectionSets(editor_, sets_);
}

std::shared_ptr<cad::Utility> HostDocument::Utility() {
    return automation::MakeUtility(editor_);
}

cad::Variant HostDocument::GetVariable(const std::string& name) {
    return editor_->drawing().GetVariable(name);
}

void HostDocument::SetVariable(const std::string& name, const cad::Variant& value) {
    editor_->drawing().SetVariable(name, value);
}

void HostDocument::SendCommand(const std::string& commandLine) {
    editor_->SendCommand(commandLine);
}

// The object's class follows the entity's geometry type.
std::shared_ptr<cad::Object> HostDocument::ObjectIdToObject(cad::ObjectId id) {
    return automation::WrapEntity(editor_, id);
}

HostApplication::HostApplication(std::shared_ptr<Editor> editor)
    : document_(std::make_shared<HostDocument>(std::move(editor))) {}

cad::AcadState HostApplication::GetAcadState() {
    // The state reports whether the editor is quiescent.
    return cad::AcadState{document_->editor().IsQuiescent()};
}

std::shared_ptr<HostApplication> MakeEmbeddedHost(std::shared_ptr<Drawing> drawing,
                                                  std::shared_ptr<UserInput> input) {
    // The boundary finder is installed on the editor that the application's document owns, after
    // the application is built.
    auto application = std::make_shared<HostApplication>(
        std::make_shared<Editor>(std::move(drawing), std::move(input)));
    boundary::InstallBoundaryFinder(application->Document()->editor());
    return application;
}

}  // namespace host
