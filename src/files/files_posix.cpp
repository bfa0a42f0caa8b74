// Whole-file reads and atomic replacement over POSIX calls, so every failure has its errno.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// A file name's longest length on the file systems saved to.
constexpr std::size_t kNameMax = 255;
// The random part of a temporary name: mkostemp's six letters or digits, or up to six digits.
constexpr std::size_t kRandomLength = 6;

// The fixed part of the temporary names for `name`: ".NAME." or "NAME.tmp". A name too long to
// take the random part is cut at a character and marked with a hash of the whole name, so that
// every target keeps a pattern of its own.
std::string TemporaryPrefix(const std::string& name, bool hidden) {
    const std::string head = hidden ? "." : "";
    const std::string tail = hidden ? "." : ".tmp";
    if (head.size() + name.size() + tail.size() + kRandomLength <= kNameMax) {
        return head + name + tail;
    }
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(hash));
    std::size_t keep = kNameMax - head.size() - tail.size() - kRandomLength - std::strlen(mark);
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return head + name.substr(0, keep) + mark + tail;
}

bool IsTemporaryName(const std::string& entry, const std::string& prefix, bool hidden) {
    if (!entry.starts_with(prefix)) {
        return false;
    }
    const std::string_view random = std::string_view(entry).substr(prefix.size());
    if (random.empty() || random.size() > kRandomLength || (hidden && random.size() != 6)) {
        return false;
    }
    return std::all_of(random.begin(), random.end(), [&](char c) {
        return (c >= '0' && c <= '9') ||
               (hidden && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')));
    });
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files of the pattern that no save holds: those a save killed before its
// rename left behind. A running save holds its lock from before it writes until after its
// rename, and this holds the lock across the removal, so a save's file is never taken.
void RemoveLeftovers(const fs::path& directory, const std::string& prefix, bool hidden) {
    DIR* folder = ::opendir(directory.c_str());
    if (folder == nullptr) {
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        if (IsTemporaryName(entry->d_name, prefix, hidden)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(folder);
    for (const std::string& name : names) {
        const fs::path path = directory / name;
        Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat locked {};
        struct stat named {};
        if (fd.Get() < 0 || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(fd.Get(), &locked) != 0 || !S_ISREG(locked.st_mode)) {
            continue;
        }
        // The name may have been renamed to its target and taken again since it was opened.
        if (::lstat(path.c_str(), &named) == 0 && SameFile(locked, named)) {
            ::unlink(path.c_str());
        }
    }
}

// Opens one temporary file with the prefix in directory; its name, or nothing with errno set.
std::optional<std::string> OpenTemporary(const fs::path& directory, const std::string& prefix,
                                         bool hidden, int& fd) {
    if (hidden) {
        std::string pattern = (directory / (prefix + "XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        return fd < 0 ? std::nullopt : std::optional<std::string>(name.data());
    }
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = directory / (prefix + std::to_string(entropy() % 1000000));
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

// Opens the temporary file beside target and locks it, so that no other save takes it for a
// leftover; its name on success, nothing with errno set otherwise.
std::optional<std::string> CreateTemporary(const fs::path& directory, const std::string& prefix,
                                           bool hidden, int& fd) {
    fd = -1;
    if (Faulted(SaveStep::CreateTemporary)) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::optional<std::string> name = OpenTemporary(directory, prefix, hidden, fd);
        if (!name) {
            return std::nullopt;
        }
        struct stat opened {};
        struct stat named {};
        // Another save may have removed it between its creation and the lock: take a new one.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 &&
            ::lstat(name->c_str(), &named) == 0 && SameFile(opened, named)) {
            return name;
        }
        ::close(fd);
        fd = -1;
    }
    errno = EAGAIN;
    return std::nullopt;
}

// The file a path names, its symbolic links followed also when the last one names no file yet,
// so that a save creates the file a dangling link names.
fs::path FollowLinks(fs::path path) {
    for (int depth = 0;; ++depth) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return path;
        }
        if (depth == 40) {
            Fail(std::strerror(ELOOP));
        }
        const fs::path link = fs::read_symlink(path, error);
        if (error) {
            Fail(error.message());
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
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

// Gathers the bytes into writes of kWriteChunk, as a whole-file write is cut.
class ChunkedSink final : public ByteSink {
  public:
    explicit ChunkedSink(int fd) : fd_(fd) { buffer_.reserve(kWriteChunk); }

    void Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            // Whole chunks leave from where they lie once the buffer is empty: the same writes,
            // without copying megabytes of records through the buffer.
            if (buffer_.empty() && bytes.size() >= kWriteChunk) {
                const std::size_t whole = bytes.size() - bytes.size() % kWriteChunk;
                WriteAll(fd_, bytes.substr(0, whole));
                bytes.remove_prefix(whole);
                continue;
            }
            const std::size_t take = std::min(bytes.size(), kWriteChunk - buffer_.size());
            buffer_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (buffer_.size() == kWriteChunk) {
                Flush();
            }
        }
    }
    void Flush() {
        WriteAll(fd_, buffer_);
        buffer_.clear();
    }

  private:
    int fd_;
    std::string buffer_;
};

}  // namespace

std::string ReadWholeFile(const fs::path& file, const ReadOptions& options) {
    struct stat info {};
    // Before the open, which would wait for a pipe's writer or a device's answer.
    if (options.regularOnly && ::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        Fail(S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    }
    // Not blocking, for a file that became a pipe since.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        FailErrno();
    }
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
    ReplaceFileStreamed(
        file, [bytes](ByteSink& sink) { sink.Write(bytes); }, options);
}

void ReplaceFileStreamed(const fs::path& file, const std::function<void(ByteSink&)>& produce,
                         const ReplaceOptions& options) {
    // Replace the file a link names, not the link.
    const fs::path target = FollowLinks(file);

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
    const std::string prefix = TemporaryPrefix(target.filename().string(), options.hiddenTemporary);
    RemoveLeftovers(directory, prefix, options.hiddenTemporary);
    int created = -1;
    // Beside the target, so that the rename stays on one file system.
    const std::optional<std::string> name =
        CreateTemporary(directory, prefix, options.hiddenTemporary, created);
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
    // Shares the lock, which must outlast the close until the rename.
    const Descriptor lock(::dup(fd.Get()));
    if (lock.Get() < 0) {
        FailErrno();
    }
    ChunkedSink sink(fd.Get());
    produce(sink);
    sink.Flush();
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
