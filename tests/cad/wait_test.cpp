// Waiting for the CAD program to become idle: poll count, interval, the palette kept responsive.
#include "cad/wait.h"

#include <gtest/gtest.h>

#include "support/test_palette.h"

namespace cad {
namespace {

// Reports busy for the first `busy` polls and idle after that: with busy 1, the first poll sees 1
// <= 0 false and the second sees 0 <= 0 true. Each poll first records how many sleeps the palette
// has done, which shows whether a sleep came before it.
class BusyApplication : public Application {
  public:
    int busy = 0;
    int failAt = -1;  // the poll (0-based) that raises
    int polls = 0;
    korvo::testing::TestPalette* palette = nullptr;
    std::vector<int> sleepsBeforePoll;
    std::shared_ptr<Document> ActiveDocument() override { return nullptr; }
    WindowHandle HWND() override { return 0; }
    AcadState GetAcadState() override {
        sleepsBeforePoll.push_back(static_cast<int>(palette->sleeps.size()));
        // polls is compared before it is incremented, so failAt 2 raises on the third poll.
        if (polls++ == failAt) {
            throw AutomationError("the CAD program is gone");
        }
        return {busy-- <= 0};
    }
};

// With busy 5 and interval 100 there are six polls, six sleeps of 100 and six rounds of event
// processing, and the polls see sleep counts 1 to 6.
TEST(WaitForQuiescent, SleepsBeforeEveryPollUntilIdle) {
    struct Case {
        int busy;
        int interval;
    };
    for (const Case c : {Case{0, 200}, Case{1, 200}, Case{5, 100}}) {
        SCOPED_TRACE(c.busy);
        korvo::testing::TestPalette palette;
        BusyApplication application;
        application.busy = c.busy;
        application.palette = &palette;
        WaitForQuiescent(application, palette, c.interval);
        EXPECT_EQ(application.polls, c.busy + 1);
        EXPECT_EQ(palette.sleeps, std::vector<int>(c.busy + 1, c.interval));
        EXPECT_EQ(palette.eventsProcessed, c.busy + 1);
        std::vector<int> expected;
        for (int i = 1; i <= c.busy + 1; ++i) {
            expected.push_back(i);
        }
        EXPECT_EQ(application.sleepsBeforePoll, expected);
    }
}

// The third poll raises, and the wait passes the error on without polling again.
TEST(WaitForQuiescent, AnErrorOfTheApplicationEndsTheWait) {
    korvo::testing::TestPalette palette;
    BusyApplication application;
    application.busy = 1000000;
    application.failAt = 2;
    application.palette = &palette;
    EXPECT_THROW(WaitForQuiescent(application, palette, 200), AutomationError);
    EXPECT_EQ(application.polls, 3);
}

}  // namespace
}  // namespace cad
