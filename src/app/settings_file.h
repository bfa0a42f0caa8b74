// Where the settings file lives, and reading and writing it as a whole.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "app/ini_document.h"

namespace app {

// "<path> に書き込めません": the settings file could not be written; the old file is intact.
class SettingsWriteError : public std::runtime_error {
  public:
    explicit SettingsWriteError(const std::filesystem::path& file);
};

// Where settings are read from and saved to. They differ when the program's folder is not
// writable: saving then goes to the user's configuration folder, and reading comes from there
// once a file exists there.
struct SettingsLocation {
    std::filesystem::path readFile;
    std::filesystem::path writeFile;
    bool createFolder = false;  // the user's configuration folder may not exist yet

    // One file for both, as the batch program's --ini names it.
    static SettingsLocation Single(const std::filesystem::path& file) { return {file, file}; }
};

// The executable's path with the extension ".ini".
std::filesystem::path SettingsPathBeside(const std::filesystem::path& executable);

// Beside the executable when its folder is writable; otherwise the same file name in
// $XDG_CONFIG_HOME, or in $HOME/.config (the values given; empty when unset).
SettingsLocation LocateSettings(const std::filesystem::path& executable,
                                std::string_view xdgConfigHome, std::string_view home);
// The same with the process's environment.
SettingsLocation LocateSettings(const std::filesystem::path& executable);

// The running program's own path.
std::filesystem::path CurrentExecutable();

// The file as a document: nothing when no such file exists; an empty document when it exists
// but cannot be read, so that every key takes its default.
std::optional<IniDocument> ReadSettingsFile(const std::filesystem::path& file);

// Reads the file as it is now (if any), lets update change it and writes it back atomically;
// keys and sections update leaves alone stay as they were. Throws SettingsWriteError.
void UpdateSettingsFile(const std::filesystem::path& file,
                        const std::function<void(IniDocument&)>& update);

// The routines settings files go through. By default the whole file is read, and replaced
// atomically on update; the Windows program puts the system's profile routines in their place.
struct SettingsFileRoutines {
    std::function<std::optional<IniDocument>(const std::filesystem::path&)> read;
    std::function<void(const std::filesystem::path&, const std::function<void(IniDocument&)>&)>
        update;
};
// For the rest of the program; an empty member keeps the default routine.
void SetSettingsFileRoutines(SettingsFileRoutines routines);

}  // namespace app
