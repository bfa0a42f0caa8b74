// korvo.exe: the palette beside a running CAD program, driving it over COM.
//
//   korvo.exe                 the palette window; settings in korvo.ini beside the program
//   korvo.exe --script FILE   plays a script through the palette, writing what the
//                             boxes say to the standard output (for tests and automation)
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <windows.h>

#include <cstdio>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "app/operations.h"
#include "app/settings_file.h"
#include "cad/session.h"
#include "script/player.h"
#include "win32/com_platform.h"
#include "win32/palette_window.h"
#include "win32/profile_settings.h"
#include "win32/script_run.h"

namespace {

std::filesystem::path ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

int RunPalette() {
    win32::UseProfileSettings();
    win32::WindowsPlatform platform;
    cad::CadSession session(platform);
    win32::PaletteWindow window;
    const std::unique_ptr<app::TForm1> form = app::StartPalette(
        window, app::SettingsLocation::Single(app::SettingsPathBeside(ExecutablePath())), session);
    window.Create(*form);
    return window.Run();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    // Lines end in LF as the batch program writes them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 1;
    }
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    int status = 0;
    if (args.size() == 2 && args[0] == L"--script") {
        status = win32::RunScript(std::filesystem::path(args[1]), std::cout, std::cerr);
    } else if (args.empty()) {
        status = RunPalette();
    } else {
        std::cerr << "usage: korvo.exe [--script FILE]\n";
        status = script::kExitScriptError;
    }
    CoUninitialize();
    return status;
}
