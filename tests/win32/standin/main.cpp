// korvo-standin.exe: a test stand-in for the CAD program. It registers the CAD program's
// programmatic identifier, serves the embedded host over IDispatch from the running-object table,
// shows a frame window titled and classed as the CAD frame, runs a client program to its end and
// saves the drawing.
//
//   korvo-standin --register | --unregister
//   korvo-standin [--log FILE] [--out OUT.dxf] (--new | DRAWING.dxf) [-- CLIENT ARGS...]
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cad/session.h"
#include "dxf/error.h"
#include "host/automation/automation_host.h"
#include "host/dxf_mapping/drawing_file.h"
#include "script/queued_input.h"
#include "script/script.h"
#include "served_objects.h"
#include "win32/com_platform.h"
#include "win32/script_channel.h"

namespace {

using win32::Narrow;
using win32::Widen;

// The stand-in's own class; the identifier maps to it.
const CLSID kStandInClass = {
    0x6B6F7276, 0x6F00, 0x4D5A, {0x9E, 0x31, 0x5A, 0x17, 0xC0, 0x42, 0x11, 0x07}};
// The system's proxy for interfaces called only through IDispatch.
constexpr wchar_t kDispatchProxy[] = L"{00020420-0000-0000-C000-000000000046}";
// Used only by CreateFrame: the class name is registered as well as given to the window.
constexpr wchar_t kFrameTitle[] = L"AutoCAD 2023 - [Korvo stand-in]";
constexpr wchar_t kFrameClass[] = L"AfxMDIFrame140u";

// StringFromGUID2 writes the braced form, 39 wide characters including the terminator, which fits
// in 64.
std::wstring GuidText(const GUID& id) {
    wchar_t text[64];
    StringFromGUID2(id, text, 64);
    return text;
}

// Creates the key under HKEY_LOCAL_MACHINE if it is missing and writes one REG_SZ; a null name
// sets the key's default value.
bool SetKey(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The size is in bytes and includes the terminating zero: "abc" is (3 + 1) * 2 = 8 bytes.
    const LONG result =
        RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

// The application interface as a dispatch interface in a type library of its own, so that the
// system can marshal it to clients in other processes (the CAD program ships such a library).
bool RegisterInterfaceLibrary() {
    // The library's own GUID, separate from the class and the interface.
    const GUID library = {
        0x6B6F7276, 0x6F01, 0x4D5A, {0x9E, 0x31, 0x5A, 0x17, 0xC0, 0x42, 0x11, 0x07}};
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    // The type library file sits beside the executable: the module path is cut after its last
    // backslash.
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"korvo-standin.tlb";
    win32::ComPtr<ICreateTypeLib2> lib;
    if (FAILED(CreateTypeLib2(SYS_WIN64, path.c_str(), lib.put()))) {
        return false;
    }
    lib->SetGuid(library);
    lib->SetVersion(1, 0);
    lib->SetName(const_cast<LPOLESTR>(L"KorvoStandIn"));
    win32::ComPtr<ICreateTypeInfo> info;
    win32::ComPtr<ITypeLib> stdole;
    win32::ComPtr<ITypeInfo> dispatch;
    HREFTYPE base = 0;
    // Stops at the first failure: a dispatch type info with the application interface's GUID
    // derives from IDispatch, taken from stdole2.tlb; AddRefTypeInfo gives the handle AddImplType
    // needs, and LayOut must come before SaveAllChanges writes the file.
    if (FAILED(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"IAcadApplication"), TKIND_DISPATCH,
                                   info.put())) ||
        FAILED(info->SetGuid(win32::kApplicationInterface)) ||
        FAILED(LoadTypeLib(L"stdole2.tlb", stdole.put())) ||
        FAILED(stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatch.put())) ||
        FAILED(info->AddRefTypeInfo(dispatch.get(), &base)) || FAILED(info->AddImplType(0, base)) ||
        FAILED(info->LayOut()) || FAILED(lib->SaveAllChanges())) {
        return false;
    }
    win32::ComPtr<ITypeLib> saved;
    // The saved file is loaded back and registered with its path so the system can find it when
    // marshalling.
    return SUCCEEDED(LoadTypeLib(path.c_str(), saved.put())) &&
           SUCCEEDED(RegisterTypeLib(saved.get(), path.data(), nullptr));
}

