// A COM object serving IDispatch from a table of named members, each a C++ function: how the
// stand-in server offers the embedded host's objects to an automation client.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/com_values.h"

namespace standin {

using win32::ComPtr;
using win32::ComVariant;

// The arguments of one call in declared order; a missing trailing argument reads as omitted.
class CallArgs {
  public:
    CallArgs(const DISPPARAMS& params, bool put);
    const VARIANT& operator[](std::size_t index) const;
    std::size_t size() const { return args_.size(); }
    // An out-parameter: the VARIANT a VT_BYREF argument points to.
    VARIANT& Out(std::size_t index) const;
    // The new value of a property put.
    const VARIANT& Value() const { return *value_; }

  private:
    std::vector<VARIANT*> args_;
    VARIANT* value_ = nullptr;
    VARIANT omitted_;
};

struct Member {
    std::string name;
    std::function<ComVariant(const CallArgs&)> get;  // property read or method call
    std::function<void(const CallArgs&)> put;        // property write, if writable
};

// Makes an object serving the members; `extraInterface` (if not null) is answered like IDispatch.
ComPtr<IDispatch> MakeServerObject(std::vector<Member> members,
                                   const GUID* extraInterface = nullptr);

}  // namespace standin
