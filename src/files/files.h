// Reading a whole file, and replacing one atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace files {

// Why a read or a save failed, in words a message can quote ("the file is read-only").
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ReadOptions {
    // Refuses directories, devices and pipes, which could feed bytes without end.
    bool regularOnly = false;
    // Refuses larger files before reading them.
    std::uint64_t maxSize = UINT64_MAX;
};

// The file's bytes; throws files::Error with the reason ("No such file or directory").
std::string ReadWholeFile(const std::filesystem::path& file, const ReadOptions& options = {});

// The file's bytes; nothing when it cannot be opened or read, or the options refuse it.
std::optional<std::string> TryReadWholeFile(const std::filesystem::path& file,
                                            const ReadOptions& options = {});

struct ReplaceOptions {
    // The temporary file: hidden as ".NAME.XXXXXX", or "NAME.tmpNNNNNN". On Windows, where a dot
    // hides nothing, it is always the latter.
    bool hiddenTemporary = true;
    // When root replaces someone else's file, the new file keeps that owner.
    bool keepOwner = true;
};

// Writes bytes to a temporary file beside the target (locked until it is renamed), flushes it to
// disk and renames it over the target, then flushes the folder. A symbolic link is followed and
// the file it names replaced or, when it names none, created. Temporary files of the target's
// pattern that no save holds are leftovers of a killed save, and are removed first. A name too
// long to take its temporary name gets a shortened one. On any failure the previous file is
// untouched, the temporary file removed, and files::Error says why. An existing file keeps its
// mode and must be writable: one without write permission is refused even to root, although the
// rename could replace it.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes,
                 const ReplaceOptions& options = {});

// Where a streamed save's bytes go. Write may throw files::Error; the save then fails as a
// failed write does.
class ByteSink {
  public:
    virtual void Write(std::string_view bytes) = 0;

  protected:
    ~ByteSink() = default;
};

// ReplaceFile with the bytes `produce` writes to the sink it is given, gathered into writes of
// 64 KiB as they come: no more than that is held at once. An exception from `produce` ends the
// save like any failure (the previous file untouched, the temporary file removed) and reaches the
// caller as it was thrown.
void ReplaceFileStreamed(const std::filesystem::path& file,
                         const std::function<void(ByteSink&)>& produce,
                         const ReplaceOptions& options = {});

// The steps of ReplaceFile, in order; the bytes go out in writes of at most 64 KiB.
enum class SaveStep { CreateTemporary, SetMode, Write, Flush, Close, Rename };

// Fault injection for tests, inert unless set (the Windows build never asks it): asked before each
// step (before each write), it returns an errno value to fail that step with as its system call
// would, or 0 to let it run. Not for concurrent saves: tests set it around one save at a time.
using SaveFaultHook = int (*)(SaveStep step);
void SetSaveFaultHook(SaveFaultHook hook);

}  // namespace files
