// Whole-file reads and atomic replacement over POSIX calls, so every failure has its errno.
#include "dxf/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "dxf/error.h"

namespace dxf {

namespace {

namespace fs = std::filesystem;

// Positions are 32-bit; no drawing comes near this.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

std::atomic<SaveFaultHook> faultHook{nullptr};

// True, with errno set, when a test hook fails the step.
bool Faulted(SaveStep step) {
    const SaveFaultHook hook = faultHook.load(std::memory_order_relaxed);
    const int error = hook != nullptr ? hook(step) : 0;
    if (error != 0)
        errno = error;
    return error != 0;
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }
    // Closes now, reporting the error close() can give on some file systems.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

// Removes the temporary file unless the rename has made it the target.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!committed_)
            ::unlink(path_.c_str());
    }
    const std::string& Path() const { return path_; }
    void Commit() { committed_ = true; }

  private:
    std::string path_;
    bool committed_ = false;
};

[[noreturn]] void Fail(const char* verb, const fs::path& path, const std::string& reason) {
    throw Error(std::string("cannot ") + verb + " '" + path.string() + "': " + reason);
}

// The process umask, without the umask() call that would change it for other threads.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;
}

void WriteAll(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t written =
            Faulted(SaveStep::Write)
                ? -1
                : ::write(fd, bytes.data(), std::min(bytes.size(), kWriteChunk));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail("save", path, std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void SetSaveFaultHook(SaveFaultHook hook) {
    faultHook.store(hook, std::memory_order_relaxed);
}

std::string ReadFile(const fs::path& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        Fail("read", path, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        Fail("read", path, std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        Fail("read", path, std::strerror(EISDIR));
    // A device or pipe could feed bytes without end.
    if (!S_ISREG(info.st_mode))
        Fail("read", path, "not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxFileSize)
        Fail("read", path, "file too large");
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            Fail("read", path, std::strerror(errno));
        }
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
        if (bytes.size() > kMaxFileSize)
            Fail("read", path, "file too large");
    }
    return bytes;
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
    fs::path target = path;
    std::error_code error;
    // Replace the file a link names, not the link.
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        target = fs::weakly_canonical(target, error);
        if (error)
            Fail("save", path, error.message());
    }

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        Fail("save", path, std::strerror(errno));
    if (exists && !S_ISREG(info.st_mode))
        Fail("save", path, "not a regular file");
    // Root may write anything; a file with no write permission is still meant to stay.
    if (exists && ((info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        Fail("save", path, "the file is read-only");

    fs::path directory = target.parent_path();
    if (directory.empty())
        directory = ".";
    // Hidden, beside the target, so the rename stays on one file system.
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    const std::string pattern = (directory / hidden).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    Descriptor fd(Faulted(SaveStep::CreateTemporary) ? -1 : ::mkostemp(name.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        Fail("save", path,
             "cannot create a temporary file in '" + directory.string() +
                 "': " + std::strerror(errno));
    TemporaryFile temporary(name.data());

    const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (Faulted(SaveStep::SetMode) || ::fchmod(fd.Get(), mode) != 0)
        Fail("save", path, std::strerror(errno));
    // Keeps the owner when root saves someone else's drawing; others cannot, and need not.
    if (exists && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
        [[maybe_unused]] const int ignored = ::fchown(fd.Get(), info.st_uid, info.st_gid);
    }
    WriteAll(fd.Get(), bytes, path);
    if (Faulted(SaveStep::Flush) || ::fsync(fd.Get()) != 0)
        Fail("save", path, std::strerror(errno));
    if (fd.Close() != 0 || Faulted(SaveStep::Close))
        Fail("save", path, std::strerror(errno));
    if (Faulted(SaveStep::Rename) || ::rename(temporary.Path().c_str(), target.c_str()) != 0)
        Fail("save", path, std::strerror(errno));
    temporary.Commit();

    // The rename itself reaches the disk with the directory; a failure here loses nothing.
    Descriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

}  // namespace dxf
