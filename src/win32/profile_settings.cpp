// Reading the whole file through GetPrivateProfileSection*, writing each owned key with
// WritePrivateProfileString; the system keeps the file in the ANSI code page.
#include "win32/profile_settings.h"

#include <windows.h>

#include <filesystem>

#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "win32/com_values.h"

namespace win32 {
namespace {

namespace fs = std::filesystem;

// A double-zero-terminated list the profile routine fills; grown until it fits.
template <class Fill>
std::vector<std::wstring> List(Fill fill) {
    for (DWORD size = 4096;; size *= 2) {
        std::wstring buffer(size, L'\0');
        const DWORD used = fill(buffer.data(), size);
        if (used + 2 < size) {
            std::vector<std::wstring> items;
            for (const wchar_t* p = buffer.c_str(); *p != L'\0'; p += wcslen(p) + 1) {
                items.emplace_back(p);
            }
            return items;
        }
    }
}

std::optional<app::IniDocument> Read(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    const std::wstring path = file.wstring();
    std::wstring text;
    for (const std::wstring& section : List([&](wchar_t* buffer, DWORD size) {
             return GetPrivateProfileSectionNamesW(buffer, size, path.c_str());
         })) {
        text += L"[" + section + L"]\n";
        for (const std::wstring& line : List([&](wchar_t* buffer, DWORD size) {
                 return GetPrivateProfileSectionW(section.c_str(), buffer, size, path.c_str());
             })) {
            text += line + L"\n";
        }
    }
    return app::IniDocument::FromText(Narrow(text));
}

void Update(const fs::path& file, const std::function<void(app::IniDocument&)>& update) {
    app::IniDocument document = Read(file).value_or(app::IniDocument());
    update(document);
    const std::wstring path = file.wstring();
    for (const app::SettingKey& key : app::SettingKeys()) {
        const std::optional<std::string> value = document.Value(key.section, key.key);
        if (!value) {
            continue;
        }
        // The first key that cannot be written ends the saving; the keys after it stay as they
        // were.
        if (!WritePrivateProfileStringW(Widen(key.section).c_str(), Widen(key.key).c_str(),
                                        Widen(*value).c_str(), path.c_str())) {
            throw app::SettingsWriteError(file);
        }
    }
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());  // flush the cache
}

}  // namespace

void UseProfileSettings() {
    app::SetSettingsFileRoutines({Read, Update});
}

}  // namespace win32
