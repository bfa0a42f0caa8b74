// Selection set and system variable guards.
#include "cad/guards.h"

#include <utility>

namespace cad {

SelectionSetGuard& SelectionSetGuard::operator=(SelectionSetGuard&& other) noexcept {
    if (this != &other) {
        DeleteQuietly();
        set_ = std::move(other.set_);
    }
    return *this;
}

SelectionSetGuard::~SelectionSetGuard() {
    DeleteQuietly();
}

void SelectionSetGuard::Delete() {
    const std::shared_ptr<SelectionSet> set = std::exchange(set_, nullptr);
    if (set) {
        set->Delete();
    }
}

void SelectionSetGuard::DeleteQuietly() noexcept {
    try {
        Delete();
    } catch (...) {
        // Deleting is tidying up; it must not replace the error that brought us here.
    }
}

SystemVariableGuard::SystemVariableGuard(Document& document, std::string name, std::int32_t during)
    : name_(std::move(name)), saved_(VariantToInt(document.GetVariable(name_))) {
    document.SetVariable(name_, during);
    document_ = &document;
}

SystemVariableGuard::SystemVariableGuard(SystemVariableGuard&& other) noexcept
    : document_(std::exchange(other.document_, nullptr)),
      name_(std::move(other.name_)),
      saved_(other.saved_) {}

SystemVariableGuard::~SystemVariableGuard() {
    try {
        Restore();
    } catch (...) {
        // The error that ended the task is the one worth showing.
    }
}

void SystemVariableGuard::Restore() {
    if (Document* document = std::exchange(document_, nullptr)) {
        document->SetVariable(name_, saved_);
    }
}

}  // namespace cad
