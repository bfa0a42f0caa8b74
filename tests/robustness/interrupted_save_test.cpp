// A save interrupted at any step, by a failing system call or by the end of the process, leaves
// the previous file whole: DXF drawings and the settings file alike.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/headless_view.h"
#include "app/palette_form.h"
#include "dxf/document.h"
#include "dxf/error.h"
#include "files/files.h"
#include "support/bytes.h"
#include "support/scratch_folder.h"

namespace robustness {
namespace {

using korvo::testing::FolderNames;
using korvo::testing::ReadBytes;
using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

namespace fs = std::filesystem;

// What the fault hook does: fail the n-th step of a save (1-based; 0 fails none), or end the
// process there, as a crash or a power cut would.
struct FaultPlan {
    std::size_t at = 0;
    bool endProcess = false;
    std::vector<int> steps;  // every step asked about, in order
};
FaultPlan plan;

int FaultHook(files::SaveStep step) {
    plan.steps.push_back(static_cast<int>(step));
    if (plan.steps.size() != plan.at) {
        return 0;
    }
    if (plan.endProcess) {
        ::_exit(0);
    }
    return EIO;
}

// Installs the hook for one save and removes it on every way out.
class Faults {
  public:
    Faults(std::size_t at, bool endProcess) {
        plan = FaultPlan{at, endProcess, {}};
        files::SetSaveFaultHook(&FaultHook);
    }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;
    ~Faults() { files::SetSaveFaultHook(nullptr); }
};

// Runs save in a child process that ends at the step; true when the child saved to the end.
template <class Save>
bool SaveInChildEndingAt(std::size_t step, Save save) {
    const pid_t child = ::fork();
    if (child == 0) {
        const Faults faults(step, true);
        try {
            save();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the save failed without a fault";
    return WEXITSTATUS(status) == 3;
}

const std::string kOldDrawing = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nOLD\n0\nENDSEC\n0\nEOF\n";

// A drawing of about 150 KB, so that its bytes go out in three writes.
std::string LargeDrawing() {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 3000; ++i) {
        const std::string x = std::to_string(i);
        text += "0\nLINE\n8\nH_HEN\n10\n" + x + ".0\n20\n0.0\n11\n" + x + ".5\n21\n1.0\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

const dxf::Document& NewDocument() {
    static const dxf::Document document = dxf::Document::Parse(LargeDrawing());
    return document;
}

TEST(InterruptedDrawingSave, EveryFailingStepLeavesThePreviousFile) {
    const dxf::Document& document = NewDocument();
    for (std::size_t step = 1;; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        ScratchFolder scratch;
        const fs::path file = scratch / "a.dxf";
        WriteBytes(file, kOldDrawing);
        std::string error;
        {
            const Faults faults(step, false);
            try {
                document.Save(file);
            } catch (const dxf::Error& e) {
                error = e.what();
            }
        }
        if (step > plan.steps.size()) {
            // Past the last step nothing failed: the save went through.
            EXPECT_EQ(error, "");
            EXPECT_EQ(ReadBytes(file), document.Serialize());
            using S = files::SaveStep;
            const auto kind = [](S s) { return static_cast<int>(s); };
            EXPECT_EQ(plan.steps,
                      (std::vector<int>{kind(S::CreateTemporary), kind(S::SetMode), kind(S::Write),
                                        kind(S::Write), kind(S::Write), kind(S::Flush),
                                        kind(S::Close), kind(S::Rename)}));
            break;
        }
        EXPECT_TRUE(error.starts_with("cannot save '" + file.string() + "': ")) << error;
        EXPECT_TRUE(error.ends_with(": Input/output error")) << error;
        EXPECT_EQ(ReadBytes(file), kOldDrawing);
        EXPECT_EQ(FolderNames(scratch.Path()), std::vector<std::string>{"a.dxf"});
    }
}

TEST(InterruptedDrawingSave, FailingFirstSaveLeavesNoFile) {
    const dxf::Document& document = NewDocument();
    for (std::size_t step = 1; step <= 8; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        ScratchFolder scratch;
        const Faults faults(step, false);
        EXPECT_THROW(document.Save(scratch / "new.dxf"), dxf::Error);
        EXPECT_TRUE(FolderNames(scratch.Path()).empty());
    }
}

TEST(InterruptedDrawingSave, ProcessEndingAtAnyStepLeavesOneWholeFile) {
    const dxf::Document& document = NewDocument();
    const std::string saved = document.Serialize();
    for (std::size_t step = 1; step <= 9; ++step) {
        SCOPED_TRACE("ending at step " + std::to_string(step));
        ScratchFolder scratch;
        const fs::path file = scratch / "a.dxf";
        WriteBytes(file, kOldDrawing);
        const bool completed = SaveInChildEndingAt(step, [&] { document.Save(file); });
        EXPECT_EQ(completed, step == 9);
        EXPECT_EQ(ReadBytes(file), completed ? saved : kOldDrawing);
        // What the cut leaves behind is hidden and never the drawing's own name.
        for (const std::string& name : FolderNames(scratch.Path())) {
            if (name != "a.dxf") {
                EXPECT_TRUE(name.starts_with(".a.dxf.")) << name;
            }
        }
    }
}

// The palette over a settings file whose foreign section is large enough for several writes.
class InterruptedSettingsSave : public testing::Test {
  protected:
    void SetUp() override {
        old_ = "[Form]\nTop=10\nLeft=20\n[Notes]\n";
        for (int i = 0; i < 6000; ++i) {
            old_ += "note" + std::to_string(i) + "=kept as the user wrote it\n";
        }
        old_ += "[LT_Korvo]\nM_Layer=OLD\n";
        WriteBytes(file_, old_);
    }
    // A palette that loads the file and changes a setting before it closes.
    std::unique_ptr<app::TForm1> ChangedPalette() {
        auto palette = std::make_unique<app::TForm1>(view_, app::SettingsLocation::Single(file_));
        palette->FormCreate();
        palette->SetText("Edit12", "NEW");
        return palette;
    }

    ScratchFolder scratch_;
    fs::path file_ = scratch_ / "korvo.ini";
    std::string old_;
    app::HeadlessView view_;
};

TEST_F(InterruptedSettingsSave, EveryFailingStepShowsTheErrorAndKeepsTheFile) {
    const app::Notice cannotWrite{app::Notice::Kind::Error, "Acad_Korvo 2023",
                                  file_.string() + " に書き込めません."};
    for (std::size_t step = 1;; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        view_.notices.clear();
        auto palette = ChangedPalette();
        {
            const Faults faults(step, false);
            EXPECT_NO_THROW(palette->FormDestroy());
        }
        palette.reset();  // the palette closes
        if (step > plan.steps.size()) {
            EXPECT_TRUE(view_.notices.empty());
            const std::string saved = ReadBytes(file_);
            EXPECT_NE(saved.find("M_Layer=NEW\n"), std::string::npos);
            EXPECT_NE(saved.find("note5999=kept as the user wrote it\n"), std::string::npos);
            EXPECT_GE(plan.steps.size(), 9u);  // create, mode, 4 writes, flush, close, rename
            break;
        }
        EXPECT_EQ(view_.notices, std::vector<app::Notice>{cannotWrite});
        EXPECT_EQ(ReadBytes(file_), old_);
        EXPECT_EQ(FolderNames(scratch_.Path()), std::vector<std::string>{"korvo.ini"});
    }
}

TEST_F(InterruptedSettingsSave, ProcessEndingAtAnyStepLeavesOneWholeFile) {
    auto palette = ChangedPalette();
    std::size_t steps = 0;
    {
        // Counts the steps of a save to a copy, failing none.
        const fs::path copy = scratch_ / "copy.ini";
        WriteBytes(copy, old_);
        const Faults faults(0, false);
        palette->SaveSettings(copy);
        steps = plan.steps.size();
        fs::remove(copy);
    }
    for (std::size_t step = 1; step <= steps + 1; ++step) {
        SCOPED_TRACE("ending at step " + std::to_string(step));
        WriteBytes(file_, old_);
        const bool completed = SaveInChildEndingAt(step, [&] { palette->SaveSettings(file_); });
        EXPECT_EQ(completed, step == steps + 1);
        const std::string now = ReadBytes(file_);
        if (completed) {
            EXPECT_NE(now.find("M_Layer=NEW\n"), std::string::npos);
        } else {
            EXPECT_EQ(now, old_);
        }
    }
}

}  // namespace
}  // namespace robustness
