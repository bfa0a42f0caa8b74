// Whole-file reads say why they fail; a replaced file changes whole or not at all.
#include "files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/bytes.h"
#include "support/scratch_folder.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using korvo::testing::FolderNames;
using korvo::testing::ReadBytes;
using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

const std::string kOld = "old bytes\n";
const std::string kNew = "new bytes, longer than the old\n";

// Both ways of naming the temporary file: a drawing's and the settings file's.
const ReplaceOptions kStyles[] = {{.hiddenTemporary = true, .keepOwner = true},
                                  {.hiddenTemporary = false, .keepOwner = false}};

std::string StyleName(const testing::TestParamInfo<ReplaceOptions>& info) {
    return info.param.hiddenTemporary ? "Hidden" : "Suffixed";
}

// The reason a read or a replacement gives, or "" when it went through.
template <class Action>
std::string ReasonOf(Action action) {
    // Only Error is caught, so any other exception escapes and fails the test; a row therefore
    // also checks that the failure arrives as Error.
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// Root writes into read-only folders; such a row cannot fail for root.
bool CanWriteReadOnlyFolders(const ScratchFolder& scratch) {
    // Makes a probe folder, removes its write bits, asks access() whether writing is still
    // allowed, then gives the owner full rights back before removing it, so no read-only folder is
    // left in the scratch folder.
    const fs::path dir = scratch / "probe";
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    // access() checks with the real user; for root, W_OK succeeds whatever the mode bits say.
    const bool writes = ::access(dir.c_str(), W_OK) == 0;
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove(dir);
    return writes;
}

// One failing layout: name labels the test instance, prepare builds the layout, and reason is a
// text the error message must contain.
struct ReplaceFailure {
    const char* name;
    // Prepares the scratch folder; returns the target to replace.
    fs::path (*prepare)(const ScratchFolder&);
    // Matched with find, so only a substring of the message is required, not the whole text.
    const char* reason;
};

// Lets gtest print a row by its name instead of dumping the raw bytes of the struct and its
// function pointer.
void PrintTo(const ReplaceFailure& row, std::ostream* out) {
    *out << row.name;
}

// Each prepare returns a target whose replacement must fail; where a regular file exists it holds
// kOld, so the test can check it is untouched.
const ReplaceFailure kReplaceFailures[] = {
    {"ReadOnlyTarget",
     [](const ScratchFolder& dir) {
         WriteBytes(dir / "a.dxf", kOld);
         // No write bit is set for anyone, so the existing file is read-only.
         fs::permissions(dir / "a.dxf", fs::perms::owner_read | fs::perms::group_read);
         return dir / "a.dxf";
     },
     "the file is read-only"},
    {"UnwritableFolder",
     [](const ScratchFolder& dir) {
         fs::create_directory(dir / "locked");
         WriteBytes(dir / "locked" / "a.dxf", kOld);
         // Write permission is removed only after a.dxf is written, so the target exists but
         // nothing new can be created next to it.
         fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return dir / "locked" / "a.dxf";
     },
     "cannot create a temporary file in"},
    {"TargetIsAFolder",
     [](const ScratchFolder& dir) {
         fs::create_directory(dir / "a.dxf");
         return dir / "a.dxf";
     },
     "not a regular file"},
    {"MissingFolder", [](const ScratchFolder& dir) { return dir / "none" / "a.dxf"; },
     "cannot create a temporary file in"},
    {"ParentIsAFile",
     [](const ScratchFolder& dir) {
         WriteBytes(dir / "file", kOld);
         // A path below a regular file fails with ENOTDIR, whose standard message is "Not a
         // directory".
         return dir / "file" / "a.dxf";
     },
     "Not a directory"},
};

class FailedReplace : public testing::TestWithParam<ReplaceFailure> {};

TEST_P(FailedReplace, LeavesEverythingAsItWas) {
    ScratchFolder scratch;
    // Anyone who can write read-only folders, such as root, would see UnwritableFolder succeed, so
    // that row is skipped rather than reported as failing.
    if (std::string_view(GetParam().name) == "UnwritableFolder" &&
        CanWriteReadOnlyFolders(scratch)) {
        GTEST_SKIP() << "running with permission to write read-only folders";
    }
    const fs::path target = GetParam().prepare(scratch);
    const fs::path dir = target.parent_path();
    // TargetIsAFolder, MissingFolder and ParentIsAFile leave no regular file at target, so the
    // content check runs only for the other rows.
    const bool existed = fs::is_regular_file(target);
    // Listed before any attempt; for MissingFolder and ParentIsAFile the parent is not a
    // directory, so an empty list stands in and no listing is compared later.
    const auto before = fs::is_directory(dir) ? FolderNames(dir) : std::vector<std::string>();
    // Both styles run against the same layout; since each must leave the folder unchanged, the
    // second sees exactly what the first saw.
    for (const ReplaceOptions& style : kStyles) {
        const std::string reason = ReasonOf([&] { ReplaceFile(target, kNew, style); });
        EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
        if (existed) {
            EXPECT_EQ(ReadBytes(target), kOld);
        }
        if (fs::is_directory(dir)) {
            EXPECT_EQ(FolderNames(dir), before);  // no temporary file left behind
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ReplaceFile, FailedReplace, testing::ValuesIn(kReplaceFailures),
                         [](const auto& row) { return std::string(row.param.name); });

class Replace : public testing::TestWithParam<ReplaceOptions> {};

TEST_P(Replace, ReplacesTheFileAndKeepsItsMode) {
    ScratchFolder scratch;
    const fs::path target = scratch / "a.dxf";
    WriteBytes(target, kOld);
    ::chmod(target.c_str(), 0640);
    ReplaceFile(target, kNew, GetParam());
    EXPECT_EQ(ReadBytes(target), kNew);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Only the target is listed, so no temporary file remains after success.
    EXPECT_EQ(FolderNames(scratch.Path()), std::vector<std::string>{"a.dxf"});
}

TEST_P(Replace, WritesThroughASymbolicLink) {
    ScratchFolder scratch;
    fs::create_directory(scratch / "real");
    WriteBytes(scratch / "real" / "a.dxf", kOld);
    fs::create_symlink(scratch / "real" / "a.dxf", scratch / "link.dxf");
    ReplaceFile(scratch / "link.dxf", kNew, GetParam());
    // Renaming a temporary file onto link.dxf itself would turn the link into a regular file and
    // leave the real file with kOld; both checks catch that.
    EXPECT_TRUE(fs::is_symlink(scratch / "link.dxf"));
    EXPECT_EQ(ReadBytes(scratch / "real" / "a.dxf"), kNew);
}

TEST_P(Replace, RelativePathWithoutFolder) {
    ScratchFolder scratch;
    // "new.dxf" has an empty parent path, so its temporary file must be made in the current
    // directory, which is switched to the scratch folder here.
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.Path());
    ReplaceFile("new.dxf", kNew, GetParam());
    // Restored before the checks so later tests run in the directory they started in.
    fs::current_path(previous);
    EXPECT_EQ(ReadBytes(scratch / "new.dxf"), kNew);
    EXPECT_EQ(FolderNames(scratch.Path()), std::vector<std::string>{"new.dxf"});
}

TEST_P(Replace, CreatesTheFileADanglingLinkNames) {
    ScratchFolder scratch;
    fs::create_directory(scratch / "real");
    // A relative link target is resolved against the link's own folder; real/a.dxf does not exist
    // yet, so the link dangles until the save creates the file.
    fs::create_symlink("real/a.dxf", scratch / "link.dxf");
    ReplaceFile(scratch / "link.dxf", kNew, GetParam());
    EXPECT_TRUE(fs::is_symlink(scratch / "link.dxf"));
    EXPECT_EQ(ReadBytes(scratch / "real" / "a.dxf"), kNew);
}

TEST_P(Replace, SavesNamesUpToTheLongestLegalOne) {
    ScratchFolder scratch;
    // Each name's first 247 bytes are alike, so only the hash tells their temporary names apart.
    for (const std::string& name : {std::string(247, 'a') + ".dxf", std::string(251, 'a') + ".dxf",
                                    std::string(248, 'a') + "\xE3\x81\x82.dxf"}) {
        // The second and third names are 255 bytes (251 'a's plus ".dxf", and 248 'a's, a
        // three-byte sequence and ".dxf"), the common per-name limit, so a temporary name cannot
        // be the target's name plus anything more.
        ReplaceFile(scratch / name, kNew, GetParam());
        EXPECT_EQ(ReadBytes(scratch / name), kNew) << name.size();
    }
    // Three targets and no temporary files.
    EXPECT_EQ(FolderNames(scratch.Path()).size(), 3u);
}

// A killed save's temporary file, named as the style names it.
std::string TemporaryName(const ReplaceOptions& style, const std::string& target,
                          const std::string& random) {
    // For "a.dxf" and "123456" this gives ".a.dxf.123456" in the hidden style and
    // "a.dxf.tmp123456" in the suffixed style.
    return style.hiddenTemporary ? "." + target + "." + random : target + ".tmp" + random;
}

TEST_P(Replace, RemovesLeftoversThatNoSaveHolds) {
    ScratchFolder scratch;
    const std::string leftover = TemporaryName(GetParam(), "a.dxf", "123456");
    const std::string held = TemporaryName(GetParam(), "a.dxf", "654321");
    // Not of a.dxf's pattern: another target's, and a name the random part cannot make.
    const std::string other = TemporaryName(GetParam(), "b.dxf", "123456");
    const std::string unlike = TemporaryName(GetParam(), "a.dxf", "12-456");
    for (const std::string& name : {leftover, held, other, unlike}) {
        WriteBytes(scratch / name, kOld);
    }
    // An exclusive flock on held stands for a save still in progress; ReplaceFile must leave that
    // file alone, and closing fd releases the lock only after the save returns.
    const int fd = ::open((scratch / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ReplaceFile(scratch / "a.dxf", kNew, GetParam());
    ::close(fd);
    // Only leftover is expected to go: held is locked, and other and unlike do not fit a.dxf's
    // pattern.
    std::vector<std::string> expected = {"a.dxf", held, other, unlike};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(scratch.Path()), expected);
}

// Saves racing over one target: each removes leftovers while the others write, yet none loses
// its temporary file, and the target ends whole.
TEST_P(Replace, ConcurrentSavesOfOneTarget) {
    ScratchFolder scratch;
    const fs::path target = scratch / "a.dxf";
    std::vector<std::string> contents;
    // Six contents of distinct lengths and letters, about 100 KB each, so the final file can match
    // one whole writer and any mix of two matches none.
    for (int i = 0; i < 6; ++i) {
        contents.push_back(std::string(100000 + i, static_cast<char>('a' + i)));
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> savers;
    for (const std::string& bytes : contents) {
        // bytes is copied into each thread, while failures, target and GetParam are shared by
        // reference.
        savers.emplace_back([&, bytes] {
            for (int round = 0; round < 20; ++round) {
                try {
                    ReplaceFile(target, bytes, GetParam());
                } catch (const Error&) {
                    // Atomic because all six threads may increment it at once.
                    ++failures;
                }
            }
        });
    }
    for (std::thread& saver : savers) {
        saver.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // The target must equal exactly one of the six contents, whole.
    EXPECT_NE(std::find(contents.begin(), contents.end(), ReadBytes(target)), contents.end());
    // None of the 120 saves (6 threads by 20 rounds) may leave its temporary file behind.
    EXPECT_EQ(FolderNames(scratch.Path()), std::vector<std::string>{"a.dxf"});
}

// What the folder holds while the bytes go out, seen from the fault hook.
fs::path watched;
// Globals, because the hook is a plain function taking only the step and cannot capture the
// scratch path or a result.
std::vector<std::string> seenWhileWriting;

int ListOnWrite(SaveStep step) {
    if (step == SaveStep::Write) {
        // Listing at the Write step shows what exists while bytes are being written.
        seenWhileWriting = FolderNames(watched);
    }
    return 0;
}

TEST_P(Replace, NamesTheTemporaryFileAsAsked) {
    ScratchFolder scratch;
    watched = scratch.Path();
    seenWhileWriting.clear();
    // Reset to nullptr as soon as the save returns, so the hook is not left installed for later
    // tests.
    SetSaveFaultHook(&ListOnWrite);
    ReplaceFile(scratch / "a.dxf", kNew, GetParam());
    SetSaveFaultHook(nullptr);
    // The folder started empty, so exactly one name means only the temporary file existed while
    // writing and a.dxf had not yet appeared.
    ASSERT_EQ(seenWhileWriting.size(), 1u);
    const std::string& name = seenWhileWriting[0];
    if (GetParam().hiddenTemporary) {
        EXPECT_TRUE(name.starts_with(".a.dxf.")) << name;
        // ".a.dxf.XXXXXX" is 13 bytes: the dot, the target, a dot and six random characters.
        EXPECT_EQ(name.size(), std::string(".a.dxf.XXXXXX").size()) << name;
    } else {
        // Only the prefix is checked for the suffixed style; the length of its random part is left
        // open.
        EXPECT_TRUE(name.starts_with("a.dxf.tmp")) << name;
    }
}

int writesSeen = 0;

int CountWrites(SaveStep step) {
    // The bool comparison adds 1 for a Write step and 0 otherwise.
    writesSeen += step == SaveStep::Write;
    return 0;
}

TEST_P(Replace, StreamedBytesGoOutInWholeChunksAndInOrder) {
    ScratchFolder scratch;
    // Pieces small and large, across the 64 KiB chunk boundaries.
    std::string expected;
    // Reset because the global outlives each instance and the test runs once per style.
    writesSeen = 0;
    SetSaveFaultHook(&CountWrites);
    ReplaceFileStreamed(
        scratch / "a.dxf",
        [&](ByteSink& sink) {
            // The pieces total 1 + 70000 + 3 + 200000 + 0 = 270004 bytes; the empty last piece
            // must not add a write.
            for (const std::size_t size : {std::size_t{1}, std::size_t{70000}, std::size_t{3},
                                           std::size_t{200000}, std::size_t{0}}) {
                // Each piece's letter comes from the bytes so far: 'a' at 0, 'b' at 1, 'j' at
                // 70001 and 'm' at 70004, so misordered pieces change the content.
                const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
                expected += piece;
                sink.Write(piece);
            }
        },
        GetParam());
    SetSaveFaultHook(nullptr);
    EXPECT_EQ(ReadBytes(scratch / "a.dxf"), expected);
    // Rounding up by 64 KiB chunks: 270004 bytes is four full chunks (262144) plus 7860, giving 5
    // writes, while writing each non-empty piece once would give 4.
    EXPECT_EQ(writesSeen, static_cast<int>((expected.size() + 65535) / 65536));
}

TEST_P(Replace, AProducerThatThrowsLeavesTheOldFile) {
    ScratchFolder scratch;
    WriteBytes(scratch / "a.dxf", kOld);
    const auto before = FolderNames(scratch.Path());
    EXPECT_THROW(ReplaceFileStreamed(
                     scratch / "a.dxf",
                     [](ByteSink& sink) {
                         // 300000 bytes are more than four 64 KiB chunks, so some data reaches the
                         // temporary file before the throw.
                         sink.Write(std::string(300000, 'x'));  // some of it already written
                         throw std::runtime_error("bad record");
                     },
                     GetParam()),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(scratch / "a.dxf"), kOld);
    // The same listing as before shows the partly written temporary file was removed.
    EXPECT_EQ(FolderNames(scratch.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(ReplaceFile, Replace, testing::ValuesIn(kStyles), StyleName);

struct ReadFailure {
    const char* name;
    // operator/ with an absolute right side yields that side alone, so "/dev/zero" replaces the
    // scratch folder.
    const char* path;  // under the scratch folder unless absolute
    ReadOptions options;
    const char* reason;
};

void PrintTo(const ReadFailure& row, std::ostream* out) {
    *out << row.name;
}

const ReadFailure kReadFailures[] = {
    {"Missing", "none.dxf", {}, "No such file or directory"},
    {"Folder", "folder", {}, "Is a directory"},
    {"FolderWhenRegularOnly", "folder", {.regularOnly = true}, "Is a directory"},
    // A device could feed bytes without end.
    {"Device", "/dev/zero", {.regularOnly = true}, "not a regular file"},
    // Opening a pipe would wait for a writer.
    {"NamedPipe", "pipe", {.regularOnly = true}, "not a regular file"},
    {"TooLarge", "a.dxf", {.regularOnly = true, .maxSize = 4}, "file too large"},
};

class FailedRead : public testing::TestWithParam<ReadFailure> {};

TEST_P(FailedRead, SaysWhy) {
    ScratchFolder scratch;
    fs::create_directory(scratch / "folder");
    WriteBytes(scratch / "a.dxf", kOld);
    // The pipe is made for every row; only NamedPipe reads it, and opening it for reading with no
    // writer would block.
    ASSERT_EQ(::mkfifo((scratch / "pipe").c_str(), 0600), 0);
    const fs::path path = scratch.Path() / GetParam().path;
    // Compared whole here, unlike the substring match used for failed replacements.
    EXPECT_EQ(ReasonOf([&] { ReadWholeFile(path, GetParam().options); }), GetParam().reason);
    // Only rows with default options, Missing and Folder, also go through TryReadWholeFile, which
    // must report them as nullopt instead of throwing.
    if (GetParam().options.maxSize == UINT64_MAX && !GetParam().options.regularOnly) {
        EXPECT_EQ(TryReadWholeFile(path), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(ReadWholeFile, FailedRead, testing::ValuesIn(kReadFailures),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ReadWholeFile, ReadsEveryByte) {
    ScratchFolder scratch;
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Multiplying by 7, which is odd, cycles through all 256 byte values including zero, so a
        // read that stops at NUL or alters bytes would not match.
        bytes[i] = static_cast<char>(i * 7);
    }
    WriteBytes(scratch / "a.dxf", bytes);
    EXPECT_EQ(ReadWholeFile(scratch / "a.dxf", {.regularOnly = true}), bytes);
    EXPECT_EQ(TryReadWholeFile(scratch / "a.dxf"), bytes);
    // A limit equal to the size is accepted; the TooLarge row rejects kOld's 10 bytes against a
    // limit of 4.
    EXPECT_EQ(ReadWholeFile(scratch / "a.dxf", {.maxSize = bytes.size()}), bytes);
}

}  // namespace
}  // namespace files
