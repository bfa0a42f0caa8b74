// app's whole-file reading and atomic replacement on Windows.
#include "app/atomic_file.h"

#include <cerrno>
#include <system_error>

#include "atomic_file_common.h"

namespace app {

// The reason a read failed is dropped; callers see only an empty optional.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::string reason;
    return win32compat::ReadRegularFile(file, reason);
}

// Every failure, whatever its cause, is reported as EACCES, with the reason text as the message.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view data) {
    const std::string failure = win32compat::ReplaceFile(file, data);
    if (!failure.empty()) {
        throw std::system_error(EACCES, std::generic_category(), failure);
    }
}

}  // namespace app
