// Atomic file replacement with POSIX calls.
#include "app/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace app {
namespace {

namespace fs = std::filesystem;

// Writes go out in pieces of at most 65536 bytes, so one large save becomes several write calls,
// and the fault hook is asked before each of them.
constexpr std::size_t kWriteChunk = std::size_t{1} << 16;

// Atomic so that a test can set the hook while a save reads it; relaxed order is enough because
// only the pointer itself is shared.
std::atomic<SaveFaultHook> faultHook{nullptr};

// True, with errno set, when a test hook fails the step.
bool Faulted(SaveStep step) {
    // With no hook set, the step always runs and errno is left alone.
    const SaveFaultHook hook = faultHook.load(std::memory_order_relaxed);
    const int error = hook != nullptr ? hook(step) : 0;
    if (error != 0) {
        errno = error;
    }
    return error != 0;
}

// Reads errno at the moment of the throw, so every caller must call it straight after the failing
// call, before anything else can change errno.
[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The temporary file until it is renamed into place; removed on every other way out.
class TempFile {
  public:
    // Tries up to 100 random names beside the target, for example "a.ini" becomes
    // "a.ini.tmp42917". O_EXCL makes an existing name fail with EEXIST, which tries another name.
    // Any other error stops at once and throws.
    explicit TempFile(const fs::path& target) {
        std::random_device entropy;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            // The path is reset on each attempt so that the suffixes do not pile up on one
            // another.
            path_ = target;
            path_ += ".tmp" + std::to_string(entropy() % 1000000);
            fd_ = Faulted(SaveStep::CreateTemporary)
                      ? -1
                      : ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) {
                break;
            }
        }
        if (fd_ < 0) {
            ThrowErrno("create temporary file");
        }
    }
    // Runs while an error unwinds: a failing close() here must not throw, or the program ends.
    ~TempFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // After a successful rename the temporary name is the target itself, so unlinking it then
        // would remove the new file.
        if (!committed_) {
            ::unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }

    // fd_ is cleared before close() runs, so the destructor never closes the descriptor a second
    // time when this throws.
    void Close() {
        if (fd_ >= 0) {
            const int fd = fd_;
            fd_ = -1;
            // The Close fault is asked only after the real close() has run, so a faulted close
            // still releases the descriptor.
            if (::close(fd) != 0 || Faulted(SaveStep::Close)) {
                ThrowErrno("close temporary file");
            }
        }
    }

    void RenameTo(const fs::path& target) {
        Close();
        if (Faulted(SaveStep::Rename) || ::rename(path_.c_str(), target.c_str()) != 0) {
            ThrowErrno("rename temporary file");
        }
        // Set only after rename succeeds; any earlier throw leaves the destructor to unlink the
        // temporary file.
        committed_ = true;
    }

  private:
    fs::path path_;
    int fd_ = -1;
    bool committed_ = false;
};

// A short write advances the view by the bytes written and writes the rest. EINTR retries the same
// piece, and any other error throws.
void WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = Faulted(SaveStep::Write)
                                    ? -1
                                    : ::write(fd, data.data(), std::min(data.size(), kWriteChunk));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno("write temporary file");
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void SetSaveFaultHook(SaveFaultHook hook) {
    faultHook.store(hook, std::memory_order_relaxed);
}

// Only bad() counts as a read error, because reading to the end normally sets eofbit and failbit.
// An empty file gives an empty string, not nothing.
std::optional<std::string> ReadWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The extra parentheses make this a variable with an initializer rather than a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

void WriteFileAtomically(const fs::path& file, std::string_view data) {
    std::error_code ec;
    // A link is resolved so that the rename replaces the file it points to, not the link itself.
    // If is_symlink reports an error, ec takes it and the path is used as given.
    const fs::path target = fs::is_symlink(file, ec) ? fs::weakly_canonical(file) : file;

    struct stat old {};
    // A failed stat for any reason counts as no file. old then stays zeroed and the mode is not
    // copied.
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Root may write anything; a file with no write permission is still meant to stay.
    const bool readOnly = (old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
    // A file that exists and is not a regular file is refused with EISDIR. A regular file that is
    // read-only is refused with EACCES.
    if (exists && (!S_ISREG(old.st_mode) || readOnly)) {
        errno = S_ISREG(old.st_mode) ? EACCES : EISDIR;
        ThrowErrno("open settings file");
    }

    TempFile temp(target);
    WriteAll(temp.fd(), data);
    // Only an existing file's mode is copied, including its setuid, setgid and sticky bits. A new
    // file keeps the mode open() gave it.
    if (Faulted(SaveStep::SetMode) || (exists && ::fchmod(temp.fd(), old.st_mode & 07777) != 0)) {
        ThrowErrno("keep file mode");
    }
    // The data is flushed before the rename, so the target name never points at a file whose bytes
    // have not reached the disk.
    if (Faulted(SaveStep::Flush) || ::fsync(temp.fd()) != 0) {
        ThrowErrno("flush temporary file");
    }
    temp.RenameTo(target);
}

}  // namespace app
