// Class registry, running-object table and window messages.
#include "win32/com_platform.h"

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <cstdio>

#include "win32/com_automation.h"
#include "win32/com_values.h"

namespace win32 {

// The interface id that GetActiveObject asks the running object for; a running object that does
// not answer to it is refused there.
const GUID kApplicationInterface = {
    0x52EE1CD2, 0xA793, 0x4DEC, {0x9D, 0xF9, 0x71, 0xCE, 0x75, 0x88, 0x1F, 0x05}};

namespace {

// H and W convert between the platform-neutral handle and a window handle, so handles pass through
// the cad interface unchanged.
HWND H(cad::WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

cad::WindowHandle W(HWND window) {
    return reinterpret_cast<cad::WindowHandle>(window);
}

// Builds the message from the system's text for the HRESULT, with trailing line breaks and spaces
// trimmed, or from its hex form when the system has none, e.g. 0x5 gives "error 0x00000005", then
// throws it with what and a colon in front.
[[noreturn]] void Fail(const std::string& what, HRESULT result) {
    std::string text;
    wchar_t* system = nullptr;
    if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&system),
                       0, nullptr) != 0 &&
        system != nullptr) {
        text = Narrow(system);
        // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, so it is freed here
        // once copied.
        LocalFree(system);
        while (!text.empty() &&
               (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
    }
    if (text.empty()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "error 0x%08lX", static_cast<unsigned long>(result));
        text = buffer;
    }
    throw cad::AutomationError(what + ": " + text);
}

// Looks up the class id registered for the programmatic identifier; an unregistered identifier
// throws through Fail with the identifier quoted.
CLSID ClassOf(const std::string& progId) {
    CLSID id{};
    const std::wstring wide = Widen(progId);
    const HRESULT result = CLSIDFromProgID(wide.c_str(), &id);
    if (FAILED(result)) {
        Fail("'" + progId + "'", result);
    }
    return id;
}

// wchar_t and char16_t are both 16-bit UTF-16 units on Windows; a zero or negative count (the
// window calls return 0 for empty text or failure) yields an empty string.
std::u16string Units(const wchar_t* text, int length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text),
                          static_cast<std::size_t>(length > 0 ? length : 0));
}

// EnumWindows callback: the LPARAM carries the vector from TopLevelWindows, and returning TRUE
// keeps the enumeration going to the last window.
BOOL CALLBACK Collect(HWND window, LPARAM into) {
    reinterpret_cast<std::vector<cad::WindowHandle>*>(into)->push_back(W(window));
    return TRUE;
}

}  // namespace

// Only the running-object table lookup decides the result; an unregistered identifier throws from
// ClassOf instead of returning false.
bool WindowsPlatform::IsCadRunning(const std::string& progId) {
    const CLSID id = ClassOf(progId);
    ComPtr<IUnknown> running;
    return SUCCEEDED(::GetActiveObject(id, nullptr, running.put()));
}

std::shared_ptr<cad::Application> WindowsPlatform::GetActiveObject(const std::string& progId) {
    const CLSID id = ClassOf(progId);
    ComPtr<IUnknown> running;
    HRESULT result = ::GetActiveObject(id, nullptr, running.put());
    if (FAILED(result)) {
        Fail("'" + progId + "' is not running", result);
    }
    ComPtr<IDispatch> application;
    // The object is asked for the application interface rather than plain IDispatch, so an object
    // of another kind registered under the class is refused; after that it is used late-bound
    // through Dispatch.
    result =
        running->QueryInterface(kApplicationInterface, reinterpret_cast<void**>(application.put()));
    if (FAILED(result)) {
        Fail("'" + progId + "' does not serve the application interface", result);
    }
    return WrapApplication(Dispatch(std::move(application)));
}

std::vector<cad::WindowHandle> WindowsPlatform::TopLevelWindows() {
    std::vector<cad::WindowHandle> windows;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::u16string WindowsPlatform::WindowTitle(cad::WindowHandle window) {
    wchar_t text[256];
    // At most 255 characters fit with the terminator; the count the call returns is the length
    // used.
    return Units(text, GetWindowTextW(H(window), text, 256));
}

std::u16string WindowsPlatform::WindowClassName(cad::WindowHandle window) {
    wchar_t text[256];
    return Units(text, GetClassNameW(H(window), text, 256));
}

std::uint32_t WindowsPlatform::WindowProcessId(cad::WindowHandle window) {
    DWORD process = 0;
    // The process id stays 0 when the handle is not a window.
    GetWindowThreadProcessId(H(window), &process);
    return process;
}

// GetWindow gives null at the end of the list, which W turns into a zero handle; FirstChild and
// then NextSibling until zero walk a window's children.
cad::WindowHandle WindowsPlatform::FirstChild(cad::WindowHandle window) {
    return W(GetWindow(H(window), GW_CHILD));
}

cad::WindowHandle WindowsPlatform::NextSibling(cad::WindowHandle window) {
    return W(GetWindow(H(window), GW_HWNDNEXT));
}

bool WindowsPlatform::IsWindow(cad::WindowHandle window) {
    return window != 0 && ::IsWindow(H(window)) != FALSE;
}

bool WindowsPlatform::SetForegroundWindow(cad::WindowHandle window) {
    return ::SetForegroundWindow(H(window)) != FALSE;
}

void WindowsPlatform::SendCopyData(cad::WindowHandle target, cad::WindowHandle sender,
                                   const cad::CopyDataRecord& record) {
    // The sender goes in wParam, dwData carries the record's id and lpData points into the
    // record's own bytes, which need to live only until SendMessageW returns, since it waits for
    // the target to handle the message.
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(record.dataId);
    data.cbData = static_cast<DWORD>(record.data.size());
    data.lpData = const_cast<std::uint8_t*>(record.data.data());
    SendMessageW(H(target), WM_COPYDATA, static_cast<WPARAM>(sender),
                 reinterpret_cast<LPARAM>(&data));
}

void WindowsPlatform::PostNull(cad::WindowHandle target) {
    // WM_NULL does nothing in the target; PostMessageW returns at once without waiting for it to
    // be handled.
    PostMessageW(H(target), WM_NULL, 0, 0);
}

void WindowsPlatform::SendCharacter(cad::WindowHandle target, char16_t unit) {
    // Sends one UTF-16 code unit as a typed character, so a character outside the basic plane
    // takes two calls, one per surrogate.
    SendMessageW(H(target), WM_CHAR, static_cast<WPARAM>(unit), 0);
}

}  // namespace win32
