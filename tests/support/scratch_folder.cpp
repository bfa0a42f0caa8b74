// The scratch folder: made with mkdtemp, emptied even where a test made parts read-only.
#include "scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace korvo::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::error_code ignored;
    const fs::path memory = "/dev/shm";
    // /dev/shm is tried first and the system's temporary folder second; a base that is missing or
    // not a folder is skipped.
    for (const fs::path& base : {memory, fs::temp_directory_path()}) {
        if (!fs::is_directory(base, ignored)) {
            continue;
        }
        std::string pattern = (base / "korvo-test-XXXXXX").string();
        // mkdtemp replaces the six X's in place and creates the folder with owner-only
        // permissions, failing rather than reusing an existing name.
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Owner read, write and execute permissions are added to every entry before removal, because a
    // read-only folder would keep remove_all from deleting what it holds; failures go to an
    // ignored error code.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace korvo::testing
