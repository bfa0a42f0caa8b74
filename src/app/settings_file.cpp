// Settings file location, encoding on reading, atomic writing.
#include "app/settings_file.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "files/files.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string CannotWriteMessage(const fs::path& file) {
    const std::string shown = file.string();
    std::vector<char> message(shown.size() + 64);
    std::snprintf(message.data(), message.size(), kCannotWriteFormat, shown.c_str());
    return message.data();
}

bool FolderWritable(const fs::path& folder) {
    const fs::path checked = folder.empty() ? fs::path(".") : folder;
#ifdef _WIN32
    return ::_waccess(checked.c_str(), 2) == 0;  // write access; folders have no execute right
#else
    return ::access(checked.c_str(), W_OK | X_OK) == 0;
#endif
}

SettingsFileRoutines& Installed() {
    static SettingsFileRoutines routines;
    return routines;
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

SettingsWriteError::SettingsWriteError(const fs::path& file)
    : std::runtime_error(CannotWriteMessage(file)) {}

fs::path SettingsPathBeside(const fs::path& executable) {
    fs::path file = executable;
    file.replace_extension(".ini");
    return file;
}

SettingsLocation LocateSettings(const fs::path& executable, std::string_view xdgConfigHome,
                                std::string_view home) {
    const fs::path beside = SettingsPathBeside(executable);
    if (FolderWritable(beside.parent_path())) {
        return SettingsLocation::Single(beside);
    }
    // A relative XDG_CONFIG_HOME is invalid and to be ignored.
    fs::path folder;
    if (!xdgConfigHome.empty() && fs::path(xdgConfigHome).is_absolute()) {
        folder = fs::path(xdgConfigHome);
    } else if (!home.empty()) {
        folder = fs::path(home) / ".config";
    } else {
        return SettingsLocation::Single(beside);
    }
    const fs::path personal = folder / beside.filename();
    std::error_code ec;
    const fs::path read = fs::exists(personal, ec) ? personal : beside;
    return {read, personal, true};
}

SettingsLocation LocateSettings(const fs::path& executable) {
    return LocateSettings(executable, Environment("XDG_CONFIG_HOME"), Environment("HOME"));
}

fs::path CurrentExecutable() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

// A regular file only (a pipe or a device could feed bytes without end), and none larger than
// a settings file could grow: a larger one reads as unreadable, and is not written over.
constexpr files::ReadOptions kSettingsReading{.regularOnly = true, .maxSize = 16u << 20};

void SetSettingsFileRoutines(SettingsFileRoutines routines) {
    Installed() = std::move(routines);
}

std::optional<IniDocument> ReadSettingsFile(const fs::path& file) {
    if (Installed().read) {
        return Installed().read(file);
    }
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = files::TryReadWholeFile(file, kSettingsReading);
    return IniDocument::FromBytes(bytes.value_or(std::string()));
}

void UpdateSettingsFile(const fs::path& file, const std::function<void(IniDocument&)>& update) {
    if (Installed().update) {
        Installed().update(file, update);
        return;
    }
    IniDocument document;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // Writing over a file we could not read would lose whatever else it holds.
        const std::optional<std::string> bytes =
            fs::is_regular_file(file, ec) ? files::TryReadWholeFile(file, kSettingsReading)
                                          : std::nullopt;
        if (!bytes) {
            throw SettingsWriteError(file);
        }
        document = IniDocument::FromBytes(*bytes);
    }
    update(document);
    try {
        // Unlike a drawing's, the temporary file is not hidden and takes the saver as its owner.
        files::ReplaceFile(file, document.Bytes(), {.hiddenTemporary = false, .keepOwner = false});
    } catch (const std::exception&) {
        throw SettingsWriteError(file);
    }
}

}  // namespace app
