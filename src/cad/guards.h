// Guards for the paired actions of the operations: a temporary selection set deleted on every
// way out, a system variable set for the duration of a task and set back on every way out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cad/automation.h"

namespace cad {

// Owns a selection set and deletes it when it goes out of scope. A failing deletion in the
// destructor is swallowed: it runs while another error may already be on its way.
class SelectionSetGuard {
  public:
    SelectionSetGuard() = default;
    explicit SelectionSetGuard(std::shared_ptr<SelectionSet> set) : set_(std::move(set)) {}
    SelectionSetGuard(const SelectionSetGuard&) = delete;
    SelectionSetGuard& operator=(const SelectionSetGuard&) = delete;
    SelectionSetGuard(SelectionSetGuard&& other) noexcept : set_(std::move(other.set_)) {}
    // Deletes the set held so far, then takes over the other's.
    SelectionSetGuard& operator=(SelectionSetGuard&& other) noexcept;
    ~SelectionSetGuard();

    // Deletes the set now; a failure propagates, and the guard holds nothing either way.
    void Delete();

    SelectionSet* operator->() const { return set_.get(); }
    SelectionSet& operator*() const { return *set_; }
    const std::shared_ptr<SelectionSet>& Get() const { return set_; }
    explicit operator bool() const { return set_ != nullptr; }

  private:
    void DeleteQuietly() noexcept;

    std::shared_ptr<SelectionSet> set_;
};

// Sets an integer system variable for a task and sets the remembered value back, as a 32-bit
// integer. Restore() sets it back and lets a failure propagate; the destructor sets it back when
// Restore() was not reached (an error is on its way) and swallows a failure of its own.
class SystemVariableGuard {
  public:
    // Reads the variable as an integer, then sets it to `during`; throws when either fails.
    SystemVariableGuard(Document& document, std::string name, std::int32_t during);
    SystemVariableGuard(const SystemVariableGuard&) = delete;
    SystemVariableGuard& operator=(const SystemVariableGuard&) = delete;
    SystemVariableGuard(SystemVariableGuard&& other) noexcept;
    SystemVariableGuard& operator=(SystemVariableGuard&&) = delete;
    ~SystemVariableGuard();

    void Restore();
    std::int32_t Saved() const { return saved_; }

  private:
    Document* document_ = nullptr;  // null once restored or moved from
    std::string name_;
    std::int32_t saved_ = 0;
};

// SNAPMODE off while an operation prompts.
inline SystemVariableGuard SnapModeOff(Document& document) {
    return SystemVariableGuard(document, "SNAPMODE", 0);
}

}  // namespace cad
