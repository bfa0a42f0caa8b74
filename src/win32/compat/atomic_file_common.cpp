// Whole-file reading and atomic replacement over std::fstream and std::filesystem (whose rename
// replaces an existing target on Windows).
#include "atomic_file_common.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace win32compat {

namespace fs = std::filesystem;

// Reads the bytes in binary mode, unchanged; on failure it sets reason and returns no value.
std::optional<std::string> ReadRegularFile(const fs::path& path, std::string& reason) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) {
        reason = error.message();
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        reason = "not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot open the file";
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        reason = "read error";
        return std::nullopt;
    }
    return bytes;
}

// Returns an empty string on success or the reason for failing; the data is written to a temporary
// file beside the target and renamed over it, so the target is replaced only by a complete write.
std::string ReplaceFile(const fs::path& path, std::string_view bytes) {
    std::error_code error;
    fs::path target = path;
    // A symlink is resolved so that the file it points to is replaced and the link kept, instead
    // of the link becoming a regular file.
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        target = fs::weakly_canonical(target, error);
        if (error) {
            return error.message();
        }
    }
    const fs::file_status status = fs::status(target, error);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status)) {
        return "not a regular file";
    }
    // A file without owner write permission is refused rather than replaced.
    if (exists && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        return "the file is read-only";
    }
    std::random_device entropy;
    fs::path temporary;
    // Appends a random number below one million, e.g. data.txt.tmp42, trying up to 100 names for
    // one that does not exist yet.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += ".tmp" + std::to_string(entropy() % 1000000);
        if (!fs::exists(temporary, error)) {
            break;
        }
    }
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return "cannot create a temporary file beside it";
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        out.close();
        // A failed write or close leaves the stream failed; the partial temporary file is then
        // removed.
        if (!out) {
            fs::remove(temporary, error);
            return "write error";
        }
    }
    fs::rename(temporary, target, error);
    // On a failed rename the temporary file is removed and the target stays as it was.
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return error.message();
    }
    return {};
}

}  // namespace win32compat
