// Loading and saving name the file and say why they failed; the file routines are korvo_files'.
#include <gtest/gtest.h>

#include "dxf/document.h"
#include "dxf/error.h"
#include "support/bytes.h"
#include "support/scratch_folder.h"

namespace dxf {
namespace {

namespace fs = std::filesystem;
using korvo::testing::ReadBytes;
using korvo::testing::ScratchFolder;

// A minimal drawing for the save tests: one ENTITIES section holding a single LINE on layer 0,
// then EOF.
const std::string kNew = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n";

TEST(Save, FailureSaysWhichFileAndWhy) {
    ScratchFolder scratch;
    // A directory already sits at the target path, so the save must fail with the "not a regular
    // file" reason and not write anything.
    fs::create_directory(scratch / "a.dxf");
    try {
        Document::Parse(kNew).Save(scratch / "a.dxf");
        FAIL() << "saved";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(),
                  "cannot save '" + (scratch / "a.dxf").string() + "': not a regular file");
    }
}

TEST(Save, WritesTheSerializedDocument) {
    ScratchFolder scratch;
    const Document document = Document::Parse(kNew);
    document.Save(scratch / "a.dxf");
    // The file on disk must hold exactly the bytes Serialize returns, with no extra line ends or
    // conversion.
    EXPECT_EQ(ReadBytes(scratch / "a.dxf"), document.Serialize());
}

TEST(Load, MissingFileSaysWhy) {
    try {
        Document::Load("/nonexistent/korvo/a.dxf");
        FAIL() << "loaded";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "cannot read '/nonexistent/korvo/a.dxf': No such file or directory");
    }
    ScratchFolder scratch;
    // A directory passed to Load must throw as well; only the type of the error is checked here,
    // not its text.
    EXPECT_THROW(Document::Load(scratch.Path()), Error);
    try {
        Document::Load("/dev/zero");
        FAIL() << "loaded";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "cannot read '/dev/zero': not a regular file");
    }
}

}  // namespace
}  // namespace dxf
