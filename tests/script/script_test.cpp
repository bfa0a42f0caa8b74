// The script format: steps, answers after their press, comments, and errors with their line.
#include <gtest/gtest.h>

#include <sstream>

#include "script/script.h"
#include "support/row_name.h"

namespace script {
namespace {

// A script's steps in one line: "set Edit3=0.1; press 自動 [point 1 2 0]; print Keta1".
std::string Describe(const std::vector<Step>& steps) {
    // Each answer carries its own line after "@", so a row also checks which line every answer was
    // parsed from.
    std::ostringstream out;
    const auto answer = [&](const host::InputAnswer& a) {
        // A point is always written with three numbers, so a two-number point in the script shows
        // z as 0, as in "point 1 2 0 @2".
        if (const auto* p = std::get_if<host::PointAnswer>(&a)) {
            out << "point " << p->point.x << ' ' << p->point.y << ' ' << p->point.z;
        } else if (const auto* k = std::get_if<host::PickAnswer>(&a)) {
            out << "pick " << k->point.x << ' ' << k->point.y;
        } else if (const auto* s = std::get_if<host::SelectionAnswer>(&a)) {
            // Each selection step is written with both corners. The "select at 1 1 2 2" row
            // expects one step per point with equal corners: "at 1,1,1,1 at 2,2,2,2".
            out << "select";
            for (const host::SelectionStep& step : s->steps) {
                out << ' '
                    << (step.kind == host::SelectionStep::Window     ? "window"
                        : step.kind == host::SelectionStep::Crossing ? "crossing"
                                                                     : "at")
                    << ' ' << step.a.x << ',' << step.a.y << ',' << step.b.x << ',' << step.b.y;
            }
        } else if (const auto* t = std::get_if<host::TextAnswer>(&a)) {
            out << "typed '" << t->text << "'";
        } else {
            out << "cancel";
        }
    };
    // A press or command with no answers still writes " []", while set and print steps never get
    // brackets.
    const auto answers = [&](const std::vector<Answer>& list) {
        out << " [";
        for (std::size_t j = 0; j < list.size(); ++j) {
            out << (j > 0 ? ", " : "");
            answer(list[j].answer);
            out << " @" << list[j].line;
        }
        out << ']';
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        out << (i > 0 ? "; " : "");
        if (const auto* set = std::get_if<SetStep>(&steps[i])) {
            out << "set " << set->name << '=' << set->value << " @" << set->line;
        } else if (const auto* print = std::get_if<PrintStep>(&steps[i])) {
            out << "print " << print->name << " @" << print->line;
        } else if (const auto* command = std::get_if<CommandStep>(&steps[i])) {
            out << "command '" << command->text << "' @" << command->line;
            answers(command->answers);
        } else {
            const auto& press = std::get<PressStep>(steps[i]);
            out << "press " << press.name << " @" << press.line;
            answers(press.answers);
        }
    }
    return out.str();
}

struct ScriptCase {
    const char* name;
    const char* script;
    const char* steps;  // Describe() of the steps, or nullptr when the script is refused
    // errorLine is the 1-based line the ScriptError reports; it and error are read only when steps
    // is nullptr.
    int errorLine;
    const char* error;  // part of the message
};

const ScriptCase kScripts[] = {
    {"SetsTakeTheRestOfTheLine", "set Edit3 0.1\nset Edit11 1500, 3000\n",
     "set Edit3=0.1 @1; set Edit11=1500, 3000 @2", 0, nullptr},
    {"AnswersFollowTheirPress", "press 自動\npoint 1 2\npoint 3 4 5\npress Button3\npoint 0 0\n",
     "press 自動 @1 [point 1 2 0 @2, point 3 4 5 @3]; press Button3 @4 [point 0 0 0 @5]", 0,
     nullptr},
    {"EveryAnswerKind",
     "press 群選択\nselect window 0 0 10 10\nselect crossing 1 2 3 4\nselect at 1 1 2 2\npick 5 6\n"
     "cancel\n",
     "press 群選択 @1 [select window 0,0,10,10 @2, select crossing 1,2,3,4 @3, select at 1,1,1,1 "
     "at 2,2,2,2 @4, pick 5 6 @5, cancel @6]",
     0, nullptr},
    {"CommentsBlankLinesAndCrLf",
     "\xEF\xBB\xBF# a survey\r\n\r\n  print Keta1   # digits\r\nset Edit12 H#1\r\n",
     "print Keta1 @3; set Edit12=H#1 @4", 0, nullptr},
    {"PrintOfAField", "print keta2\n", "print keta2 @1", 0, nullptr},
    {"UnknownStep", "print Keta1\nzoom 1\n", nullptr, 2, "unknown step \"zoom\""},
    {"AnswerWithoutPress", "point 1 2\n", nullptr, 1, "must follow the press"},
    {"AnswerAfterASet", "press 自動\nset Edit3 1\npoint 1 2\n", nullptr, 3,
     "must follow the press"},
    {"PointNeedsTwoOrThreeNumbers", "press 自動\npoint 1\n", nullptr, 2, "point takes X Y"},
    {"NotANumber", "press 自動\npoint 1 two\n", nullptr, 2, "\"two\" is not a number"},
    {"NonFiniteNumber", "press 自動\npoint 1 inf\n", nullptr, 2, "is not a number"},
    {"SelectNeedsAMode", "press 群選択\nselect 0 0 1 1\n", nullptr, 2, "window, crossing or at"},
    {"SelectAtNeedsPairs", "press 群選択\nselect at 1 2 3\n", nullptr, 2, "one or more points"},
    {"SetNeedsAValue", "set Edit3\n", nullptr, 1, "a control's name and a value"},
    {"PrintTakesOneName", "print Edit3 Edit4\n", nullptr, 1, "one name"},
    {"CancelTakesNothing", "press 自動\ncancel now\n", nullptr, 2, "cancel takes nothing"},
    {"CommandsAndTheirAnswers",
     "command LINE\npoint 1 2\ncommand @5<30  # polar\nenter\nset Edit3 1\nenter\ncancel\n",
     "command 'LINE' @1 [point 1 2 0 @2, typed '@5<30' @3, typed '' @4]; set Edit3=1 @5; "
     "command '' @6 [cancel @7]",
     0, nullptr},
    {"CommandAfterAPressIsOneOfItsAnswers", "press 自動\npoint 1 2\ncommand U\n",
     "press 自動 @1 [point 1 2 0 @2, typed 'U' @3]", 0, nullptr},
    {"CommandNeedsText", "command   # nothing\n", nullptr, 1, "command takes the text to type"},
    {"EnterTakesNothing", "enter 1\n", nullptr, 1, "enter takes nothing"},
};

class ScriptParsing : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptParsing, StepsOrTheLineAtFault) {
    const ScriptCase& c = GetParam();
    // An accepted script is compared whole as its Describe() line, so any change in order, line
    // numbers or answer grouping fails the row.
    if (c.steps != nullptr) {
        EXPECT_EQ(Describe(ParseScript(c.script)), c.steps);
        return;
    }
    try {
        ParseScript(c.script);
        // Reached only when ParseScript returned without throwing; an exception other than
        // ScriptError is left to gtest to report.
        FAIL() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Line(), c.errorLine);
        // The message is matched as a substring, so rows give only a distinctive part, such as
        // "must follow the press".
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptParsing, ::testing::ValuesIn(kScripts),
                         korvo::testing::RowName());

}  // namespace
}  // namespace script
