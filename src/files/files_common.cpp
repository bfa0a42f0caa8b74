// What the POSIX and the Windows file routines share: the fault hook and the optional read.
#include <atomic>
#include <cerrno>

#include "files/fault_hook.h"
#include "files/files.h"

namespace files {
namespace {

std::atomic<SaveFaultHook> faultHook{nullptr};

}  // namespace

void SetSaveFaultHook(SaveFaultHook hook) {
    faultHook.store(hook, std::memory_order_relaxed);
}

std::optional<std::string> TryReadWholeFile(const std::filesystem::path& file,
                                            const ReadOptions& options) {
    try {
        return ReadWholeFile(file, options);
    } catch (const Error&) {
        return std::nullopt;
    }
}

namespace detail {

bool Faulted(SaveStep step) {
    const SaveFaultHook hook = faultHook.load(std::memory_order_relaxed);
    const int error = hook != nullptr ? hook(step) : 0;
    if (error != 0) {
        errno = error;
    }
    return error != 0;
}

}  // namespace detail
}  // namespace files
