// Late binding on an automation object: each name is resolved once with GetIDsOfNames and kept,
// properties and methods go through Invoke, and a failed call becomes cad::AutomationError with
// the server's own error text.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32/com_values.h"

namespace win32 {

class Dispatch {
  public:
    explicit Dispatch(ComPtr<IDispatch> object);

    ComVariant Get(const std::string& name);
    // Properties that take arguments, as Item(index).
    ComVariant Get(const std::string& name, std::vector<ComVariant> args);
    void Put(const std::string& name, ComVariant value);
    // Arguments in the order the method declares them; out-parameters as VT_BYREF variants.
    ComVariant Call(const std::string& name, std::vector<ComVariant> args = {});

    // A property or method result that is an object.
    Dispatch GetObject(const std::string& name);
    Dispatch CallObject(const std::string& name, std::vector<ComVariant> args = {});

    IDispatch* get() const { return object_.get(); }
    const ComPtr<IDispatch>& Pointer() const { return object_; }

  private:
    DISPID Resolve(const std::string& name);
    ComVariant Invoke(const std::string& name, WORD flags, std::vector<ComVariant>& args);

    ComPtr<IDispatch> object_;
    // Resolved names; shared by the copies of this wrapper.
    std::shared_ptr<std::map<std::string, DISPID>> ids_;
};

}  // namespace win32
