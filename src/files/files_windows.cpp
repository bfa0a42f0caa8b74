// Whole-file reads and atomic replacement over std::fstream and std::filesystem, whose rename
// replaces an existing target on Windows.
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "files/files.h"

namespace files {

namespace fs = std::filesystem;

// With regularOnly, the type and size are checked before opening. A size that cannot be read is
// not refused here, and without regularOnly nothing is checked first, so the length check after
// the read is the only maxSize limit in those cases.
std::string ReadWholeFile(const fs::path& file, const ReadOptions& options) {
    std::error_code error;
    if (options.regularOnly) {
        const fs::file_status status = fs::status(file, error);
        if (error) {
            throw Error(error.message());
        }
        if (!fs::is_regular_file(status)) {
            throw Error("not a regular file");
        }
        const std::uintmax_t size = fs::file_size(file, error);
        if (!error && size > options.maxSize) {
            throw Error("file too large");
        }
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw Error("cannot open the file");
    }
    // Reads to the end of the stream; bad() then separates a failed read from the normal end,
    // which sets only eofbit and failbit.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw Error("read error");
    }
    if (bytes.size() > options.maxSize) {
        throw Error("file too large");
    }
    return bytes;
}

namespace {

// Each Write goes straight to the stream. A failed write only sets the stream's state, which is
// checked once after the close.
class StreamSink final : public ByteSink {
  public:
    explicit StreamSink(std::ofstream& out) : out_(out) {}
    void Write(std::string_view bytes) override {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::ofstream& out_;
};

}  // namespace

void ReplaceFile(const fs::path& file, std::string_view bytes, const ReplaceOptions& options) {
    ReplaceFileStreamed(
        file, [bytes](ByteSink& sink) { sink.Write(bytes); }, options);
}

// The options are not read here: the temporary name always takes the ".tmpNNNNNN" form.
void ReplaceFileStreamed(const fs::path& file, const std::function<void(ByteSink&)>& produce,
                         const ReplaceOptions&) {
    std::error_code error;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        target = fs::weakly_canonical(target, error);
        if (error) {
            throw Error(error.message());
        }
    }
    const fs::file_status status = fs::status(target, error);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status)) {
        throw Error("not a regular file");
    }
    // Only the owner's write bit decides; other permission bits are not checked.
    if (exists && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        throw Error("the file is read-only");
    }
    std::random_device entropy;
    fs::path temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        // The number is not zero-padded: 42 gives "plan.dxf.tmp42".
        temporary += ".tmp" + std::to_string(entropy() % 1000000);
        if (!fs::exists(temporary, error)) {
            break;
        }
    }
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw Error("cannot create a temporary file beside it");
        }
        // The temporary file is closed before its removal, and the exception from produce reaches
        // the caller unchanged.
        try {
            StreamSink sink(out);
            produce(sink);
        } catch (...) {
            out.close();
            fs::remove(temporary, error);
            throw;
        }
        out.flush();
        out.close();
        // A failbit set by any earlier write, the flush or the close shows here, so this one check
        // covers the whole write.
        if (!out) {
            fs::remove(temporary, error);
            throw Error("write error");
        }
    }
    // If the rename fails, the previous file stays as it was, and the temporary file is removed
    // with its error ignored.
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw Error(error.message());
    }
}

}  // namespace files
