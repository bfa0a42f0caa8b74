// korvo-batch's command line.
#include <gtest/gtest.h>

#include "batch/arguments.h"
#include "support/row_name.h"

namespace batch {
namespace {

// One command line and its expected parse; an absent path is expected as "", and error holds a
// part of the UsageError message, or nullptr when the line must parse.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* drawing;  // "" for --new
    const char* script;
    const char* output;
    const char* picture;
    const char* settings;
    const char* error;  // part of the usage error, or nullptr
};

// Options may come before or after the two names, "--" ends option parsing so names starting with
// '-' are taken as files, and each error row needs only a part of its message.
const ArgumentsCase kArguments[] = {
    {"DrawingAndScript", {"a.dxf", "s.korvo"}, "a.dxf", "s.korvo", "", "", "", nullptr},
    {"EveryOption",
     {"-o", "out.dxf", "--png", "p.png", "--ini", "k.ini", "a.dxf", "s.korvo"},
     "a.dxf",
     "s.korvo",
     "out.dxf",
     "p.png",
     "k.ini",
     nullptr},
    {"NewDrawing", {"--new", "s.korvo", "-o", "n.dxf"}, "", "s.korvo", "n.dxf", "", "", nullptr},
    {"DashNamesAfterDoubleDash",
     {"--", "-a.dxf", "-s.korvo"},
     "-a.dxf",
     "-s.korvo",
     "",
     "",
     "",
     nullptr},
    {"NewWithADrawing", {"--new", "a.dxf", "s.korvo"}, "", "", "", "", "", "--new takes"},
    {"ScriptMissing", {"a.dxf"}, "", "", "", "", "", "a drawing (or --new) and a script"},
    {"OptionWithoutFile", {"a.dxf", "s.korvo", "-o"}, "", "", "", "", "", "-o needs a file name"},
    {"OptionTwice", {"-o", "a", "-o", "b", "a.dxf", "s"}, "", "", "", "", "", "-o given twice"},
    {"UnknownOption", {"--zoom", "a.dxf", "s"}, "", "", "", "", "", "unknown option --zoom"},
    {"CsvWithoutFile", {"a.dxf", "s", "--csv"}, "", "", "", "", "", "--csv needs a file name"},
    {"CsvTwice",
     {"--csv", "a", "--csv", "b", "a.dxf", "s"},
     "",
     "",
     "",
     "",
     "",
     "--csv given twice"},
};

class Arguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(Arguments, OptionsOrUsageError) {
    const ArgumentsCase& c = GetParam();
    // An error row must throw UsageError containing the expected text; any other exception fails
    // the test.
    if (c.error != nullptr) {
        try {
            ParseArguments(c.arguments);
            FAIL() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        return;
    }
    const Options options = ParseArguments(c.arguments);
    // Turns an absent optional into "" so that it can be compared with the row's "" for options
    // not given.
    const auto text = [](const std::optional<std::filesystem::path>& path) {
        return path ? path->string() : std::string();
    };
    EXPECT_EQ(text(options.drawing), c.drawing);
    EXPECT_EQ(options.script.string(), c.script);
    EXPECT_EQ(text(options.output), c.output);
    EXPECT_EQ(text(options.picture), c.picture);
    EXPECT_EQ(text(options.settings), c.settings);
}

// --csv fills table, a .sim survey file takes the drawing's place like a .dxf, and without --csv
// table stays empty.
TEST(Arguments, CsvNamesTheTablesFileAndASurveyIsADrawing) {
    const Options options = ParseArguments({"--csv", "t.csv", "p.sim", "s.korvo"});
    ASSERT_TRUE(options.table);
    EXPECT_EQ(options.table->string(), "t.csv");
    EXPECT_EQ(options.drawing->string(), "p.sim");
    EXPECT_FALSE(ParseArguments({"p.sim", "s.korvo"}).table);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Arguments, ::testing::ValuesIn(kArguments),
                         korvo::testing::RowName());

}  // namespace
}  // namespace batch
