// Holds the collections a document hands out for as long as the document lives. The document
// helpers of korvo_cad keep a reference to a collection past the call that fetched it, which the
// embedded host (new collection objects per call) does not survive; until they hold them, the
// tests and the benchmark on the host go through this.
#pragma once

#include <memory>
#include <string>

#include "cad/automation.h"

namespace table::testing {

class KeepAliveDocument : public cad::Document {
  public:
    explicit KeepAliveDocument(std::shared_ptr<cad::Document> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<cad::ModelSpace> ModelSpace() override {
        return Held(modelSpace_, [&] { return inner_->ModelSpace(); });
    }
    std::shared_ptr<cad::Blocks> Blocks() override {
        return Held(blocks_, [&] { return inner_->Blocks(); });
    }
    std::shared_ptr<cad::Layers> Layers() override {
        return Held(layers_, [&] { return inner_->Layers(); });
    }
    std::shared_ptr<cad::SelectionSets> SelectionSets() override {
        return Held(sets_, [&] { return inner_->SelectionSets(); });
    }
    std::shared_ptr<cad::Utility> Utility() override { return inner_->Utility(); }
    cad::Variant GetVariable(const std::string& name) override { return inner_->GetVariable(name); }
    void SetVariable(const std::string& name, const cad::Variant& value) override {
        inner_->SetVariable(name, value);
    }
    void SendCommand(const std::string& line) override { inner_->SendCommand(line); }
    std::shared_ptr<cad::Object> ObjectIdToObject(cad::ObjectId id) override {
        return inner_->ObjectIdToObject(id);
    }

  private:
    template <class T, class Fetch>
    static std::shared_ptr<T> Held(std::shared_ptr<T>& held, Fetch fetch) {
        if (!held) {
            held = fetch();
        }
        return held;
    }
    std::shared_ptr<cad::Document> inner_;
    std::shared_ptr<cad::ModelSpace> modelSpace_;
    std::shared_ptr<cad::Blocks> blocks_;
    std::shared_ptr<cad::Layers> layers_;
    std::shared_ptr<cad::SelectionSets> sets_;
};

class KeepAliveApplication : public cad::Application {
  public:
    explicit KeepAliveApplication(std::shared_ptr<cad::Application> inner)
        : inner_(std::move(inner)),
          document_(std::make_shared<KeepAliveDocument>(inner_->ActiveDocument())) {}
    std::shared_ptr<cad::Document> ActiveDocument() override { return document_; }
    cad::WindowHandle HWND() override { return inner_->HWND(); }
    cad::AcadState GetAcadState() override { return inner_->GetAcadState(); }

  private:
    std::shared_ptr<cad::Application> inner_;
    std::shared_ptr<cad::Document> document_;
};

}  // namespace table::testing
