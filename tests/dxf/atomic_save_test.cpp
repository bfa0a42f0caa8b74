// Saving replaces the file atomically; a failed save leaves the old file as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dxf/atomic_file.h"
#include "dxf/document.h"
#include "dxf/error.h"
#include "support/bytes.h"
#include "support/scratch_folder.h"

namespace dxf {
namespace {

using korvo::testing::ReadBytes;
using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

namespace fs = std::filesystem;

// kOld is what a failed save must leave in place; kNew differs from it, so a save that did go
// through shows up as changed bytes.
const std::string kOld = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
const std::string kNew = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n";

// Sorted file names of one directory, so two listings compare equal whatever order the iterator
// yields; comparing listings taken before and after a save reveals a leftover temporary file.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Root writes into read-only directories; such a row cannot fail for root.
bool CanWriteReadOnlyDirectories(const ScratchFolder& scratch) {
    // Makes a probe directory read and execute only for its owner, then asks access() whether
    // writing there is still allowed; that answer decides whether the permission row can fail at
    // all.
    const fs::path dir = scratch / "probe";
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const bool writes = ::access(dir.c_str(), W_OK) == 0;
    // Full owner permissions come back before the probe is removed, so the scratch folder is left
    // as it was.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove(dir);
    return writes;
}

// One way for a save to fail: name labels the test, prepare sets up the scratch folder and returns
// the target path, and reason must occur somewhere in the error message.
struct FailureCase {
    const char* name;
    // Prepares the scratch dir; returns the target to save to.
    fs::path (*prepare)(const ScratchFolder&);
    const char* reason;
};

// Lets gtest show a row by its name in failure output instead of printing the function pointer and
// string fields.
void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

const FailureCase kFailures[] = {
    {"ReadOnlyTarget",
     [](const ScratchFolder& dir) {
         WriteBytes(dir / "a.dxf", kOld);
         fs::permissions(dir / "a.dxf", fs::perms::owner_read | fs::perms::group_read);
         return dir / "a.dxf";
     },
     "the file is read-only"},
    {"UnwritableDirectory",
     [](const ScratchFolder& dir) {
         fs::create_directory(dir / "locked");
         WriteBytes(dir / "locked" / "a.dxf", kOld);
         // Write permission is taken away only after the old file is in place, so the target
         // exists but no new file can be created beside it.
         fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return dir / "locked" / "a.dxf";
     },
     "cannot create a temporary file in"},
    {"TargetIsDirectory",
     [](const ScratchFolder& dir) {
         fs::create_directory(dir / "a.dxf");
         return dir / "a.dxf";
     },
     "not a regular file"},
    {"MissingDirectory", [](const ScratchFolder& dir) { return dir / "none" / "a.dxf"; },
     "cannot create a temporary file in"},
    {"ParentIsAFile",
     [](const ScratchFolder& dir) {
         WriteBytes(dir / "file", kOld);
         // The target's parent is a regular file, so the expected reason is the system's text for
         // that error.
         return dir / "file" / "a.dxf";
     },
     "Not a directory"},
};

class FailedSave : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedSave, LeavesEverythingAsItWas) {
    ScratchFolder scratch;
    // Only UnwritableDirectory relies on the directory's permissions being enforced, so only that
    // row is skipped when the probe can still write.
    if (std::string_view(GetParam().name) == "UnwritableDirectory" &&
        CanWriteReadOnlyDirectories(scratch))
        GTEST_SKIP() << "running with permission to write read-only directories";
    const fs::path target = GetParam().prepare(scratch);
    const fs::path dir = target.parent_path();
    // existed and before are taken ahead of the save so they can be compared afterwards; for
    // MissingDirectory the directory does not exist, so before stays empty and both later checks
    // are skipped.
    const bool existed = fs::is_regular_file(target);
    const auto before = fs::is_directory(dir) ? Names(dir) : std::vector<std::string>();

    const Document document = Document::Parse(kNew);
    try {
        document.Save(target);
        // Reached only if Save returned normally, which for these rows is itself a failure.
        FAIL() << "saved";
    } catch (const Error& error) {
        const std::string message = error.what();
        // The message must start with the quoted target path; the row's reason is matched as a
        // substring anywhere in it.
        EXPECT_TRUE(message.starts_with("cannot save '" + target.string() + "': ")) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
    // Only a target that was a regular file before has old content to compare; TargetIsDirectory,
    // MissingDirectory and ParentIsAFile skip this.
    if (existed) {
        EXPECT_EQ(ReadBytes(target), kOld);
    }
    if (fs::is_directory(dir)) {
        EXPECT_EQ(Names(dir), before);  // no temporary file left behind
    }
}

// Each instance is named after its row, so a failure reports e.g. ReadOnlyTarget.
INSTANTIATE_TEST_SUITE_P(Save, FailedSave, testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Save, ReplacesTheFileAndKeepsItsMode) {
    ScratchFolder scratch;
    const fs::path target = scratch / "a.dxf";
    WriteBytes(target, kOld);
    ::chmod(target.c_str(), 0640);
    Document::Parse(kNew).Save(target);
    EXPECT_EQ(ReadBytes(target), kNew);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Masking with 07777 keeps only the permission, setuid, setgid and sticky bits, so the file
    // type bits in st_mode do not enter the comparison.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // A single entry means no temporary file was left beside the target.
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"a.dxf"});
}

TEST(Save, WritesThroughASymbolicLink) {
    ScratchFolder scratch;
    fs::create_directory(scratch / "real");
    WriteBytes(scratch / "real" / "a.dxf", kOld);
    fs::create_symlink(scratch / "real" / "a.dxf", scratch / "link.dxf");
    Document::Parse(kNew).Save(scratch / "link.dxf");
    // The link itself stays a link while the new bytes reach the file it points to.
    EXPECT_TRUE(fs::is_symlink(scratch / "link.dxf"));
    EXPECT_EQ(ReadBytes(scratch / "real" / "a.dxf"), kNew);
}

// A bare file name has an empty parent path, so the save must fall back to the current directory
// for its temporary file.
TEST(Save, RelativePathWithoutDirectory) {
    ScratchFolder scratch;
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.Path());
    Document::Parse(kNew).Save("new.dxf");
    // The working directory is restored before the checks, which address the file through the
    // scratch folder's full path.
    fs::current_path(previous);
    EXPECT_EQ(ReadBytes(scratch / "new.dxf"), kNew);
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"new.dxf"});
}

TEST(Load, MissingFileSaysWhy) {
    try {
        // The expected text ends with the system's message for a missing file.
        Document::Load("/nonexistent/korvo/a.dxf");
        FAIL() << "loaded";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "cannot read '/nonexistent/korvo/a.dxf': No such file or directory");
    }
    ScratchFolder scratch;
    // A directory passed to Load must throw; its message is not checked here.
    EXPECT_THROW(Document::Load(scratch.Path()), Error);
    try {
        // /dev/zero exists but is not a regular file, so it is refused by type.
        Document::Load("/dev/zero");
        FAIL() << "loaded";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "cannot read '/dev/zero': not a regular file");
    }
}

}  // namespace
}  // namespace dxf