// Machine-wide, as an installed CAD program registers (Wine does not merge per-user classes).
int Register(bool on) {
    const std::wstring progId = Widen(cad::kCadProgId);
    const std::wstring classes = L"Software\\Classes\\";
    const std::wstring clsid = GuidText(kStandInClass);
    const std::wstring iface = GuidText(win32::kApplicationInterface);
    // Unregistering deletes all three trees and returns 0 whether or not they existed.
    if (!on) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (classes + progId).c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (classes + L"CLSID\\" + clsid).c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (classes + L"Interface\\" + iface).c_str());
        return 0;
    }
    // The chain stops at the first failed write: the identifier names the class, the class names
    // the identifier back, and the interface names the proxy under both proxy-stub keys.
    const bool ok =
        SetKey(classes + progId, nullptr, L"Korvo stand-in") &&
        SetKey(classes + progId + L"\\CLSID", nullptr, clsid) &&
        SetKey(classes + L"CLSID\\" + clsid, nullptr, L"Korvo stand-in") &&
        SetKey(classes + L"CLSID\\" + clsid + L"\\ProgID", nullptr, progId) &&
        SetKey(classes + L"Interface\\" + iface, nullptr, L"IAcadApplication") &&
        SetKey(classes + L"Interface\\" + iface + L"\\ProxyStubClsid32", nullptr, kDispatchProxy) &&
        SetKey(classes + L"Interface\\" + iface + L"\\ProxyStubClsid", nullptr, kDispatchProxy);
    // 0 only when every key was written and the type library registered.
    return ok && RegisterInterfaceLibrary() ? 0 : 1;
}

// State the window procedure reaches through theServer; log is standard output unless --log names
// a file.
struct Server {
    std::ostream* log = &std::cout;
    std::shared_ptr<script::QueuedInput> input;
    std::shared_ptr<host::HostApplication> application;
};

// Set in wmain before the frame exists and cleared after it is destroyed; FrameProc checks for
// null.
Server* theServer = nullptr;

