// The DXF layer's whole-file reading and atomic replacement on Windows.
#include "dxf/atomic_file.h"

#include "atomic_file_common.h"
#include "dxf/error.h"

namespace dxf {

// Throws Error naming the path and the reason ReadRegularFile set; on success the bytes are moved
// out of the optional.
std::string ReadFile(const std::filesystem::path& path) {
    std::string reason;
    std::optional<std::string> bytes = win32compat::ReadRegularFile(path, reason);
    if (!bytes) {
        throw Error("cannot read '" + path.string() + "': " + reason);
    }
    return std::move(*bytes);
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // An empty string from ReplaceFile means the file was saved; any other text follows the path
    // in Error's message.
    const std::string failure = win32compat::ReplaceFile(path, bytes);
    if (!failure.empty()) {
        throw Error("cannot save '" + path.string() + "': " + failure);
    }
}

}  // namespace dxf
