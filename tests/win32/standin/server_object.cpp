// IDispatch over a member table, with errors returned as exception information.
#include "server_object.h"

#include <oleauto.h>

#include <atomic>

namespace standin {

// DISPPARAMS stores arguments last-first, so the list is reversed into declared order. With three
// positional arguments, args_[0] is rgvarg[2]. omitted_ mimics the VT_ERROR/DISP_E_PARAMNOTFOUND
// mark automation uses for a missing optional argument.
CallArgs::CallArgs(const DISPPARAMS& params, bool put) {
    VariantInit(&omitted_);
    omitted_.vt = VT_ERROR;
    omitted_.scode = DISP_E_PARAMNOTFOUND;
    UINT positional = params.cArgs;
    // On a put, rgvarg[0] is the new value and the named arguments are left out. For `Item(2) =
    // x`: cArgs is 2, cNamedArgs is 1, so one positional argument, rgvarg[1], remains.
    if (put && params.cArgs > 0) {
        value_ = &params.rgvarg[0];  // the named DISPID_PROPERTYPUT argument comes first
        positional = params.cArgs - params.cNamedArgs;
        for (UINT i = 0; i < positional; ++i) {
            args_.push_back(&params.rgvarg[params.cArgs - 1 - i]);
        }
        return;
    }
    for (UINT i = 0; i < positional; ++i) {
        args_.push_back(&params.rgvarg[positional - 1 - i]);
    }
}

const VARIANT& CallArgs::operator[](std::size_t index) const {
    // An index past the end returns the omitted placeholder, so a member reading a trailing
    // optional argument never indexes out of range.
    return index < args_.size() ? win32::Deref(*args_[index]) : omitted_;
}

VARIANT& CallArgs::Out(std::size_t index) const {
    // Only a VARIANT passed by reference with a non-null target can be written back. Any other
    // form, including a missing argument, throws, and Invoke reports that as DISP_E_EXCEPTION.
    if (index >= args_.size() || args_[index]->vt != (VT_BYREF | VT_VARIANT) ||
        args_[index]->pvarVal == nullptr) {
        throw cad::AutomationError("an out-parameter must be passed by reference");
    }
    return *args_[index]->pvarVal;
}

namespace {

// COM objects are released through their interface, never deleted through it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ServerObject final : public IDispatch {
  public:
    ServerObject(std::vector<Member> members, const GUID* extra)
        : members_(std::move(members)), extra_(extra) {}
    virtual ~ServerObject() = default;

    // IUnknown, IDispatch and the extra interface all return the same pointer and add one
    // reference.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == IID_IDispatch ||
            (extra_ != nullptr && riid == *extra_)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // The count is copied before delete this, so no member is read after the object is gone.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    // Reporting no type information leaves clients to bind by name through GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Only names[0] is looked up; ids for any named arguments stay DISPID_UNKNOWN. Matching is
    // ordinal and ignores case. The id is the table index plus one, so it never collides with 0 or
    // DISPID_UNKNOWN. The loop does not stop at a match, so a later duplicate name wins.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        HRESULT result = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
        }
        if (count == 0) {
            return S_OK;
        }
        for (std::size_t m = 0; m < members_.size(); ++m) {
            const std::wstring wide = win32::Widen(members_[m].name);
            if (CompareStringOrdinal(wide.c_str(), -1, names[0], -1, TRUE) == CSTR_EQUAL) {
                ids[0] = static_cast<DISPID>(m + 1);
            }
        }
        if (ids[0] == DISPID_UNKNOWN) {
            result = DISP_E_UNKNOWNNAME;
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* info, UINT*) override {
        if (id < 1 || static_cast<std::size_t>(id) > members_.size()) {
            return DISP_E_MEMBERNOTFOUND;
        }
        const Member& member = members_[static_cast<std::size_t>(id - 1)];
        // Put and put-by-reference both go to the member's put function.
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        try {
            // CallArgs is built inside the try, so any std::exception from reading arguments or
            // from the member is turned into exception information.
            const CallArgs args(*params, put);
            if (put) {
                if (!member.put) {
                    return DISP_E_MEMBERNOTFOUND;
                }
                member.put(args);
                return S_OK;
            }
            if (!member.get) {
                return DISP_E_MEMBERNOTFOUND;
            }
            ComVariant value = member.get(args);
            // A caller that ignores the return value passes a null result; the value is then freed
            // with the local ComVariant.
            if (result != nullptr) {
                *result = value.Release();
            }
            return S_OK;
        } catch (const std::exception& e) {
            if (info != nullptr) {
                *info = EXCEPINFO{};
                info->bstrSource = SysAllocString(L"Korvo stand-in");
                const std::wstring text = win32::Widen(e.what());
                info->bstrDescription = SysAllocString(text.c_str());
                info->scode = E_FAIL;
            }
            return DISP_E_EXCEPTION;
        }
    }

  private:
    std::vector<Member> members_;
    const GUID* extra_;
    std::atomic<ULONG> references_{1};
};
#pragma GCC diagnostic pop

}  // namespace

// The object starts with one reference, which Adopt takes over without adding another.
ComPtr<IDispatch> MakeServerObject(std::vector<Member> members, const GUID* extraInterface) {
    return ComPtr<IDispatch>::Adopt(new ServerObject(std::move(members), extraInterface));
}

}  // namespace standin
