// Whole-file reads and atomic replacement over POSIX calls, so every failure has its errno.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "files/fault_hook.h"
#include "files/files.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using detail::Faulted;

constexpr std::size_t kWriteChunk = std::size_t{1} << 16;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Runs while an error unwinds: a failing close() here must not throw.
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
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
        if (!committed_) {
            ::unlink(path_.c_str());
        }
    }
    const std::string& Path() const { return path_; }
    void Commit() { committed_ = true; }

  private:
    std::string path_;
    bool committed_ = false;
};

[[noreturn]] void Fail(const std::string& reason) {
    throw Error(reason);
}

[[noreturn]] void FailErrno() {
    Fail(std::strerror(errno));
}

// The process umask, without the umask() call that would change it for other threads.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
        }
    }
    return 022;
}

// Opens the temporary file beside target; its name on success, nothing with errno set otherwise.
std::optional<std::string> CreateTemporary(const fs::path& directory, const fs::path& target,
                                           bool hidden, int& fd) {
    fd = -1;
    if (Faulted(SaveStep::CreateTemporary)) {
        return std::nullopt;
    }
    if (hidden) {
        const std::string pattern =
            (directory / ("." + target.filename().string() + ".XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        return fd < 0 ? std::nullopt : std::optional<std::string>(name.data());
    }
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = target;
        name += ".tmp" + std::to_string(entropy() % 1000000);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return name.string();
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return std::nullopt;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            Faulted(SaveStep::Write)
                ? -1
                : ::write(fd, bytes.data(), std::min(bytes.size(), kWriteChunk));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailErrno();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

std::string ReadWholeFile(const fs::path& file, const ReadOptions& options) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        FailErrno();
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        FailErrno();
    }
    const bool regular = S_ISREG(info.st_mode);
    if (options.regularOnly && S_ISDIR(info.st_mode)) {
        Fail(std::strerror(EISDIR));
    }
    if (options.regularOnly && !regular) {
        Fail("not a regular file");
    }
    if (regular && static_cast<std::uint64_t>(info.st_size) > options.maxSize) {
        Fail("file too large");
    }
    std::string bytes;
    if (regular) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailErrno();
        }
        if (count == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
        if (bytes.size() > options.maxSize) {
            Fail("file too large");
        }
    }
    return bytes;
}

void ReplaceFile(const fs::path& file, std::string_view bytes, const ReplaceOptions& options) {
    fs::path target = file;
    std::error_code error;
    // Replace the file a link names, not the link.
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        target = fs::weakly_canonical(target, error);
        if (error) {
            Fail(error.message());
        }
    }

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        FailErrno();
    }
    if (exists && !S_ISREG(info.st_mode)) {
        Fail("not a regular file");
    }
    // Root may write anything; a file with no write permission is still meant to stay.
    if (exists && ((info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        Fail("the file is read-only");
    }

    fs::path directory = target.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    int created = -1;
    // Beside the target, so that the rename stays on one file system.
    const std::optional<std::string> name =
        CreateTemporary(directory, target, options.hiddenTemporary, created);
    Descriptor fd(created);
    if (!name) {
        Fail("cannot create a temporary file in '" + directory.string() +
             "': " + std::strerror(errno));
    }
    TemporaryFile temporary(*name);

    const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (Faulted(SaveStep::SetMode) || ::fchmod(fd.Get(), mode) != 0) {
        FailErrno();
    }
    // Root saving someone else's file; others cannot keep the owner, and need not.
    if (options.keepOwner && exists && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
        [[maybe_unused]] const int ignored = ::fchown(fd.Get(), info.st_uid, info.st_gid);
    }
    WriteAll(fd.Get(), bytes);
    if (Faulted(SaveStep::Flush) || ::fsync(fd.Get()) != 0) {
        FailErrno();
    }
    if (fd.Close() != 0 || Faulted(SaveStep::Close)) {
        FailErrno();
    }
    if (Faulted(SaveStep::Rename) || ::rename(temporary.Path().c_str(), target.c_str()) != 0) {
        FailErrno();
    }
    temporary.Commit();

    // The rename itself reaches the disk with the folder; a failure here loses nothing.
    Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) {
        ::fsync(folder.Get());
    }
}

}  // namespace files