// Two lowercase digits per byte, so bytes 0x0a 0xff give "0aff"; four characters hold two digits
// and the terminator.
std::string Hex(const BYTE* bytes, DWORD size) {
    std::string out;
    char two[4];
    for (DWORD i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// Three kinds of WM_COPYDATA are served: queued answers, a query for unused answers, and id 1 for
// command-line text; any other id is logged and answered with 0.
LRESULT CopyData(const COPYDATASTRUCT& data) {
    Server& server = *theServer;
    const auto* bytes = static_cast<const BYTE*>(data.lpData);
    // The answer lines are parsed behind a made-up press step, so "5\n" becomes "press
    // Button1\n5\n", and the first step's answers are queued; a parse error, or a first step that
    // is not a PressStep, is logged and answered with 0.
    if (data.dwData == win32::kScriptAnswersId) {
        const std::string lines(reinterpret_cast<const char*>(bytes), data.cbData);
        try {
            const auto steps = script::ParseScript("press Button1\n" + lines);
            server.input->Queue(std::get<script::PressStep>(steps.at(0)).answers);
            return 1;
        } catch (const std::exception& e) {
            *server.log << "answers refused: " << e.what() << '\n' << std::flush;
            return 0;
        }
    }
    if (data.dwData == win32::kScriptUnusedId) {
        // The reply is the number of queued answers still unused; Queue is then called with an
        // empty list.
        const auto unused = static_cast<LRESULT>(server.input->Unused().size());
        server.input->Queue({});
        return unused;
    }
    *server.log << "copydata " << data.dwData << ' ' << Hex(bytes, data.cbData) << '\n'
                << std::flush;
    // Only id 1 is typed into the drawing; every message has already been logged in hex above.
    if (data.dwData != 1) {
        return 0;
    }
    // The text up to its zero unit goes to the command line: the cancel character cancels.
    std::u16string text;
    // Bytes are read as little-endian UTF-16 pairs up to the first zero unit: 41 00 42 00 00 00
    // gives "AB", and a trailing odd byte is ignored.
    for (DWORD i = 0; i + 1 < data.cbData; i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    server.application->Document()->editor().TypeUtf16(text);
    return 1;
}

// Only WM_COPYDATA is handled, and only while theServer is set; all else goes to the default
// procedure.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA && theServer != nullptr) {
        return CopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateFrame() {
    WNDCLASSW frameClass{};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = GetModuleHandleW(nullptr);
    frameClass.lpszClassName = kFrameClass;
    // A system colour index plus one is the form a window class takes for its background brush.
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    RegisterClassW(&frameClass);
    HWND frame = CreateWindowExW(0, kFrameClass, kFrameTitle, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                 nullptr, nullptr, frameClass.hInstance, nullptr);
    // Shown without activation, so the window does not take the focus.
    ShowWindow(frame, SW_SHOWNOACTIVATE);
    return frame;
}

std::wstring Quote(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

// Runs the client and keeps serving calls until it ends; its exit status.
DWORD RunClient(const std::vector<std::wstring>& args) {
    std::wstring line;
    for (const std::wstring& arg : args) {
        // Arguments are joined with single spaces, the first being the program to start.
        line += (line.empty() ? L"" : L" ") + Quote(arg);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to the command line, hence the modifiable buffer; handles are
    // inherited; 125 is returned when the client cannot start.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::cerr << "korvo-standin: cannot start the client\n";
        return 125;
    }
    CloseHandle(process.hThread);
    // The wait wakes when the client ends or any message arrives; messages are drained before
    // waiting again so that calls into this single-threaded apartment and WM_COPYDATA are served
    // while the client runs.
    for (;;) {
        const DWORD woken =
            MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            break;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    // The registration options are honoured only as the sole argument.
    if (args.size() == 1 && (args[0] == L"--register" || args[0] == L"--unregister")) {
        return Register(args[0] == L"--register");
    }
    std::optional<std::wstring> logFile;
    std::optional<std::wstring> outFile;
    std::optional<std::wstring> drawingFile;
    bool newDrawing = false;
    std::vector<std::wstring> client;
    // Anything that is not an option is taken as the drawing, the last one winning; --log or --out
    // with no value after it falls through and is taken as the drawing too.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"--") {
            client.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (args[i] == L"--log" && i + 1 < args.size()) {
            logFile = args[++i];
        } else if (args[i] == L"--out" && i + 1 < args.size()) {
            outFile = args[++i];
        } else if (args[i] == L"--new") {
            newDrawing = true;
        } else {
            drawingFile = args[i];
        }
    }
    // Exit 2 for usage, 3 for drawing errors, 4 for COM failures.
    if (!newDrawing && !drawingFile) {
        std::cerr << "usage: korvo-standin [--log FILE] [--out OUT.dxf] (--new | DRAWING.dxf) "
                     "[-- CLIENT ARGS...]\n";
        return 2;
    }

    std::optional<dxf_mapping::DrawingFile> file;
    try {
        file = newDrawing ? dxf_mapping::DrawingFile::New()
                          : dxf_mapping::DrawingFile::Load(std::filesystem::path(*drawingFile));
    } catch (const dxf::Error& e) {
        std::cerr << "korvo-standin: " << e.what() << '\n';
        return 3;
    }
    // The whole drawing in view, as the batch program looks at it: picks follow the view, which
    // is not saved, as the batch program's is not.
    file->ZoomExtentsUnsaved();

    // The log stream is declared before the server, so it outlives the server's pointer to it;
    // binary mode keeps newlines untranslated.
    std::ofstream logStream;
    Server server;
    if (logFile) {
        logStream.open(std::filesystem::path(*logFile), std::ios::binary);
        server.log = &logStream;
    }
    // The queued input and the host share the drawing and the log chosen above.
    server.input = std::make_shared<script::QueuedInput>(*server.log);
    server.application = host::MakeEmbeddedHost(file->SharedDrawing(), server.input);
    theServer = &server;

    // A single-threaded apartment, so incoming calls are delivered through the message loop in
    // RunClient.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 4;
    }
    const HWND frame = CreateFrame();
    server.application->SetWindowHandle(reinterpret_cast<cad::WindowHandle>(frame));
    DWORD status = 0;
    {
        // The inner block releases the served object before CoUninitialize.
        win32::ComPtr<IDispatch> served = standin::ServeApplication(server.application);
        DWORD cookie = 0;
        // ACTIVEOBJECT_STRONG keeps a strong reference in the running-object table until it is
        // revoked.
        const HRESULT entered =
            RegisterActiveObject(served.get(), kStandInClass, ACTIVEOBJECT_STRONG, &cookie);
        if (FAILED(entered)) {
            std::fprintf(stderr, "korvo-standin: cannot enter the running-object table (0x%08lx)\n",
                         static_cast<unsigned long>(entered));
            return 4;
        }
        // With no client there is nothing to wait for, and the status is 0.
        status = client.empty() ? 0 : RunClient(client);
        // Revoking removes the table entry, and CoDisconnectObject then cuts off any client still
        // holding a proxy.
        RevokeActiveObject(cookie, nullptr);
        CoDisconnectObject(served.get(), 0);
    }
    // The frame goes before theServer is cleared, so no WM_COPYDATA finds a null server.
    DestroyWindow(frame);
    theServer = nullptr;
    CoUninitialize();

    // Saved only with --out and after the client has ended; a save error returns 3 whatever the
    // client's status.
    if (outFile) {
        try {
            file->Save(std::filesystem::path(*outFile));
        } catch (const dxf::Error& e) {
            std::cerr << "korvo-standin: " << e.what() << '\n';
            return 3;
        }
    }
    // The client's exit status becomes this program's own.
    return static_cast<int>(status);
}
