// IDispatch calls with cached names and the server's error text.
#include "win32/dispatch.h"

#include <oleauto.h>

#include <cstdio>

namespace win32 {
namespace {

// The server's text where it gave one; otherwise the system's text for the failure code.
std::string ErrorText(const std::string& name, HRESULT result, const EXCEPINFO& info) {
    std::string text;
    if (info.bstrDescription != nullptr && SysStringLen(info.bstrDescription) > 0) {
        text = FromBstr(info.bstrDescription);
    } else {
        // When Invoke reports DISP_E_EXCEPTION, the server's own scode, if it set one, is the code
        // whose system text is looked up; any other failure uses the returned HRESULT itself.
        const HRESULT code = result == DISP_E_EXCEPTION && info.scode != 0 ? info.scode : result;
        wchar_t* system = nullptr;
        if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0,
                           reinterpret_cast<wchar_t*>(&system), 0, nullptr) != 0 &&
            system != nullptr) {
            text = Narrow(system);
            LocalFree(system);
            // System messages end in a line break; trailing CR and LF are dropped so the text fits
            // a one-line error.
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                text.pop_back();
            }
        }
        // When neither the server nor the system gives text, the member name and the code as eight
        // hex digits stand in, as in 'Open' failed (0x80004005).
        if (text.empty()) {
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "'%s' failed (0x%08lX)", name.c_str(),
                          static_cast<unsigned long>(code));
            text = buffer;
        }
    }
    return text;
}

}  // namespace

// A null object throws at once, so every later call can use object_ without checking; each new
// wrapper starts an empty name cache that its copies share.
Dispatch::Dispatch(ComPtr<IDispatch> object)
    : object_(std::move(object)), ids_(std::make_shared<std::map<std::string, DISPID>>()) {
    if (!object_) {
        throw cad::AutomationError("object variable not set");
    }
}

// The cache is keyed by the name exactly as given; a hit skips the server, a miss asks it once and
// stores the DISPID. A name the server rejects is not stored, so it is asked for again on each
// use.
DISPID Dispatch::Resolve(const std::string& name) {
    if (const auto found = ids_->find(name); found != ids_->end()) {
        return found->second;
    }
    std::wstring wide = Widen(name);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT result = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result)) {
        throw cad::AutomationError("the object has no member '" + name + "'");
    }
    ids_->emplace(name, id);
    return id;
}

ComVariant Dispatch::Invoke(const std::string& name, WORD flags, std::vector<ComVariant>& args) {
    const DISPID id = Resolve(name);
    // Invoke takes the arguments last to first.
    std::vector<VARIANT> reversed;
    // Call("M", {a, b}) therefore passes rgvarg = {b, a}; args itself is left in its own order and
    // stays alive until Invoke returns.
    reversed.reserve(args.size());
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        reversed.push_back(**it);
    }
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // IDispatch requires a property put to pass its value as the named argument
    // DISPID_PROPERTYPUT; putId must outlive the Invoke call, hence a local here.
    DISPID putId = DISPID_PROPERTYPUT;
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    ComVariant result;
    EXCEPINFO info{};
    UINT badArgument = 0;
    // A put asks for no result, so result stays empty and is what Put discards.
    const HRESULT hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                       flags == DISPATCH_PROPERTYPUT ? nullptr : result.get(),
                                       &info, &badArgument);
    if (FAILED(hr)) {
        // A server may leave EXCEPINFO to be filled by this callback; it runs before ErrorText
        // reads the description.
        if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn != nullptr) {
            info.pfnDeferredFillIn(&info);
        }
        const std::string text = ErrorText(name, hr, info);
        // The BSTRs in EXCEPINFO belong to the caller; ErrorText has already taken its text, so
        // they are freed before the throw.
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        throw cad::AutomationError(text);
    }
    return result;
}

ComVariant Dispatch::Get(const std::string& name) {
    std::vector<ComVariant> none;
    return Invoke(name, DISPATCH_PROPERTYGET, none);
}

ComVariant Dispatch::Get(const std::string& name, std::vector<ComVariant> args) {
    // Both flags are passed so that the server may treat an indexed member either as a method or
    // as a property get.
    return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}

void Dispatch::Put(const std::string& name, ComVariant value) {
    std::vector<ComVariant> args;
    args.push_back(std::move(value));
    Invoke(name, DISPATCH_PROPERTYPUT, args);
}

ComVariant Dispatch::Call(const std::string& name, std::vector<ComVariant> args) {
    return Invoke(name, DISPATCH_METHOD, args);
}

Dispatch Dispatch::GetObject(const std::string& name) {
    // The result variant goes through ReadDispatch into a new Dispatch, whose constructor throws
    // if that yields no object; the new wrapper starts its own name cache.
    return Dispatch(ReadDispatch(*Get(name)));
}

Dispatch Dispatch::CallObject(const std::string& name, std::vector<ComVariant> args) {
    return Dispatch(ReadDispatch(*Call(name, std::move(args))));
}

}  // namespace win32
