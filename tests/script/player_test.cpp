// The script player: steps played through the palette in order, answers handed to the prompts
// and checked for use, output lines, and the first fault reported with its line.
#include "script/player.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <stdexcept>

#include "app/palette_form.h"

namespace script {
namespace {

// Answers queued as handed; the palette's 長さ記入 takes one per "take" of its operation.
class Answers final : public AnswerChannel {
  public:
    // Hand replaces the queue rather than adding to it, so answers from an earlier press that are
    // still queued are dropped. With refuse set it throws at the press's line, which the
    // AnswersThePromptsCannotTake row expects as "s.korvo:1: refused" with nothing printed.
    void Hand(const PressStep& press) override {
        if (refuse) {
            throw ScriptError(press.line, "refused");
        }
        queued.assign(press.answers.begin(), press.answers.end());
    }
    std::size_t DropUnused() override {
        const std::size_t unused = queued.size();
        queued.clear();
        return unused;
    }
    // A command line that takes none of its answers.
    void Command(const CommandStep& command) override {
        // With commandLine false, the base class's Command runs before anything is printed; the
        // NoCommandLineInThisProgram row expects that to stop the play at the command's line.
        if (!commandLine) {
            AnswerChannel::Command(command);
        }
        *out << "typed: " << command.text << '\n';
        queued.assign(command.answers.begin(), command.answers.end());
    }

    std::deque<Answer> queued;
    bool refuse = false;
    bool commandLine = true;
    std::ostream* out = nullptr;
};

struct PlayCase {
    const char* name;
    const char* script;
    int status;
    const char* out;
    const char* err;
    // refuse and commandLine have defaults so that most rows need not name them; only two rows
    // change them.
    bool refuse = false;
    bool commandLine = true;
};

const PlayCase kPlays[] = {
    {"SetsThenPrints", "set UpDown2 3\nprint Keta1\nprint Edit16\n", kExitDone,
     "Keta1=3\nEdit16=1\n", ""},
    {"EachAnswerReachesTheOperation", "press 長さ記入\npoint 1 2\npick 3 4\nprint Keta1\n",
     kExitDone, "message took: point 1 2\nmessage took: pick 3 4\nKeta1=2\n", ""},
    {"AnAnswerLeftUnusedIsAtFault", "press 長さ記入\npoint 1 2\npoint 3 4\npoint 5 6\n",
     kExitScriptError, "message took: point 1 2\nmessage took: point 3 4\n",
     "s.korvo:4: the operation of line 1 ended without using this answer\n"},
    {"DisabledButton", "print Keta1\npress Button9\nprint Keta1\n", kExitScriptError, "Keta1=2\n",
     "s.korvo:2: \"Button9\" cannot be pressed now (disabled)\n"},
    {"ControlThePaletteRefusesStopsThePlay", "set Edit99 1\nprint Keta1\n", kExitScriptError, "",
     "s.korvo:1: no control named 'Edit99'\n"},
    {"AnswersThePromptsCannotTake", "press 長さ記入\npoint 1 2\n", kExitScriptError, "",
     "s.korvo:1: refused\n", true},
    {"TypedLinesLeftStartCommands", "press 長さ記入\npoint 1 2\ncommand U\ncommand E\nenter\n",
     kExitDone, "message took: point 1 2\nmessage took: command U\ntyped: E\ntyped: \n", ""},
    {"OtherAnswersLeftByACommandAreAtFault", "enter\npoint 1 2\nprint Keta1\n", kExitScriptError,
     "typed: \n", "s.korvo:2: the command of line 1 ended without using this answer\n"},
    {"NoCommandLineInThisProgram", "print Keta1\ncommand U\n", kExitScriptError, "Keta1=2\n",
     "s.korvo:2: command and enter are not available in this program\n", false, false},
};

struct Name {
    std::string operator()(const ::testing::TestParamInfo<PlayCase>& row) const {
        return row.param.name;
    }
};

class Playing : public ::testing::TestWithParam<PlayCase> {};

TEST_P(Playing, StatusOutputAndFault) {
    const PlayCase& c = GetParam();
    std::ostringstream out;
    std::ostringstream err;
    LineView view(out);
    app::TForm1 form(view);
    form.FormCreate();
    Answers answers;
    answers.refuse = c.refuse;
    answers.commandLine = c.commandLine;
    answers.out = &out;
    // Two takes of whatever is queued, as an operation with two prompts.
    form.SetOperation("Button11", [&] {
        // Each take shows the answer's text through the palette's message and pops it. In
        // TypedLinesLeftStartCommands the two takes use "point 1 2" and "command U", and the
        // expected output then shows "E" and the empty enter reaching Command as typed lines.
        for (int take = 0; take < 2 && !answers.queued.empty(); ++take) {
            form.ShowMessage("took", answers.queued.front().text);
            answers.queued.pop_front();
        }
    });
    // out gets both the palette's lines and the "typed:" lines of Answers, so the order in c.out
    // is the order of play.
    EXPECT_EQ(Play(ParseScript(c.script), "s.korvo", form, answers, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Playing, ::testing::ValuesIn(kPlays), Name());

TEST(ReadScript, StepsOfAFileOrWhyNot) {
    std::ostringstream err;
    const auto steps = ReadScript(KORVO_SOURCE_DIR "/examples/parcel.korvo", "korvo-x", err);
    ASSERT_TRUE(steps.has_value()) << err.str();
    EXPECT_FALSE(steps->empty());
    EXPECT_EQ(err.str(), "");

    const std::string missing = KORVO_SOURCE_DIR "/examples/no such script.korvo";
    // err is not cleared between the two reads, so this check holds only because the first read
    // wrote nothing to it.
    EXPECT_FALSE(ReadScript(missing, "korvo-x", err).has_value());
    EXPECT_EQ(err.str(),
              "korvo-x: cannot read the script " + missing + ": No such file or directory\n");
}

}  // namespace
}  // namespace script
